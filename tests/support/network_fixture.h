#pragma once

// The fixture of the cases that open network ports: ChannelTest's checks,
// after one connection made before the first case, since the first
// connection of a process makes the system set up what it keeps for
// sockets, and that is no descriptor a case leaked.

#include "channel_test.h"
#include "loopback_peer.h"
#include "port/port_channel.h"

namespace rq::test {

class NetworkTest : public ChannelTest {
protected:
    static void SetUpTestSuite()
    {
        LoopbackPort refusing(LoopbackPort::NotListening);
        PortChannel channel;
        channel.Open(refusing.Name());
        PendingError() = 0;
    }
};

template <typename Param>
class NetworkTestWithParam : public NetworkTest, public ::testing::WithParamInterface<Param> {};

}  // namespace rq::test
