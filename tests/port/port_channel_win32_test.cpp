// The channel on the targets only Windows has here: COM1, COM12 and LPT12,
// each led by Wine to the test's pseudo-terminal, and a standard output that
// the starting process hands over.

#include <set>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "channel_cases.h"
#include "in_out_error_check.h"
#include "one_statement.h"
#include "port/in_out_error.h"
#include "port/port_address.h"
#include "port/port_channel.h"
#include "targets.h"
#include "wine_test_port.h"

namespace {

using rq::PortChannel;
using rq::test::Hex;
using rq::test::SendOneStatement;
using rq::test::SerialPortTest;

TEST_F(SerialPortTest, Com1IsACharacterDeviceThatGetsEachStatementAtItsEnd)
{
    rq::test::ExpectEachStatementAtItsEnd("COM1", port);
}

TEST_F(SerialPortTest, LongStatementGoesOutInBufferPieces)
{
    rq::test::ExpectLongStatementInBufferPieces("COM1", port);
}

TEST_F(SerialPortTest, EveryByteValuePassesUnchanged)
{
    std::string all;
    for (int value = 0; value < 256; ++value)
        all += static_cast<char>(value);
    PortChannel channel;
    channel.Open("COM1");
    channel.WriteText(all.substr(0, 128));
    channel.WriteText(all.substr(128));
    channel.EndStatement();
    channel.Close();
    rq::Check();
    EXPECT_EQ(Hex(port.Take()), Hex(all));
}

TEST_F(SerialPortTest, PortNamesReachTheirDeviceWithOrWithoutTheColon)
{
    // Without the device prefix the high numbers would be files in the
    // working folder, "COM12:" too.
    char previous[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(sizeof previous, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    for (const char* name : {"COM12", "com12", "LPT12", "lPt12", "COM12:", "lpt12:", "COM1:"}) {
        EXPECT_EQ(SendOneStatement(name), 0) << name;
        EXPECT_EQ(Hex(port.Take()), "1B 07") << name;
    }
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(rq::test::FolderNames(dir.Path()), std::set<std::wstring>{}) << "a port became a file";
}

// Windows before 11, and Wine, read COM1.txt, com1.bin, sub\COM1 and "COM1 "
// as COM1 itself: the channel opens each as that device, by its device
// path, with the device's contract, and makes no file.
TEST_F(SerialPortTest, NamesThatWindowsReadsAsCom1ReachTheDevice)
{
    char previous[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(sizeof previous, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    const struct {
        const char* name;
        const char* device;
    } cases[] = {
        {"COM1.txt", "\\\\.\\COM1"},
        {"com1.bin", "\\\\.\\com1"},
        {"sub\\COM1", "\\\\.\\COM1"},
        {"COM1 ", "\\\\.\\COM1"},
    };
    for (const auto& c : cases) {
        const rq::PortAddress address = rq::ReadPortName(c.name);
        if (address.kind != rq::PortAddress::Kind::Device)
            continue;  // a Windows that reads it as a file, as 11 does
        EXPECT_EQ(address.system, c.device) << c.name;
        EXPECT_EQ(SendOneStatement(c.name), 0) << c.name;
        EXPECT_EQ(Hex(port.Take()), "1B 07") << c.name;
    }
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(rq::test::FolderNames(dir.Path()), std::set<std::wstring>{}) << "a port became a file";
}

// A digit beyond ASCII makes no port name: "COM" and a full-width one is a
// file of exactly that name, and nothing reaches COM1.
TEST_F(SerialPortTest, FullWidthDigitNamesAFileNotAPort)
{
    char previous[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(sizeof previous, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    EXPECT_EQ(SendOneStatement("COM\xEF\xBC\x91"), 0);
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(Hex(port.Take()), "");
    EXPECT_EQ(rq::test::FolderNames(dir.Path()), std::set<std::wstring>{L"COM\uFF11"});
}

// Close lets the port take every byte before its handle goes, so that a
// driver that drops its queue at the close cannot lose the cut. What reaches
// the device of a pseudo-terminal looks the same either way: the trace of
// this case (calls_after_write_win32.sh) shows the wait, between the last
// write and the close.
TEST_F(SerialPortTest, CloseLetsThePortTakeEveryByteFirst)
{
    PortChannel channel;
    channel.Open("COM1");
    channel.WriteText("\x1D\x56");
    channel.WriteByte(0x00);
    channel.EndStatement();
    channel.Close();
    rq::Check();
    EXPECT_EQ(Hex(port.Take()), "1D 56 00");
}

TEST_F(SerialPortTest, PortInUseIsAccessDenied)
{
    if (rq::test::RunningUnderWine())
        GTEST_SKIP() << "Wine lets two programs open one COM port, so a port in use cannot be shown here";
    const HANDLE holder =
        CreateFileA("COM1", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(rq::test::RaisesInOutError([] { rq::test::SendStatement("COM1"); }, 5, "File access denied"));
    CloseHandle(holder);
}

// The empty name is the standard output the starting process handed over:
// a windowed child is started with a file, the NUL device or nothing.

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
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    PROCESS_INFORMATION child{};
    std::string program = ChildProgram();
    if (!CreateProcessA(program.c_str(), program.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &child)) {
        ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
        return 0xFFFFFFFF;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0xFFFFFFFF;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return status;
}

HANDLE Inheritable(const std::string& name, DWORD disposition)
{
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
    CloseHandle(file);
    EXPECT_EQ(Hex(rq::test::ReadFile(path)), "1B 07");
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
