#pragma once

#include <string>

#include "sim/paper.h"

namespace rq::sim {

// Where cut sheets go: recibo-0001.txt and recibo-0001.png, then 0002 and
// so on in one folder. A number whose files are already there, from an
// earlier run, is skipped: nothing is overwritten.
class SheetFiles {
public:
    explicit SheetFiles(std::string folder);

    struct Saved {
        std::string text;
        std::string picture;
    };

    // Writes the sheet's text (UTF-8, one line per paper line) and its
    // picture. Throws std::runtime_error, with the reason, on failure.
    Saved Save(const Sheet& sheet);

private:
    std::string folder_;
    int next_ = 1;
};

}  // namespace rq::sim
