#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "port/line_request.h"
#include "port/port_channel.h"
#include "port/port_exchange.h"

namespace rq {

// The port name of the last action, kept until the program ends.
const std::string& CurrentPortName() noexcept;

// What the last action's channel read its port name as (PortChannel's
// Address), whether or not the action failed.
const PortAddress& LastActionAddress() noexcept;

// The bytes the last action's channel handed to the system (its
// BytesWritten at the close), whether or not the action failed; 0 after an
// open that failed.
std::size_t LastActionByteCount() noexcept;

// The program the actions run in, as a print queue's jobs are named after
// it and the action: "rq4700-teste" gives "rq4700-teste: Guilhotina". Set
// once, at start; with none, a job bears the action's name alone.
void SetActionProgram(std::string program);
std::string ActionJobTitle(std::string_view action);

// What every later action asks of a serial line for itself (line_request.h):
// nothing at first, so that the line stays as the system has it.
void SetActionLine(const LineRequest& line);

// Whether the last action's port was a serial line that took the action's
// line request; false when nothing was asked, or the port has no line.
bool LastActionLineApplied() noexcept;

// The frame of every printer action: stores portName as CurrentPortName(),
// opens a fresh channel on it and checks, runs body (which checks after each
// of its statements), then closes and checks whether or not body failed.
// body's EInOutError goes on to the caller, unless closing failed as well,
// whose error then takes its place. A failed open sends nothing and leaves
// no channel to close. The channel is handed the job title of action (in
// Portuguese, "Guilhotina"), which only a print queue uses; with no action,
// the program's name alone.
void RunPortAction(const std::string& portName, std::string_view action,
                   const std::function<void(PortChannel&)>& body);
void RunPortAction(const std::string& portName, const std::function<void(PortChannel&)>& body);

// The same frame for asking the printer (port_exchange.h), on an exchange
// instead of a channel. A name that nothing can answer on opens nothing and
// runs no body: its refusal is returned.
PortExchange::Refusal RunPortExchange(const std::string& portName, const std::function<void(PortExchange&)>& body);

}  // namespace rq
