// Windows sharing modes: the channel lets others read its target but not
// write it, and a target another handle holds for writing is refused.

#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "beep.h"
#include "channel_test.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

using rq::PortChannel;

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
        EXPECT_EQ(rq::test::BeepResult(path), c.code);
        CloseHandle(holder);
        EXPECT_EQ(rq::test::ReadFile(path), c.code == 0 ? "\x1B\x07" : "another program's output");
    }
    EXPECT_EQ(rq::test::BeepResult(path), 0) << "the refusal goes with the holder";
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

}  // namespace
