#include "png_writer.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace rq::sim {

namespace {

void BigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

constexpr std::size_t OutputSize = 1 << 16;

}  // namespace

PngWriter::PngWriter(int fd, int width, int height, const std::vector<Colour>& palette)
    : fd_(fd), width_(width), bits_(palette.size() <= 16 ? 4 : 8),
      row_(static_cast<std::size_t>((width * bits_ + 7) / 8) + 1), out_(OutputSize)
{
    // The fastest compression still shrinks the long runs of paper well.
    if (deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        throw std::runtime_error("sem memória para comprimir a figura");
    Write("\x89PNG\r\n\x1A\n", 8);
    std::vector<std::uint8_t> header;
    BigEndian(header, static_cast<std::uint32_t>(width));
    BigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {static_cast<std::uint8_t>(bits_), 3, 0, 0, 0});  // palette, no interlace
    Chunk("IHDR", header.data(), header.size());
    std::vector<std::uint8_t> colours;
    std::vector<std::uint8_t> alphas;
    for (const Colour& colour : palette) {
        colours.insert(colours.end(), {colour.red, colour.green, colour.blue});
        alphas.push_back(colour.alpha);
    }
    Chunk("PLTE", colours.data(), colours.size());
    Chunk("tRNS", alphas.data(), alphas.size());
    stream_.next_out = out_.data();
    stream_.avail_out = static_cast<uInt>(out_.size());
}

PngWriter::~PngWriter() { deflateEnd(&stream_); }

void PngWriter::Row(const std::uint8_t* indices)
{
    row_[0] = 0;  // no filter
    if (bits_ == 8) {
        std::memcpy(row_.data() + 1, indices, static_cast<std::size_t>(width_));
    } else {
        std::uint8_t* packed = row_.data() + 1;
        int x = 0;
        for (; x + 1 < width_; x += 2)
            *packed++ = static_cast<std::uint8_t>(indices[x] << 4 | indices[x + 1]);
        if (x < width_)
            *packed = static_cast<std::uint8_t>(indices[x] << 4);
    }
    stream_.next_in = row_.data();
    stream_.avail_in = static_cast<uInt>(row_.size());
    Deflate(Z_NO_FLUSH);
}

void PngWriter::Finish()
{
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    Deflate(Z_FINISH);
    Chunk("IEND", nullptr, 0);
}

// Full output buffers go out as IDAT chunks; Z_FINISH sends the rest too.
void PngWriter::Deflate(int flush)
{
    for (;;) {
        const int result = deflate(&stream_, flush);
        if (result == Z_STREAM_ERROR)
            throw std::runtime_error("erro ao comprimir a figura");
        const bool full = stream_.avail_out == 0;
        if (full || (flush == Z_FINISH && out_.size() > stream_.avail_out)) {
            Chunk("IDAT", out_.data(), out_.size() - stream_.avail_out);
            stream_.next_out = out_.data();
            stream_.avail_out = static_cast<uInt>(out_.size());
        }
        if (flush == Z_FINISH ? result == Z_STREAM_END : !full && stream_.avail_in == 0)
            return;
    }
}

void PngWriter::Chunk(const char* type, const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> head;
    BigEndian(head, static_cast<std::uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0)
        crc = crc32(crc, data, static_cast<uInt>(size));
    std::vector<std::uint8_t> tail;
    BigEndian(tail, static_cast<std::uint32_t>(crc));
    Write(head.data(), head.size());
    if (size > 0)
        Write(data, size);
    Write(tail.data(), tail.size());
}

void PngWriter::Write(const void* bytes, std::size_t size)
{
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = write(fd_, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw std::system_error(written < 0 ? errno : EIO, std::generic_category());
        at += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace rq::sim
