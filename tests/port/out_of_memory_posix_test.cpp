// Opening when memory runs out: every allocation the open makes is made to
// fail in turn, and each time the open must give code 8 and leave no
// descriptor behind. The program's own operator new fails on request; the
// system calls are the real ones.

#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>
#include <termios.h>

#include "channel_test.h"
#include "loopback_peer.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

// From this many allocations on, every allocation fails; negative: none does.
long allocationsLeft = -1;
bool allocationFailed = false;

// Memory runs out after `allowed` more allocations, until the scope ends.
class MemoryRunsOut {
public:
    explicit MemoryRunsOut(long allowed)
    {
        allocationFailed = false;
        allocationsLeft = allowed;
    }
    ~MemoryRunsOut() { allocationsLeft = -1; }
    MemoryRunsOut(const MemoryRunsOut&) = delete;
    MemoryRunsOut& operator=(const MemoryRunsOut&) = delete;
};

void* Allocate(std::size_t size)
{
    if (allocationsLeft == 0) {
        allocationFailed = true;
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0)
        --allocationsLeft;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

using rq::PendingError;
using rq::PortChannel;

using OutOfMemoryTest = rq::test::ChannelTest;

// Fails the open at each of its allocations in turn, then lets it through.
void ExpectEveryFailedAllocationToLeaveNothingOpen(const std::string& name)
{
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
        const int descriptors = rq::test::OpenDescriptorCount();
        PortChannel channel;
        bool failed = false;
        {
            const MemoryRunsOut runsOut(allowed);
            channel.Open(name);
            failed = allocationFailed;
        }
        if (!failed) {
            ASSERT_TRUE(channel.IsOpen()) << "code " << PendingError();
            channel.Close();
            EXPECT_EQ(PendingError(), 0);
            return;
        }
        EXPECT_FALSE(channel.IsOpen());
        EXPECT_EQ(PendingError(), 8);
        PendingError() = 0;
        ASSERT_EQ(rq::test::OpenDescriptorCount(), descriptors) << "a descriptor was left open";
        ASSERT_LT(allowed, 1000) << "the open never got through";
    }
}

TEST_F(OutOfMemoryTest, OpenOfANewFileLeavesNothingOpen)
{
    ExpectEveryFailedAllocationToLeaveNothingOpen(dir / "new-port.bin");
}

TEST_F(OutOfMemoryTest, OpenOfAnExistingFileLeavesNothingOpen)
{
    rq::test::WriteFile(dir / "port.bin", "before");
    ExpectEveryFailedAllocationToLeaveNothingOpen(dir / "port.bin");
}

TEST_F(OutOfMemoryTest, OpenOfATerminalLeavesNothingOpenAndItsSettingsAsTheyWere)
{
    rq::test::PseudoTerminal terminal;
    ExpectEveryFailedAllocationToLeaveNothingOpen(terminal.DeviceName());
    EXPECT_EQ(rq::test::Hex(terminal.Take()), "");
    termios settings{};
    ASSERT_EQ(tcgetattr(terminal.TerminalSide(), &settings), 0);
    EXPECT_NE(settings.c_oflag & OPOST, 0u) << "a failed open left the line changed";
}

// A name is looked up on a thread of its own: memory that runs out there is
// code 8 as well, never the end of the program.
TEST_F(OutOfMemoryTest, OpenOfANetworkNameLeavesNothingOpen)
{
    const rq::test::LoopbackPort printer(8);
    ExpectEveryFailedAllocationToLeaveNothingOpen("tcp://localhost:" + std::to_string(printer.Port()));
}

}  // namespace
