#pragma once

// What an action asks of a serial line beyond the bytes: its speed, parity,
// data bits, stop bits and flow control. Each setting left unset stays as
// the line has it; with none set, nothing on the line changes. A port that
// is no serial line (a file, a USB printer device, the network) has no such
// settings, and takes none.
namespace rq {

struct LineRequest {
    enum class Parity { AsItIs, None, Even, Odd };
    enum class Flow { AsItIs, None, RtsCts, XonXoff };

    unsigned long speed = 0;  // bits per second, one of LineSpeeds; 0 as it is
    Parity parity = Parity::AsItIs;
    int dataBits = 0;  // 7 or 8; 0 as it is
    int stopBits = 0;  // 1 or 2; 0 as it is
    Flow flow = Flow::AsItIs;

    bool Empty() const noexcept
    {
        return speed == 0 && parity == Parity::AsItIs && dataBits == 0 && stopBits == 0 && flow == Flow::AsItIs;
    }
};

// The speeds both systems name, slowest first.
constexpr unsigned long LineSpeeds[] = {300,   600,   1200,   2400,   4800,   9600,  19200,
                                        38400, 57600, 115200, 230400, 460800, 921600};

// The setting a line did not take: the system refused it, or kept another.
enum class LineSetting { None, Speed, Parity, DataBits, StopBits, Flow };

}  // namespace rq
