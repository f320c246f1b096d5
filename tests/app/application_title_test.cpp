// The application title's rule, shared by both windows and tested in both
// builds. Each window's own test shows its folder separators and its lower
// case on real file names.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "application_title.h"

namespace {

// Lowers ASCII only, and brackets what it was given: the brackets show
// where the rule cut the name.
std::string MarkedLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return "[" + lower + "]";
}

TEST(ApplicationTitleRule, IsTheFirstCharacterThenTheRestLoweredUpToTheFirstDot)
{
    const struct {
        const char* file;
        const char* separators;
        const char* title;
    } cases[] = {
        {"/usr/local/bin/RQ4700-TESTE", "/", "R[q4700-teste]"},
        {"C:\\RQ\\RQ4700-TESTE.EXE", "\\/", "R[q4700-teste]"},
        {"C:\\RQ\\RQ4700-TESTE.EXE", "/", "C[:\\rq\\rq4700-teste]"},  // "\" not a separator
        {"D:/loja\\Teste.Da.Loja.exe", "\\/", "T[este]"},
        {"/versao.2/Teste", "/", "T[este]"},
        {"/x/\u00C9CRAN.exe", "/", "\u00C9[cran]"},      // a first character of two bytes
        {"/x/\U0001D400BC.exe", "/", "\U0001D400[bc]"},  // and of four
        {"/x/.oculto", "/", ""},
        {"/x/", "/", ""},
        {"", "/", ""},
        {"sem-pasta.exe", "\\/", "s[em-pasta]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rq::ApplicationTitleFor(c.file, c.separators, MarkedLower), c.title) << c.file;
}

}  // namespace
