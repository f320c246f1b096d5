#pragma once

#include <string>
#include <vector>

// The ports of the Wine the tests run in, as its DOS device table has them,
// and fake ones set up for a test. Nothing here opens a port.
namespace rq::test {

struct SystemPort {
    std::string name;    // "COM1"
    std::string device;  // "\Device\Serial0"
};

// The COM and LPT names that lead somewhere, in the table's order.
std::vector<SystemPort> MappedPorts();

// Whether a name leads somewhere: a name that does not is safe to open.
bool Maps(const std::string& name);

// A name of COM2 ... COM9 that leads nowhere, or "" when every one does.
std::string UnmappedComName();

// The lines of the tests' print service's queues (tests/support), at the
// end of the list: Wine tells no state of CUPS's queues.
const std::vector<std::string>& PrintServiceLines();

// While it lives: devices of the Ports class, as drivers set them up (a USB
// serial adapter as COM7, a printer port as LPT1, ...), and serial ports
// only in the table of serial devices (HARDWARE\DEVICEMAP\SERIALCOMM), as a
// virtual port's driver leaves them. None of them leads anywhere; any left
// by an earlier run that ended early are removed first.
class FakePortDevices {
public:
    FakePortDevices();
    ~FakePortDevices();
    FakePortDevices(const FakePortDevices&) = delete;
    FakePortDevices& operator=(const FakePortDevices&) = delete;

    // The lines the list shows meanwhile, Wine's own ports among them, then
    // the print queues.
    std::vector<std::string> ExpectedLines() const;
};

}  // namespace rq::test
