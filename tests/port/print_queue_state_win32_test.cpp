// A spooler printer's state as the spooler reports it, in its status and
// attribute bits: what Wine, whose printers of CUPS report none, cannot
// show through a real queue.

#include <string>

#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include "print_queue_state_win32.h"

namespace rq {
namespace {

std::string Said(const PrintQueueState& state)
{
    std::string said;
    const auto add = [&said](bool holds, const char* word) {
        if (holds)
            said += (said.empty() ? "" : " ") + std::string(word);
    };
    add(state.stopped, "stopped");
    add(!state.accepting, "refusing");
    add(state.printing, "printing");
    add(state.offline, "offline");
    add(state.paperOut, "paper-out");
    add(state.paperJam, "jam");
    add(state.doorOpen, "door");
    add(state.error, "error");
    return said.empty() ? "ready" : said;
}

TEST(PrinterStateTest, StatusAndAttributeBitsAsTheQueuesState)
{
    struct Case {
        DWORD status;
        DWORD attributes;
        const char* said;
    };
    const Case cases[] = {
        {0, 0, "ready"},
        {0x00000001 /* PAUSED */, 0, "stopped"},
        {0x00000004 /* PENDING_DELETION */, 0, "refusing"},
        {0x00000400 /* PRINTING */, 0, "printing"},
        {0x00004000 /* PROCESSING */, 0, "printing"},
        {0x00000080 /* OFFLINE */, 0, "offline"},
        {0, 0x00000400 /* WORK_OFFLINE */, "offline"},
        {0x00000010 /* PAPER_OUT */, 0, "paper-out"},
        {0x00000008 /* PAPER_JAM */, 0, "jam"},
        {0x00400000 /* DOOR_OPEN */, 0, "door"},
        {0x00000002 /* ERROR */, 0, "error"},
        {0x00100000 /* USER_INTERVENTION */, 0, "error"},
        {0x00000001 | 0x00000010 | 0x00000080, 0, "stopped offline paper-out"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Said(StateOfPrinter(c.status, c.attributes)), c.said) << std::hex << c.status << " " << c.attributes;
}

}  // namespace
}  // namespace rq
