#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include <windows.h>

#include <shellapi.h>

#include "console.h"
#include "port/utf16.h"

namespace rq::cli {

namespace {

HANDLE Handle(Stream stream) { return GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

// A console shows the text whatever its code page; a file or pipe gets the
// UTF-8 bytes, with the C library's CR LF line ends.
void Write(Stream stream, const std::string& text)
{
    const HANDLE handle = Handle(stream);
    if (IsConsole(handle)) {
        const std::wstring wide = WideFromUtf8(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::FILE* file = stream == Stream::Output ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

bool IsTerminal(Stream stream) { return IsConsole(Handle(stream)); }

std::vector<std::string> CommandLine(int, char*[])
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        throw std::runtime_error("cannot read the command line: error " + std::to_string(GetLastError()));
    std::vector<std::string> line;
    for (int index = 0; index < count; ++index) {
        line.push_back(Utf8FromWide(arguments[index]));
    }
    LocalFree(arguments);
    return line;
}

}  // namespace rq::cli
