// A program of its own for the error box at the descriptor limit, on the
// real window system: its starter gives it an X display and Qt's xcb
// platform. It starts as the program does, shows the window, opens
// /dev/null until the limit refuses, then makes the failing click (Feed)
// twice and reads each box once the display shows it; it checks that the
// window is still drawn on the display, gives the descriptors back and
// clicks Feed again. What it saw goes to the report file, opened first and
// written line by line, so that a starter who has to end it can still read
// how far it came.
//
//   app_descriptor_limit FEED-PATH REPORT-PATH

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTest>

#include "qt/application.h"
#include "qt_window.h"
#include "tool_commands.h"

namespace {

// Every descriptor the limit still allows, held until given back.
class UsedUp {
public:
    UsedUp()
    {
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            held_.push_back(fd);
        refusal_ = errno;
    }
    ~UsedUp() { GiveBack(); }
    UsedUp(const UsedUp&) = delete;
    UsedUp& operator=(const UsedUp&) = delete;

    int Refusal() const { return refusal_; }
    void GiveBack()
    {
        for (const int fd : held_)
            close(fd);
        held_.clear();
    }

private:
    std::vector<int> held_;
    int refusal_ = 0;
};

bool ShownWithin10Seconds(QWidget& window)
{
    return QTest::qWaitFor([&] { return rq::test::ShownAsDrawn(window); }, 10000);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    const std::string feedPath = argv[1];
    std::ofstream report(argv[2], std::ios::binary);
    // A limit of a few hundred keeps using it up quick, whatever the
    // starter's limit is.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur > 256) {
        limit.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    rq::KeepStandardDescriptors();
    QApplication application(argc, argv);
    rq::SetUpApplication();
    rq::test::WindowDriver driver;
    driver.Start(rq::PresentPorts);
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !ShownWithin10Seconds(*driver.Native().form)) {
        report << "no window on the display (" << QGuiApplication::platformName().toStdString() << ")\n";
        return 0;
    }
    const char* const feed = rq::test::ToolCommandNamed("Feed").button;
    driver.SetField(feedPath);
    {
        UsedUp descriptors;
        report << "used up: " << std::strerror(descriptors.Refusal()) << std::endl;
        for (int round = 0; round < 2; ++round) {
            rq::test::ErrorBoxWatch box(rq::test::BoxReading::OncePainted);
            driver.Click(feed);
            report << box.Seen() << std::endl;
        }
        report << "window " << (ShownWithin10Seconds(*driver.Native().form) ? "shown" : "not shown") << std::endl;
    }
    rq::test::ErrorBoxWatch none;
    driver.Click(feed);
    QFile feedFile(QString::fromStdString(feedPath));
    report << none.Seen() << " / feed "
           << (feedFile.open(QIODevice::ReadOnly) ? feedFile.readAll().toHex(' ').toUpper().toStdString()
                                                  : "nothing")
           << std::endl;
    return report ? 0 : 1;
}
