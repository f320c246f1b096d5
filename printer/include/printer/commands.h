#pragma once

#include <string>

namespace rq {

// The single-command actions. Each opens portName, sends its bytes, closes
// the port and raises EInOutError on any failure.
void SendBeep(const std::string& portName);         // ESC BEL
void SendFeed(const std::string& portName);         // LF
void SendCut(const std::string& portName);          // three lines, then GS V 0
void SendDrawerPulse(const std::string& portName);  // ESC p 0 150 255
void SendSelfTest(const std::string& portName);     // US t

}  // namespace rq
