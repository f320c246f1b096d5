#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace rq::sim {

// A PNG of palette colours written row by row into an open file, so that a
// picture of any height costs the memory of one row. A palette of 16 colours
// or fewer is written 4 bits a pixel, which halves what is compressed. Write failures throw
// std::system_error with the system's code; the file stays the caller's.
class PngWriter {
public:
    struct Colour {
        std::uint8_t red, green, blue, alpha;
    };

    PngWriter(int fd, int width, int height, const std::vector<Colour>& palette);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // The next row: one palette index a pixel, width of them.
    void Row(const std::uint8_t* indices);
    // After the last row: the end of the picture.
    void Finish();

private:
    void Deflate(int flush);
    void Chunk(const char* type, const std::uint8_t* data, std::size_t size);
    void Write(const void* bytes, std::size_t size);

    int fd_;
    int width_;
    int bits_;
    z_stream stream_{};
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> out_;
};

}  // namespace rq::sim
