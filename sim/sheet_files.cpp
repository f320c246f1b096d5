#include "sheet_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "png_writer.h"
#include "receipt_picture.h"

namespace rq::sim {

namespace {

// Rows drawn at a time: a strip of them costs some 150 KB.
constexpr int StripRows = 256;

// What to do comes after the system's reason, when the reason says it.
[[noreturn]] void Fail(const std::string& folder, const std::string& reason, int error = 0)
{
    std::string advice;
    if (error == ENOSPC || error == EDQUOT)
        advice = ": o disco está cheio; libere espaço ou escolha outra pasta com --out";
    else if (error == EACCES || error == EPERM || error == EROFS)
        advice = ": a pasta não aceita gravação; escolha outra com --out";
    throw std::runtime_error("não foi possível gravar o papel em " + folder + ": " + reason + advice);
}

bool Exists(const std::string& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0;
}

void WriteAll(int fd, const std::string& bytes, const std::string& folder)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            Fail(folder, std::strerror(error), error);
        }
        done += static_cast<std::size_t>(written);
    }
}

// A new hidden file in folder, open for writing, with the receipts' mode.
int Hidden(const std::string& folder, const char* suffix, mode_t mode, std::string& path)
{
    std::string name = folder + "/.recibo-XXXXXX" + suffix;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkostemps(buffer.data(), static_cast<int>(std::strlen(suffix)), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        Fail(folder, std::strerror(error), error);
    }
    path = buffer.data();
    fchmod(fd, mode);
    return fd;
}

// Gives the hidden file its name, unless that name is taken: false then.
bool Claim(const std::string& hidden, const std::string& path)
{
    if (link(hidden.c_str(), path.c_str()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // A file system without hard links: the name was free a moment ago.
    if (Exists(path))
        return false;
    if (rename(hidden.c_str(), path.c_str()) != 0) {
        const int error = errno;
        throw std::runtime_error("não foi possível gravar " + path + ": " + std::strerror(error));
    }
    return true;
}

}  // namespace

SheetFiles::SheetFiles(std::string folder) : folder_(std::move(folder))
{
    const mode_t mask = umask(0);
    umask(mask);
    mode_ = 0644 & ~mask;
}

std::unique_ptr<SheetFiles::Saving> SheetFiles::Start(std::shared_ptr<const Sheet> sheet, bool picture)
{
    return std::unique_ptr<Saving>(new Saving(*this, std::move(sheet), picture));
}

SheetFiles::Saving::Saving(SheetFiles& files, std::shared_ptr<const Sheet> sheet, bool picture)
    : files_(files), sheet_(std::move(sheet))
{
    try {
        const int text = Hidden(files_.folder_, ".txt", files_.mode_, hiddenText_);
        try {
            WriteAll(text, sheet_->Text(), files_.folder_);
        } catch (...) {
            close(text);
            throw;
        }
        if (close(text) != 0) {
            const int error = errno;
            Fail(files_.folder_, std::strerror(error), error);
        }
        if (!picture)
            return;
        pictureFd_ = Hidden(files_.folder_, ".png", files_.mode_, hiddenPicture_);
        drawing_ = std::make_unique<SheetPicture>(*sheet_);
        png_ = std::make_unique<PngWriter>(pictureFd_, PictureWidth, drawing_->Height(), SheetPicture::Palette());
    } catch (...) {
        Discard();
        throw;
    }
}

SheetFiles::Saving::~Saving() { Discard(); }

void SheetFiles::Saving::Discard()
{
    png_.reset();
    if (pictureFd_ >= 0)
        close(pictureFd_);
    pictureFd_ = -1;
    if (!hiddenText_.empty())
        unlink(hiddenText_.c_str());
    if (!hiddenPicture_.empty())
        unlink(hiddenPicture_.c_str());
    hiddenText_.clear();
    hiddenPicture_.clear();
}

bool SheetFiles::Saving::Step()
{
    if (!png_) {
        // The text alone: named in its turn, so that the numbers follow the paper.
        if (text_.empty())
            Name(false);
        return true;
    }
    const int count = std::min(StripRows, drawing_->Height() - row_);
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(PictureWidth) * count);
    drawing_->Draw(row_, count, strip.data());
    try {
        for (int row = 0; row < count; ++row)
            png_->Row(&strip[static_cast<std::size_t>(row) * PictureWidth]);
        row_ += count;
        if (row_ < drawing_->Height())
            return false;
        png_->Finish();
    } catch (const std::system_error& failure) {
        Fail(files_.folder_, std::strerror(failure.code().value()), failure.code().value());
    }
    png_.reset();
    const int fd = pictureFd_;
    pictureFd_ = -1;
    if (close(fd) != 0)
        Fail(files_.folder_, std::strerror(errno));
    Name(true);
    return true;
}

void SheetFiles::Saving::WithoutPicture()
{
    if (!text_.empty())
        return;
    png_.reset();
    if (pictureFd_ >= 0)
        close(pictureFd_);
    pictureFd_ = -1;
    unlink(hiddenPicture_.c_str());
    hiddenPicture_.clear();
    Name(false);
}

// The first number free for both names; the text file claims it.
void SheetFiles::Saving::Name(bool withPicture)
{
    for (;;) {
        char name[32];
        std::snprintf(name, sizeof name, "recibo-%04d", files_.next_++);
        const std::string text = files_.folder_ + "/" + name + ".txt";
        const std::string picture = files_.folder_ + "/" + name + ".png";
        if (Exists(picture) || !Claim(hiddenText_, text))
            continue;
        if (withPicture && !Claim(hiddenPicture_, picture)) {
            unlink(text.c_str());
            continue;
        }
        text_ = text;
        picture_ = withPicture ? picture : std::string();
        break;
    }
    unlink(hiddenText_.c_str());
    hiddenText_.clear();
    if (withPicture) {
        unlink(hiddenPicture_.c_str());
        hiddenPicture_.clear();
    }
}

}  // namespace rq::sim
