#pragma once

#include <memory>
#include <string>

#include <sys/types.h>

#include "sim/paper.h"

namespace rq::sim {

class SheetPicture;
class PngWriter;

// Where cut sheets go: recibo-0001.txt and recibo-0001.png, then 0002 and
// so on in one folder. A number whose files are already there, from an
// earlier run, is skipped: nothing is overwritten. Both files are written
// under hidden names first and take their own names only when whole, so
// that no empty or partial file is ever left under a receipt's name.
class SheetFiles {
public:
    explicit SheetFiles(std::string folder);

    // One sheet on its way into its files: the text at once, the picture a
    // strip at a time (Step), so that other work goes on between strips.
    // Failures throw std::runtime_error, with the reason; the hidden files
    // are removed then.
    class Saving {
    public:
        ~Saving();
        Saving(const Saving&) = delete;
        Saving& operator=(const Saving&) = delete;

        // Draws the next strip; true once the files have their names.
        bool Step();
        // Gives up the picture: the text alone takes its name.
        void WithoutPicture();
        // Where the files went, once done.
        const std::string& Text() const noexcept { return text_; }
        const std::string& Picture() const noexcept { return picture_; }

    private:
        friend class SheetFiles;
        Saving(SheetFiles& files, std::shared_ptr<const Sheet> sheet, bool picture);
        void Name(bool withPicture);
        void Discard();

        SheetFiles& files_;
        std::shared_ptr<const Sheet> sheet_;
        std::string hiddenText_;
        std::string hiddenPicture_;
        int pictureFd_ = -1;
        std::unique_ptr<SheetPicture> drawing_;
        std::unique_ptr<PngWriter> png_;
        int row_ = 0;
        std::string text_;
        std::string picture_;
    };

    // picture: false for the text file alone.
    std::unique_ptr<Saving> Start(std::shared_ptr<const Sheet> sheet, bool picture = true);

private:
    std::string folder_;
    int next_ = 1;
    mode_t mode_;
};

}  // namespace rq::sim
