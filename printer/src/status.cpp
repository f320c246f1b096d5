#include "printer/status.h"

#include "printer/port_action.h"

namespace rq {

namespace {

bool Bit(unsigned char byte, int bit) noexcept { return (byte >> bit & 1) != 0; }

}  // namespace

StatusAnswers AskStatus(const std::string& portName, std::chrono::milliseconds wait)
{
    StatusAnswers status;
    status.refusal = RunPortExchange(portName, [&](PortExchange& exchange) {
        for (int n = 1; n <= 4; ++n) {
            const unsigned char request[] = {0x10, 0x04, static_cast<unsigned char>(n)};
            exchange.Ask(request, sizeof request);
            Check();
            status.asked = n;
            unsigned char answer = 0;
            const std::size_t received = exchange.Receive(&answer, 1, wait);
            Check();
            if (received == 1)
                status.answers[n - 1] = answer;
            else if (n == 1)
                break;
        }
    });
    return status;
}

bool IsStatusAnswer(unsigned char byte) noexcept { return (byte & 0x93) == 0x12; }

PrinterStatus ReadPrinterStatus(unsigned char byte) noexcept
{
    return {Bit(byte, 2), Bit(byte, 3), Bit(byte, 5), Bit(byte, 6)};
}

OffLineCause ReadOffLineCause(unsigned char byte) noexcept
{
    return {Bit(byte, 2), Bit(byte, 3), Bit(byte, 5), Bit(byte, 6)};
}

ErrorCause ReadErrorCause(unsigned char byte) noexcept { return {Bit(byte, 3), Bit(byte, 5), Bit(byte, 6)}; }

PaperSensor ReadPaperSensor(unsigned char byte) noexcept
{
    return {Bit(byte, 2) || Bit(byte, 3), Bit(byte, 5) || Bit(byte, 6)};
}

}  // namespace rq
