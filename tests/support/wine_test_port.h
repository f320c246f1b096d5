#pragma once

// COM1, COM12 and LPT12 under Wine, pointed by CTest's fixture
// wine_test_port (wine_test_port.sh) at a pseudo-terminal in raw mode whose
// every byte pty_capture records in a file. The cases that hold the
// fixture's lock are told its folder, as Linux names it, in
// RQ_WINE_TEST_PORT: the terminal's path is in its file "terminal", the
// record is "record.bin".

#include <string>

#include <gtest/gtest.h>

#include "channel_test.h"

namespace rq::test {

bool RunningUnderWine();

class WineTestPort {
public:
    // The names that lead to the pseudo-terminal, and nowhere else.
    static constexpr const char* portNames[] = {"COM1", "COM12", "LPT12"};

    WineTestPort();

    // Empty when the ports may be used. Otherwise why not: either there is
    // no test terminal (Skipped()), or the ports do not lead to it and a
    // case that opened them might reach a real port of the machine.
    const std::string& Problem() const { return problem_; }
    bool Skipped() const { return skipped_; }

    // Everything that reached the terminal since the last Take. A marker is
    // written behind it through a second handle on COM1 and the record read
    // up to the marker, so the answer depends on no timing beyond a generous
    // wait for the marker.
    std::string Take();

    // The terminal answers the status requests DLE EOT n (10 04 n) with
    // byte n of answers from now on; an empty text, or a shorter one, leaves
    // (the rest of) them unanswered.
    void Answer(const std::string& answers);
    // The line's speed, in bits per second, at the last status request.
    std::string SpeedAtLastRequest() const;

private:
    std::string problem_;
    bool skipped_ = false;
    std::string folder_;
    std::string capture_;
    std::size_t taken_ = 0;
    std::string markerPrefix_;
    unsigned markers_ = 0;
};

// The fixture of the cases on COM1: skipped without the test terminal,
// failed when the ports might lead elsewhere, and otherwise begun with
// nothing waiting from an earlier case.
class SerialPortTest : public ChannelTest {
protected:
    void SetUp() override
    {
        if (port.Skipped())
            GTEST_SKIP() << port.Problem();
        ASSERT_EQ(port.Problem(), "");
        port.Take();
        ChannelTest::SetUp();
        watched_ = true;
    }
    void TearDown() override
    {
        if (watched_)
            ChannelTest::TearDown();
    }

    WineTestPort port;

private:
    bool watched_ = false;
};

}  // namespace rq::test
