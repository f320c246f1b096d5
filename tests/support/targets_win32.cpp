#include <filesystem>
#include <stdexcept>
#include <string>

#include <windows.h>

#include "port/utf16.h"
#include "targets.h"

namespace rq::test {

TempDir::TempDir()
{
    char base[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof base, base);
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("GetTempPathA failed: " + std::to_string(GetLastError()));
    // Process id and a counter: no two folders of a run share a name, and a
    // folder left by an earlier run is passed over.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string candidate = std::string(base) + "rq4700-test." + std::to_string(GetCurrentProcessId()) +
                                      "." + std::to_string(counter++);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    throw std::runtime_error("cannot make a temporary folder: " + std::to_string(GetLastError()));
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A TempDir's path is of the narrow calls, in the code page, not UTF-8.
std::wstring WidePath(const std::string& path)
{
    const int size = static_cast<int>(path.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), length);
    return wide;
}

std::set<std::wstring> FolderNames(const std::string& folder)
{
    WIN32_FIND_DATAW entry{};
    const std::wstring pattern = WidePath(folder) + L"\\*";
    const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot list " + folder + ": error " + std::to_string(GetLastError()));
    std::set<std::wstring> names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.insert(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

std::string ReadFile(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot read " + Utf8Name(path) + ": error " + std::to_string(GetLastError()));
    std::string bytes;
    char chunk[4096];
    DWORD count = 0;
    while (::ReadFile(file, chunk, sizeof chunk, &count, nullptr) && count > 0)
        bytes.append(chunk, count);
    CloseHandle(file);
    return bytes;
}

std::string Utf8Name(const std::wstring& name) { return Utf8FromWide(name); }

int OpenDescriptorCount()
{
    DWORD count = 0;
    if (!GetProcessHandleCount(GetCurrentProcess(), &count))
        throw std::runtime_error("GetProcessHandleCount failed: " + std::to_string(GetLastError()));
    return static_cast<int>(count);
}

}  // namespace rq::test
