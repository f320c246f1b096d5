// What a name is handed to the system as, on this system: the rule the
// channel opens by and the programs report. Nothing is opened.

#include <string>

#include <gtest/gtest.h>

#include "port/port_name.h"

namespace {

struct NameCase {
    std::string typed;
    std::string system;
};

#ifdef _WIN32
const NameCase systemNames[] = {
    {"COM10", "\\\\.\\COM10"}, {"com12", "\\\\.\\com12"}, {"LPT10", "\\\\.\\LPT10"},
    {"COM1", "COM1"},          {"LPT9", "LPT9"},          {"COM010", "COM010"},
    {"COM12 ", "COM12 "},      {"recibo.bin", "recibo.bin"},
    // The colon the system allows after a port's name: kept where the system
    // reads it, dropped where the device prefix comes in.
    {"COM12:", "\\\\.\\COM12"}, {"lpt10:", "\\\\.\\lpt10"}, {"COM1:", "COM1:"},
    {"COM12::", "COM12::"},    {"COM012:", "COM012:"},
    {"COM\xEF\xBC\x91\xEF\xBC\x92", "COM\xEF\xBC\x91\xEF\xBC\x92"},  // full-width digits: a file
    {"", ""},
};
#else
const NameCase systemNames[] = {
    {"COM1", "/dev/ttyS0"},  {"com9", "/dev/ttyS8"},   {"LPT1", "/dev/lp0"},
    {"lPt9", "/dev/lp8"},    {"COM10", "COM10"},       {"LPT0", "LPT0"},
    {" COM1", " COM1"},      {"COM1 ", "COM1 "},       {"COMX", "COMX"},
    {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"recibo.bin", "recibo.bin"},
    {"COM1:", "/dev/ttyS0"}, {"com9:", "/dev/ttyS8"},  {"LPT1:", "/dev/lp0"},
    {"lpt9:", "/dev/lp8"},   {"COM10:", "COM10:"},     {"COM1::", "COM1::"},
    {"COM1 :", "COM1 :"},    {"COM\xEF\xBC\x91", "COM\xEF\xBC\x91"},  // a full-width digit: a file
    {"", ""},
    {std::string("COM1\0x", 6), std::string("COM1\0x", 6)},  // refused by the channel, never mapped
};
#endif

TEST(SystemPortName, FollowsThisSystemsRule)
{
    for (const NameCase& c : systemNames)
        EXPECT_EQ(rq::SystemPortName(c.typed), c.system) << '"' << c.typed << '"';
}

}  // namespace
