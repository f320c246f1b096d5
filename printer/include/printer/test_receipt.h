#pragma once

#include <cstdint>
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
// receipt, the time first.
struct ReceiptClock {
    std::function<std::string()> timeText;
    std::function<std::string()> dateText;
};

// The local clock in the user's regional formats (short date, long time).
ReceiptClock LocalReceiptClock();

// Sends the test receipt to portName: the header, the company data, the date,
// time and COO line, the maker's address and telephone, three feeds, then the
// drawer pulse and the cut. Raises EInOutError on any failure; a failed open
// uses up no COO number.
void PrintTestReceipt(const std::string& portName);
void PrintTestReceipt(const std::string& portName, const ReceiptClock& clock);

}  // namespace rq
