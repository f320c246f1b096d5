// Names as Windows sees them: files, folders, devices, and the one mapping
// of our own. No case here names a port of the machine: COM1 to COM9 and
// LPT1 to LPT9 are devices in every folder, and COM12 and LPT12 are used
// only where they lead to the test terminal (serial_port_test.cpp).

#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "beep.h"
#include "channel_test.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

using rq::PortChannel;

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
        EXPECT_EQ(rq::test::BeepResult(c.name), c.code) << c.name.substr(0, 80);
}

TEST_F(PortNameTest, NameOfExactly259BytesIsUsed)
{
    std::string path = dir / std::string(200, 'd');
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << GetLastError();
    path += "\\" + std::string(259 - path.size() - 1, 'f');
    ASSERT_EQ(path.size(), 259u);
    EXPECT_EQ(rq::test::BeepResult(path), 0);
    EXPECT_EQ(rq::test::ReadFile(path), "\x1B\x07");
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
        EXPECT_EQ(rq::test::BeepResult(name), 0) << name;
    SetCurrentDirectoryA(previous);
    for (const char* name : files)
        EXPECT_EQ(rq::test::ReadFile(dir / name), "\x1B\x07") << name;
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

}  // namespace
