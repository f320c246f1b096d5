#include <filesystem>
#include <stdexcept>
#include <string>

#include <windows.h>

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

int OpenDescriptorCount()
{
    DWORD count = 0;
    if (!GetProcessHandleCount(GetCurrentProcess(), &count))
        throw std::runtime_error("GetProcessHandleCount failed: " + std::to_string(GetLastError()));
    return static_cast<int>(count);
}

}  // namespace rq::test
