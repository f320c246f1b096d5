#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "port/port_exchange.h"

namespace rq {

// The real-time status requests DLE EOT n (10 04 n), n from 1 to 4, which a
// printer answers with one byte each, even off line.
enum class StatusRequest { Printer = 1, OffLineCause = 2, ErrorCause = 3, PaperSensor = 4 };

struct StatusAnswers {
    // Nothing was asked: the name leads where nothing can answer.
    PortExchange::Refusal refusal = PortExchange::Refusal::None;
    int asked = 0;  // requests sent, in order from DLE EOT 1
    // The byte that came in time for each request, [0] for DLE EOT 1.
    std::optional<unsigned char> answers[4];
};

// Asks the printer on portName, in the frame of every action (port_action.h,
// with its line request): DLE EOT 1 to 4 in turn, each answer awaited at
// most wait. A printer that does not answer the first answers none, and is
// not asked the others. Raises EInOutError for a failure of the port.
StatusAnswers AskStatus(const std::string& portName, std::chrono::milliseconds wait);

// Whether byte has the bits that every answer to DLE EOT fixes: bit 1 and
// bit 4 set, bit 0 and bit 7 clear. Anything else is no answer to it.
bool IsStatusAnswer(unsigned char byte) noexcept;

// The answers by the standard layout of the status bytes.
struct PrinterStatus {  // DLE EOT 1
    bool drawerPinHigh;      // bit 2: the drawer connector's pin 3
    bool offLine;            // bit 3
    bool waitingForOnLine;   // bit 5
    bool feedButtonPressed;  // bit 6
};
struct OffLineCause {  // DLE EOT 2
    bool coverOpen;           // bit 2
    bool feedingByButton;     // bit 3
    bool stoppedForPaperEnd;  // bit 5
    bool error;               // bit 6
};
struct ErrorCause {  // DLE EOT 3
    bool cutter;           // bit 3
    bool unrecoverable;    // bit 5
    bool autoRecoverable;  // bit 6: a head too hot, and the like
};
struct PaperSensor {  // DLE EOT 4
    bool nearEnd;  // bits 2 and 3
    bool end;      // bits 5 and 6
};

PrinterStatus ReadPrinterStatus(unsigned char byte) noexcept;
OffLineCause ReadOffLineCause(unsigned char byte) noexcept;
ErrorCause ReadErrorCause(unsigned char byte) noexcept;
PaperSensor ReadPaperSensor(unsigned char byte) noexcept;

}  // namespace rq
