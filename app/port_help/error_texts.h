#pragma once

// The error table's texts for a code, as docs/errors.tsv has them: the
// likely cause and what to check, in Brazilian Portuguese, for the system
// the program runs on. They are made from the data when the program is
// built (error_texts.cmake), so the box, the command line and every
// document say the same. Texts are UTF-8.
namespace rq {

struct ErrorTexts {
    int code;
    const char* cause;
    const char* check;
};

// The row of code; nullptr for a code the table does not have.
const ErrorTexts* ErrorTableTexts(int code) noexcept;

}  // namespace rq
