#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include <windows.h>

#include <shellapi.h>

#include "console.h"
#include "utf8_text.h"

namespace rq::cli {

namespace {

HANDLE Handle(Stream stream) { return GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

std::wstring Wide(const std::string& utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

}  // namespace

// A console shows the text whatever its code page; a file or pipe gets the
// UTF-8 bytes, with the C library's CR LF line ends.
void Write(Stream stream, const std::string& text)
{
    const HANDLE handle = Handle(stream);
    if (IsConsole(handle)) {
        const std::wstring wide = Wide(text);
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
        const std::wstring_view argument = arguments[index];
        line.push_back(Utf8FromUtf16({reinterpret_cast<const char16_t*>(argument.data()), argument.size()}));
    }
    LocalFree(arguments);
    return line;
}

}  // namespace rq::cli
