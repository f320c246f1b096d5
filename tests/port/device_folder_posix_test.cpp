// No file is ever created in /dev or below, however the name is spelled: the
// folder a name really lands in decides, not the letters it starts with.

#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "channel_test.h"
#include "one_statement.h"
#include "os.h"
#include "port/port_address.h"
#include "targets.h"

namespace {

using DeviceFolderTest = rq::test::ChannelTest;

// Enough steps up to reach / from any folder a test starts in.
std::string UpToRoot()
{
    std::string up;
    for (int step = 0; step < 32; ++step)
        up += "../";
    return up;
}

// A name of this test's own in a folder of /dev, which nothing else uses. A
// regular file found there is what the fault made, and it goes again, so
// that each case starts with nothing there.
class NameInDev {
public:
    explicit NameInDev(const std::string& folder = "/dev")
        : leaf_("rq4700-test-" + std::to_string(getpid())), path_(folder + "/" + leaf_)
    {
    }
    ~NameInDev() { TakeCreated(); }
    NameInDev(const NameInDev&) = delete;
    NameInDev& operator=(const NameInDev&) = delete;

    const std::string& Leaf() const { return leaf_; }

    bool TakeCreated() const
    {
        struct stat info{};
        if (lstat(path_.c_str(), &info) != 0)
            return false;
        if (S_ISREG(info.st_mode))
            unlink(path_.c_str());
        return true;
    }

private:
    std::string leaf_;
    std::string path_;
};

// Sends one statement to name from the folder `from`, in a child, and returns
// the code it got.
int CodeFrom(const std::string& from, const std::string& name)
{
    return rq::test::RunInChild([&] {
        if (chdir(from.c_str()) != 0)
            return 250;
        return rq::test::SendOneStatement(name);
    });
}

TEST_F(DeviceFolderTest, NamesThatLandInDevCreateNothingThere)
{
    const NameInDev target;
    const std::string& leaf = target.Leaf();
    ASSERT_EQ(symlink("/dev", (dir / "devices").c_str()), 0);
    const struct {
        std::string from;
        std::string name;
    } cases[] = {
        {"/", "//dev/" + leaf},
        {"/", "/./dev/" + leaf},
        {"/", dir.Path() + "/" + UpToRoot() + "dev/" + leaf},
        {"/", "/dev/../dev/" + leaf},
        {dir.Path(), UpToRoot() + "dev/" + leaf},
        {"/", "dev/" + leaf},
        {"/dev", leaf},
        {"/dev", "./" + leaf},
        {dir.Path(), "devices/" + leaf},
        {dir.Path(), dir / "devices/./" + leaf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + c.from + ": " + c.name);
        EXPECT_EQ(CodeFrom(c.from, c.name), 2);
        EXPECT_FALSE(target.TakeCreated()) << "a file was made in /dev";
    }
}

TEST_F(DeviceFolderTest, NamesThatLandInAFolderBelowDevCreateNothingThere)
{
    struct stat info{};
    if (stat("/dev/shm", &info) != 0 || !S_ISDIR(info.st_mode))
        GTEST_SKIP() << "this system has no /dev/shm folder";
    const NameInDev target("/dev/shm");
    for (const std::string& name : {"//dev/shm/" + target.Leaf(), "/dev/pts/../shm/" + target.Leaf(),
                                    "/dev/shm/" + target.Leaf()}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CodeFrom("/", name), 2);
        EXPECT_FALSE(target.TakeCreated()) << "a file was made below /dev";
    }
}

// The open holds the rule itself at the moment it creates: a folder read as
// one of the user's and swapped for a link to /dev before the open gets
// nothing made in /dev.
TEST_F(DeviceFolderTest, FolderSwappedForALinkToDevAfterTheReadingGetsNothing)
{
    const NameInDev target;
    const std::string folder = dir / "caixa";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const rq::PortAddress address = rq::ReadPortName(folder + "/" + target.Leaf());
    ASSERT_EQ(address.kind, rq::PortAddress::Kind::File);
    ASSERT_FALSE(address.Refused());
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    ASSERT_EQ(symlink("/dev", folder.c_str()), 0);
    rq::os::TargetPtr opened;
    rq::SystemSaid said;
    EXPECT_EQ(rq::os::Open(address, rq::os::Use::Output, rq::LineRequest{}, opened, said), 2);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(target.TakeCreated()) << "a file was made in /dev";
}

TEST_F(DeviceFolderTest, AFolderCalledDevElsewhereIsAFolderLikeAnyOther)
{
    ASSERT_EQ(mkdir((dir / "dev").c_str(), 0700), 0);
    EXPECT_EQ(CodeFrom(dir.Path(), "dev/relative.bin"), 0);
    EXPECT_EQ(CodeFrom("/", dir / "dev/absolute.bin"), 0);
    EXPECT_EQ(CodeFrom("/", dir / "dev/../dev/./dotted.bin"), 0);
    for (const char* name : {"relative.bin", "absolute.bin", "dotted.bin"})
        EXPECT_EQ(rq::test::ReadFile(dir / "dev/" + name), "\x1B\x07") << name;
}

}  // namespace
