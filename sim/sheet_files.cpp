#include "sheet_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <QFile>
#include <QImageWriter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "receipt_picture.h"

namespace rq::sim {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason)
{
    throw std::runtime_error("não foi possível gravar " + path + ": " + reason);
}

bool Exists(const std::string& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0;
}

void WriteAll(int fd, const std::string& bytes, const std::string& path)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = errno;
            close(fd);
            Fail(path, std::strerror(error));
        }
        done += static_cast<std::size_t>(written);
    }
}

}  // namespace

SheetFiles::SheetFiles(std::string folder) : folder_(std::move(folder)) {}

SheetFiles::Saved SheetFiles::Save(const Sheet& sheet)
{
    Saved saved;
    int fd = -1;
    while (fd < 0) {
        char name[32];
        std::snprintf(name, sizeof name, "recibo-%04d", next_++);
        saved.text = folder_ + "/" + name + ".txt";
        saved.picture = folder_ + "/" + name + ".png";
        if (Exists(saved.picture))
            continue;
        // Taking the text file's name claims the number.
        fd = open(saved.text.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            Fail(saved.text, std::strerror(errno));
    }
    WriteAll(fd, sheet.Text(), saved.text);
    if (close(fd) != 0)
        Fail(saved.text, std::strerror(errno));

    QImageWriter writer(QFile::decodeName(saved.picture.c_str()), "png");
    if (!writer.write(DrawSheet(sheet)))
        Fail(saved.picture, writer.errorString().toStdString());
    return saved;
}

}  // namespace rq::sim
