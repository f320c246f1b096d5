// The port's failures as Windows shows them: names it cannot open, names
// beyond the code page and how long they may be, the one mapping of our own
// (COM10 and above), devices, sharing modes, and named pipes. No
// case here names a port of the machine: COM1 to COM9 and LPT1 to LPT9 are
// devices in every folder, and COM12 and LPT12 are used only where they lead
// to the test terminal (port_channel_win32_test.cpp).

#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "channel_test.h"
#include "one_statement.h"
#include "port/port_channel.h"
#include "targets.h"
#include "wine_test_port.h"

namespace {

using rq::PendingError;
using rq::PortChannel;
using rq::test::FolderNames;
using rq::test::ReadFile;
using rq::test::SendOneStatement;
using rq::test::Utf8Name;
using rq::test::WidePath;

using PortNameTest = rq::test::ChannelTest;

TEST_F(PortNameTest, NamesThatCannotBeOpened)
{
    const struct {
        std::string name;
        int code;
    } cases[] = {
        {"\\\\.\\rq4700-no-such-port", 2},  // a device that does not exist
        {"\\\\.\\pipe\\rq4700-no-such-pipe", 2},
        {dir / "no-such-folder/port", 3},
        {dir / "no-such-folder\\port", 3},
        {dir.Path(), 5},  // a folder
        {dir / std::string(300, 'n'), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendOneStatement(c.name), c.code) << c.name.substr(0, 80);
}

TEST_F(PortNameTest, NameOfExactly259BytesIsUsed)
{
    std::string path = dir / std::string(200, 'd');
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << GetLastError();
    path += "\\" + std::string(259 - path.size() - 1, 'f');
    ASSERT_EQ(path.size(), 259u);
    EXPECT_EQ(SendOneStatement(path), 0);
    EXPECT_EQ(rq::test::ReadFile(path), "\x1B\x07");
}

// The system counts a name in UTF-16 units: 259 are used however many bytes
// their UTF-8 takes (here 769 of the 777 that 259 units can take), 260 are
// too many. Under Wine a name is kept in UTF-8 by the Linux file system,
// which takes 255 bytes a component: 85 euro signs.
TEST_F(PortNameTest, NameOf259Utf16UnitsIsUsedHoweverLongItsUtf8)
{
    char previous[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(sizeof previous, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    std::wstring folder;
    for (const int signs : {85, 85, 84}) {
        folder += std::wstring(static_cast<std::size_t>(signs), L'\u20AC') + L"\\";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
    }
    const std::wstring name = folder + L"\U0001D11E";  // one character, two units
    ASSERT_EQ(name.size(), 259u);
    ASSERT_EQ(Utf8Name(name).size(), 769u);
    EXPECT_EQ(SendOneStatement(Utf8Name(name)), 0);
    EXPECT_EQ(SendOneStatement(Utf8Name(name + L"x")), 3);
    EXPECT_EQ(rq::test::Hex(ReadFile(name)), "1B 07");
    EXPECT_EQ(GetFileAttributesW((name + L"x").c_str()), INVALID_FILE_ATTRIBUTES) << "260 units made a file";
    SetCurrentDirectoryA(previous);
}

// Every character of a name reaches the system as typed: none becomes a
// look-alike in the code page (L for \u0141, O for \u03A9), and a full-width
// backslash is a character of the name, not a folder.
TEST_F(PortNameTest, NameBeyondTheCodePageNamesExactlyThatFile)
{
    const wchar_t* const names[] = {
        L"\u0141\u00F3d\u017A.bin",  // Lodz, as the Poles write it
        L"\u03A9.bin",               // omega
        L"a\uFF3Cb.bin",             // a full-width backslash
        L"\U0001D11E.bin",           // one character, two UTF-16 units
    };
    for (const wchar_t* name : names)
        EXPECT_EQ(SendOneStatement(dir / Utf8Name(name)), 0) << Utf8Name(name);
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::wstring>(std::begin(names), std::end(names)));
    for (const wchar_t* name : names)
        EXPECT_EQ(rq::test::Hex(ReadFile(WidePath(dir.Path()) + L"\\" + name)), "1B 07") << Utf8Name(name);
}

// Bytes that are no UTF-8 are no name anyone typed: refused with 123, never
// read as characters of some code page. The characters Windows allows in no
// name give the same code, from the system.
TEST_F(PortNameTest, NameThatIsNoTextOrHoldsAForbiddenCharacterIs123)
{
    const char* const names[] = {
        "a\xC3(b",          // a lead byte with nothing after it
        "\xED\xA0\x80.bin",  // half of a UTF-16 pair, which is no character
        "\xC0\xAF.bin",      // "/" written in two bytes
        "\xFF",
        "a?b", "a*b", "a|b", "a\"b", "a<b", "a>b", "a\x01" "b",
    };
    for (const char* name : names)
        EXPECT_EQ(SendOneStatement(dir / name), 123) << rq::test::Hex(name);
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::wstring>{});
}

// A name under "\\.\" is a device's, opened as one: it must exist (a missing
// one is never made) and nobody shares it, not even a file reached that way.
TEST_F(PortNameTest, NameUnderTheDeviceNamespaceMustExistAndIsNotShared)
{
    const std::string missing = "\\\\.\\" + dir.Path() + "\\missing.bin";
    EXPECT_EQ(SendOneStatement(missing), 2);
    EXPECT_FALSE(rq::test::Exists(dir / "missing.bin"));

    const std::string path = dir / "device.bin";
    rq::test::WriteFile(path, "");
    PortChannel channel;
    channel.Open("\\\\.\\" + dir.Path() + "\\device.bin");
    rq::Check();
    const HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD readerError = GetLastError();
    EXPECT_EQ(reader, INVALID_HANDLE_VALUE) << "another program could open it";
    EXPECT_EQ(readerError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (reader != INVALID_HANDLE_VALUE)
        CloseHandle(reader);
    channel.WriteText("\x1B\x07");
    channel.Close();
    rq::Check();
    EXPECT_EQ(rq::test::Hex(rq::test::ReadFile(path)), "1B 07");
}

TEST_F(PortNameTest, OnlyHighPortNumbersGetTheDevicePrefix)
{
    // Relative names land in the working folder, here a temporary one.
    const char* const files[] = {"COMX", "COM0", "COM010", "COM1x", "COM12x", "xCOM12", "COM 12",
                                 "COM",  "LPT",  "LPT010", "LPTX",  "LPT1x",  "LPT12.txt"};
    char previous[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(sizeof previous, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    for (const char* name : files)
        EXPECT_EQ(SendOneStatement(name), 0) << name;
    SetCurrentDirectoryA(previous);
    for (const char* name : files)
        EXPECT_EQ(rq::test::ReadFile(dir / name), "\x1B\x07") << name;
}

// Under Wine, Linux's /dev/full is a character device whose every write
// fails (disk full, 112). Its close does not drain it after that: the calls
// it makes are watched from Linux (calls_after_write_win32.sh).
TEST_F(PortNameTest, DeviceWhoseWriteFailedIsClosedWithoutADrain)
{
    if (!rq::test::RunningUnderWine())
        GTEST_SKIP() << "Linux's /dev/full is there under Wine only";
    PortChannel channel;
    channel.Open("Z:\\dev\\full");
    rq::Check();
    EXPECT_TRUE(channel.FlushesAtStatementEnd()) << "not a character device";
    channel.WriteText("\x1B\x07");
    channel.EndStatement();
    EXPECT_EQ(PendingError(), 112);
    PendingError() = 0;
    channel.Close();
    EXPECT_EQ(PendingError(), 0);
}

TEST_F(PortNameTest, NulIsACharacterDevice)
{
    PortChannel channel;
    channel.Open("NUL");
    rq::Check();
    EXPECT_TRUE(channel.FlushesAtStatementEnd());
    channel.WriteText("\x1B\x07");
    channel.EndStatement();
    channel.Close();
    rq::Check();
}

// Sharing modes: the channel lets others read its target but not write it,
// and a target another handle holds for writing is refused.

HANDLE OpenExisting(const std::string& path, DWORD access, DWORD sharing)
{
    return CreateFileA(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class FileSharingTest : public rq::test::ChannelTest {
protected:
    void SetUp() override
    {
        path = dir / "held.txt";
        rq::test::WriteFile(path, "another program's output");
        ChannelTest::SetUp();
    }

    std::string path;
};

TEST_F(FileSharingTest, FileHeldWithoutWriteSharingIsRefusedAndLeftAlone)
{
    const struct {
        const char* holder;
        DWORD access;
        DWORD sharing;
        int code;
    } cases[] = {
        {"a writer that shares reading", GENERIC_WRITE, FILE_SHARE_READ, 32},
        {"a writer that shares everything", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 32},
        {"a reader that shares only reading", GENERIC_READ, FILE_SHARE_READ, 32},
        {"a reader that shares writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        rq::test::WriteFile(path, "another program's output");
        const HANDLE holder = OpenExisting(path, c.access, c.sharing);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        EXPECT_EQ(SendOneStatement(path), c.code);
        CloseHandle(holder);
        EXPECT_EQ(rq::test::ReadFile(path), c.code == 0 ? "\x1B\x07" : "another program's output");
    }
    EXPECT_EQ(SendOneStatement(path), 0) << "the refusal goes with the holder";
}

TEST_F(FileSharingTest, OthersMayReadTheTargetButNotWriteIt)
{
    PortChannel channel;
    channel.Open(path);
    rq::Check();
    const HANDLE reader = OpenExisting(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    if (reader != INVALID_HANDLE_VALUE)
        CloseHandle(reader);
    const HANDLE writer = OpenExisting(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    channel.Close();
    rq::Check();
}

// Named pipes: a recognised type that is not a character device, so the
// bytes wait for a full buffer or the close; and a pipe whose reader has
// gone is an error, not a success.

class NamedPipeTest : public rq::test::ChannelTest {
protected:
    void SetUp() override
    {
        reader = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                  1, 4096, 4096, 0, nullptr);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE) << "error " << GetLastError();
        ChannelTest::SetUp();
    }
    void TearDown() override
    {
        ChannelTest::TearDown();
        if (reader != INVALID_HANDLE_VALUE)
            CloseHandle(reader);
    }

    DWORD Waiting() const
    {
        DWORD waiting = 0;
        PeekNamedPipe(reader, nullptr, 0, nullptr, &waiting, nullptr);
        return waiting;
    }

    std::string Received() const
    {
        std::string received(Waiting(), '\0');
        DWORD count = 0;
        if (!received.empty() && !::ReadFile(reader, received.data(), static_cast<DWORD>(received.size()), &count,
                                             nullptr))
            return "read failed";
        received.resize(count);
        return received;
    }

    const std::string name = "\\\\.\\pipe\\rq4700-test-" + std::to_string(GetCurrentProcessId());
    HANDLE reader = INVALID_HANDLE_VALUE;
};

TEST_F(NamedPipeTest, BytesWaitForTheCloseOrAFullBuffer)
{
    PortChannel channel;
    channel.Open(name);
    rq::Check();
    EXPECT_FALSE(channel.FlushesAtStatementEnd());
    channel.WriteText("\x1B\x07");
    channel.EndStatement();
    rq::Check();
    EXPECT_EQ(Waiting(), 0u) << "bytes went out at a statement end";
    channel.WriteText(std::string(126, 'p'));
    EXPECT_EQ(Waiting(), 128u) << "a full buffer goes out at once";
    channel.WriteByte('q');
    channel.Close();
    rq::Check();
    EXPECT_EQ(rq::test::Hex(Received()), rq::test::Hex("\x1B\x07" + std::string(126, 'p') + "q"));
}

TEST_F(NamedPipeTest, PipeWhoseReaderHasGoneFailsAtTheWrite)
{
    PortChannel channel;
    channel.Open(name);
    rq::Check();
    CloseHandle(reader);
    reader = INVALID_HANDLE_VALUE;
    channel.WriteText("\x1B\x07");
    channel.EndStatement();
    rq::Check();
    channel.Close();
    EXPECT_EQ(PendingError(), 232) << "the pipe is being closed";
    PendingError() = 0;
}

TEST_F(NamedPipeTest, PipeWithoutAFreeInstanceIsRefused)
{
    // The one instance is taken by a first client.
    const HANDLE first = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SendOneStatement(name), 231);
    CloseHandle(first);
}

}  // namespace
