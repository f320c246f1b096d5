#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace rq {

// The maker's web address and telephone number, as printed on the receipt
// and shown by the window.
extern const char* const VendorWebAddress;
extern const char* const VendorPhoneNumber;

// The generator of COO numbers: a fixed series, the same in every run.
class CooSequence {
public:
    // A number from 0 to range - 1.
    std::uint32_t Draw(std::uint32_t range) noexcept;
    // The COO number of one receipt: five draws, the last plus 1 (1 to 999999).
    std::uint32_t NextCoo() noexcept;

    std::uint32_t seed = 0;
};

// The program's one sequence, seeded 0 at start.
CooSequence& ReceiptCooSequence() noexcept;

// Where the receipt gets its date and time texts. Each is called once per
// receipt, the time first, after the port has opened.
struct ReceiptClock {
    std::function<std::string()> timeText;
    std::function<std::string()> dateText;
};

// The user's regional formats (long time, short date) applied to readings of
// readClock: one reading for the time, then a second one for the date.
ReceiptClock RegionalReceiptClock(std::function<std::tm()> readClock);

// RegionalReceiptClock on the local clock.
ReceiptClock LocalReceiptClock();

// The address and telephone lines: indent spaces, then text, then spaces up
// to the 42 columns of the paper. A longer line goes out whole, nothing cut.
std::string IndentedLine(std::size_t indent, const std::string& text);

// Sends the test receipt to portName: the header, the company data, the date,
// time and COO line, the maker's address and telephone, three feeds, then the
// drawer pulse and the cut. Raises EInOutError on any failure; a failed open
// uses up no COO number, a failed statement ends the receipt there (the COO
// number is used up, the port is closed).
void PrintTestReceipt(const std::string& portName);
void PrintTestReceipt(const std::string& portName, const ReceiptClock& clock);

}  // namespace rq
