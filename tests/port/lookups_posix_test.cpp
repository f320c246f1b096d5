// Name lookups under a resolver of the test's own (name_server.h): a name
// server on the loopback that never answers, and hosts files the test
// writes. Each case runs in a child with its own namespaces, and is skipped
// where the system gives none.

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "name_server.h"
#include "network_time_limit.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

using rq::PendingError;
using rq::PortChannel;

// The answer, or the test skipped with the reason there is no namespace.
#define ANSWER_OR_SKIP(answer)                                                  \
    if ((answer).rfind(rq::test::noNamespace, 0) == 0)                          \
        GTEST_SKIP() << (answer);

// Opens name and gives the code the open latched (0 for none), closing what
// it opened.
int OpenCode(const std::string& name)
{
    PortChannel channel;
    channel.Open(name);
    const int code = PendingError();
    PendingError() = 0;
    if (channel.IsOpen())
        channel.Close();
    PendingError() = 0;
    return code;
}

// Twenty clicks, or a run of twenty rounds, on a name whose name server
// does not answer: each open gives up at the limit, and the lookup the first
// one started goes on for the resolver's half-minute, the others waiting
// for it instead of starting lookups of their own.
TEST(LookupTest, OpensOfANameWhoseServerIsSilentShareOneLookup)
{
    const std::string answer = rq::test::AnswerWithSilentNameServer("", 30, [] {
        rq::os::SetNetworkTimeLimit(std::chrono::milliseconds(100));
        const int threads = rq::test::ThreadCount();
        const int descriptors = rq::test::OpenDescriptorCount();
        std::string codes;
        for (int open = 0; open < 20; ++open)
            codes += std::to_string(OpenCode("tcp://impressora-muda.exemplo:9100")) + " ";
        return codes + "| threads +" + std::to_string(rq::test::ThreadCount() - threads) + ", descriptors +" +
               std::to_string(rq::test::OpenDescriptorCount() - descriptors);
    });
    ANSWER_OR_SKIP(answer);
    std::string silent;
    for (int open = 0; open < 20; ++open)
        silent += "11002 ";
    const std::size_t bar = answer.find("| ");
    ASSERT_NE(bar, std::string::npos) << answer;
    EXPECT_EQ(answer.substr(0, bar), silent);
    int threads = -1;
    int descriptors = -1;
    ASSERT_EQ(std::sscanf(answer.c_str() + bar, "| threads +%d, descriptors +%d", &threads, &descriptors), 2)
        << answer;
    EXPECT_LE(threads, 2) << answer;
    EXPECT_LE(descriptors, 2) << answer;
}

// Without a descriptor left, a lookup that must read the system's settings
// again (they changed since the last one) cannot, and the resolver answers
// that the name is not known.
TEST(LookupTest, LookupWithoutDescriptorsIsTooManyOpenFiles)
{
    const std::string answer = rq::test::AnswerWithSilentNameServer("127.0.0.1 impressora-local\n", 1, [] {
        // Known, and refused on its port, while there are descriptors. Twice:
        // the sanitizers' run-time checks the type behind a pointer with
        // descriptors of its own, unless it has checked that type before,
        // and the second failure lets go of the first one's facts.
        const std::string known = std::to_string(OpenCode("tcp://impressora-local:9"));
        OpenCode("tcp://impressora-local:9");
        if (!rq::test::RenewNameSettings())
            return std::string("cannot renew the settings");
        const rlimit few{32, 32};
        if (setrlimit(RLIMIT_NOFILE, &few) != 0)
            return std::string("setrlimit");
        while (dup(0) >= 0) {
        }
        return known + " " + std::to_string(OpenCode("tcp://impressora-local:9"));
    });
    ANSWER_OR_SKIP(answer);
    EXPECT_EQ(answer, "10061 4");
}

}  // namespace
