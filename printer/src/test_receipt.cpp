#include "printer/test_receipt.h"

#include <memory>
#include <string_view>
#include <utility>

#include "port/port_channel.h"
#include "printer/port_action.h"
#include "printer/regional_time.h"
#include "statements.h"

namespace rq {

// Invented for the fictional maker: a reserved domain and a number no
// exchange hands out.
const char* const VendorWebAddress = "www.torvi.example";
const char* const VendorPhoneNumber = "(11) 0000-4700";

std::uint32_t CooSequence::Draw(std::uint32_t range) noexcept
{
    seed = static_cast<std::uint32_t>(std::uint64_t{seed} * 134775813u + 1u);
    return static_cast<std::uint32_t>((std::uint64_t{seed} * range) >> 32);
}

std::uint32_t CooSequence::NextCoo() noexcept
{
    constexpr std::uint32_t range = 999999;
    for (int discarded = 0; discarded < 4; ++discarded)
        Draw(range);
    return Draw(range) + 1;
}

CooSequence& ReceiptCooSequence() noexcept
{
    static CooSequence sequence;
    return sequence;
}

ReceiptClock RegionalReceiptClock(std::function<std::tm()> readClock)
{
    // One clock behind both texts, so that a clock with a state of its own
    // sees both readings.
    const auto clock = std::make_shared<std::function<std::tm()>>(std::move(readClock));
    return {[clock] { return LongTimeText((*clock)()); }, [clock] { return ShortDateText((*clock)()); }};
}

ReceiptClock LocalReceiptClock() { return RegionalReceiptClock(LocalTimeNow); }

std::string IndentedLine(std::size_t indent, const std::string& text)
{
    constexpr std::size_t paperColumns = 42;
    std::string line(indent, ' ');
    line += text;
    if (line.size() < paperColumns)
        line.resize(paperColumns, ' ');
    return line;
}

namespace {

void TextLine(PortChannel& channel, std::string_view text)
{
    channel.WriteText(text);
    channel.EndLine();
    Check();
}

void FramedName(PortChannel& channel)
{
    channel.WriteText("       ==  ");
    WriteBytes(channel, {0x1B, 0x21, 0x21});  // the name in the large print mode
    channel.WriteText("TORVI AUTOMACAO");
    WriteBytes(channel, {0x1B, 0x21, 0x00});  // and back to normal print
    channel.WriteText(" ==");
    channel.EndLine();
    Check();
}

// The time is read before the date, each from its own reading of the clock.
void DateTimeAndCoo(PortChannel& channel, const ReceiptClock& clock, std::uint32_t coo)
{
    const std::string time = clock.timeText();
    const std::string date = clock.dateText();
    channel.WriteText("Data:");
    channel.WriteText(date);
    channel.WriteText(" Hora:");
    channel.WriteText(time);
    channel.WriteText("   COO:");
    channel.WriteText(std::to_string(coo));
    channel.EndLine();
    Check();
}

void Receipt(PortChannel& channel, const ReceiptClock& clock)
{
    // Drawn only now that the port is open: a failed open uses up no number.
    const std::uint32_t coo = ReceiptCooSequence().NextCoo();
    constexpr std::string_view frame = "       ==============================";
    constexpr std::string_view rule = "==========================================";

    TextLine(channel, frame);
    FramedName(channel);
    TextLine(channel, frame);
    Line(channel, {0x1B, 0x33, 0x0A});  // line spacing 10
    Line(channel, {0x0A});
    TextLine(channel, "Torvi Informatica Ltda");
    TextLine(channel, "Torvi ");
    Line(channel, {0x1B, 0x33, 0x50});  // line spacing 80
    TextLine(channel, "C.N.P.J: 11.222.333/0001-81");
    TextLine(channel, "I.E: 10.203.040.506");
    TextLine(channel, "Rua das Palmeiras 48 - Jardim Norte");
    TextLine(channel, "Sao Paulo - SP");
    TextLine(channel, rule);
    DateTimeAndCoo(channel, clock, coo);
    TextLine(channel, rule);
    TextLine(channel, IndentedLine(14, VendorWebAddress));
    TextLine(channel, IndentedLine(16, VendorPhoneNumber));
    for (int feed = 0; feed < 3; ++feed)
        Line(channel, {0x0A});
    Statement(channel, {0x1E});
    DrawerPulse(channel);
    PaperCut(channel);
}

}  // namespace

void PrintTestReceipt(const std::string& portName) { PrintTestReceipt(portName, LocalReceiptClock()); }

void PrintTestReceipt(const std::string& portName, const ReceiptClock& clock)
{
    RunPortAction(portName, "Recibo de teste", [&clock](PortChannel& channel) { Receipt(channel, clock); });
}

}  // namespace rq
