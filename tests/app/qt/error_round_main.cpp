// A program of its own for one error-box case: the window in a fresh
// process, which its starter may have given no standard streams. It starts
// as the program does, makes the failing click twice (the same failure again
// at once) and writes to the report file where its standard streams lead,
// then what it saw.
//
//   app_error_round FIELD FEED-PATH REPORT-PATH

#include <fstream>
#include <string>

#include <unistd.h>

#include <QApplication>

#include "qt/application.h"
#include "qt_window.h"

int main(int argc, char* argv[])
{
    if (argc != 4)
        return 2;
    rq::KeepStandardDescriptors();
    const std::string field = argv[1];
    const std::string feedPath = argv[2];
    std::ofstream report(argv[3], std::ios::binary);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = readlink(link.c_str(), target, sizeof target);
        report << (fd == STDIN_FILENO ? "" : ", ")
               << (length < 0 ? "closed" : std::string(target, static_cast<std::size_t>(length)));
    }
    report << '\n';
    QApplication application(argc, argv);
    rq::SetUpApplication();
    rq::test::WindowDriver driver;
    driver.Start(rq::PresentPorts);
    if (!driver.Active()) {
        report << "window not active at start";
        return 0;
    }
    const std::string first = driver.ErrorRound(field, feedPath);
    report << first << '\n' << driver.ErrorRound(field, feedPath);
    return report ? 0 : 1;
}
