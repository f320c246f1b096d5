// The empty name is the standard output the starting process handed over:
// a windowed child is started with a file, the NUL device or nothing.

#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "targets.h"

namespace {

// The child is looked for beside the running test program: C:\t\tests.exe gives
// C:\t\channel_to_stdout.exe. Without a separator, npos + 1 wraps to 0 and the bare file name
// remains.
std::string ChildProgram()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string program(path, length);
    return program.substr(0, program.find_last_of("\\/") + 1) + "channel_to_stdout.exe";
}

// Runs the child with output as its standard output (nullptr: none) and
// returns its exit status.
DWORD RunChild(HANDLE output)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // With this flag the child gets the handles given here; input and error stay null from the
    // initialiser.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    PROCESS_INFORMATION child{};
    std::string program = ChildProgram();
    // The command line must be a writable buffer, hence data(). TRUE lets the child inherit the
    // output handle, and DETACHED_PROCESS keeps it from getting the parent's console.
    if (!CreateProcessA(program.c_str(), program.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &child)) {
        ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
        return 0xFFFFFFFF;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    // Preset to a value that no test expects, so a status that could not be read does not pass as
    // 0.
    DWORD status = 0xFFFFFFFF;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return status;
}

HANDLE Inheritable(const std::string& name, DWORD disposition)
{
    // The last member makes the handle inheritable; a handle opened with default security would
    // not reach the child.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(StandardOutputTest, BytesGoToTheFileTheParentHandedOver)
{
    rq::test::TempDir dir;
    const std::string path = dir / "stdout.bin";
    const HANDLE file = Inheritable(path, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunChild(file), 0u) << "201: the channel released the standard output";
    // RunChild has waited for the child's exit, so everything it wrote is in the file before it is
    // read back.
    CloseHandle(file);
    EXPECT_EQ(rq::test::Hex(rq::test::ReadFile(path)), "1B 07");
}

TEST(StandardOutputTest, NulDeviceAsStandardOutputTakesTheBytes)
{
    const HANDLE nul = Inheritable("NUL", OPEN_EXISTING);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunChild(nul), 0u);
    CloseHandle(nul);
}

TEST(StandardOutputTest, WindowedProgramWithoutStandardOutputFailsWith105)
{
    EXPECT_EQ(RunChild(nullptr), 105u);
}

}  // namespace
