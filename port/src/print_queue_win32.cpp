// The spooler's printers: a raw job on one (OpenPrinterW, StartDocPrinterW
// with the RAW data type, WritePrinter, EndDocPrinter), and the printers
// present, from the system's own winspool.drv.

#include <memory>
#include <new>
#include <string>
#include <vector>

#include <windows.h>
#include <winspool.h>

#include "os.h"
#include "port/error_codes.h"
#include "port/print_queue.h"
#include "port/utf16.h"
#include "print_queue_state_win32.h"

namespace rq {

namespace {

int CodeOf(DWORD error) noexcept { return error == ERROR_SUCCESS ? code::GeneralFailure : static_cast<int>(error); }

int LastErrorCode() noexcept { return CodeOf(GetLastError()); }

struct PrinterClose {
    void operator()(HANDLE printer) const noexcept { ClosePrinter(printer); }
};
using Printer = std::unique_ptr<std::remove_pointer_t<HANDLE>, PrinterClose>;

std::string Utf8(const wchar_t* text) { return text ? Utf8FromWide(text) : std::string(); }

PrintQueue QueueOf(const PRINTER_INFO_2W& info)
{
    PrintQueue queue;
    queue.name = Utf8(info.pPrinterName);
    queue.description = Utf8(info.pComment);
    queue.printsTo = Utf8(info.pPortName);
    queue.state = StateOfPrinter(info.Status, info.Attributes);
    return queue;
}

// A printer's own details, level 2: the buffer holds the strings it points at.
int Details(HANDLE printer, std::vector<BYTE>& buffer)
{
    DWORD needed = 0;
    if (!GetPrinterW(printer, 2, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return LastErrorCode();
    buffer.assign(needed, 0);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed))
        return LastErrorCode();
    return 0;
}

std::wstring DefaultPrinter()
{
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0)
        return {};
    std::wstring name(size, L'\0');
    if (!GetDefaultPrinterW(name.data(), &size))
        return {};
    return name.c_str();
}

bool IsDefault(const std::string& name, const std::wstring& byDefault)
{
    const std::wstring wide = WideFromUtf8(name);
    return !byDefault.empty() && CompareStringOrdinal(wide.c_str(), -1, byDefault.c_str(), -1, TRUE) == CSTR_EQUAL;
}

int OpenByName(std::string_view name, Printer& printer)
{
    std::wstring wide;
    if (!StrictWideFromUtf8(name, wide))
        return code::InvalidPrinterName;
    HANDLE opened = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(wide.data(), &opened, &defaults))
        return LastErrorCode();
    printer.reset(opened);
    return 0;
}

// A document being spooled; EndDocPrinter hands it to the spooler.
class SpoolerJob : public os::Target {
public:
    explicit SpoolerJob(Printer printer) noexcept : printer_(std::move(printer)) {}

    os::TargetKind Kind() const noexcept override { return os::TargetKind::CharacterDevice; }

    int Write(const unsigned char* bytes, std::size_t count, SystemSaid&) noexcept override
    {
        written_ = true;
        while (count > 0) {
            const DWORD chunk = count > MAXDWORD ? MAXDWORD : static_cast<DWORD>(count);
            DWORD taken = 0;
            if (!WritePrinter(printer_.get(), const_cast<unsigned char*>(bytes), chunk, &taken) || taken == 0) {
                broken_ = true;
                return LastErrorCode();
            }
            bytes += taken;
            count -= taken;
        }
        return 0;
    }

    // A job whose write failed, or that holds nothing, is deleted rather
    // than printed.
    int Release(SystemSaid&) noexcept override
    {
        int error = 0;
        if (broken_ || !written_)
            AbortPrinter(printer_.get());
        else if (!EndDocPrinter(printer_.get()))
            error = LastErrorCode();
        printer_.reset();
        return error;
    }

private:
    Printer printer_;
    bool written_ = false;
    bool broken_ = false;
};

}  // namespace

PrintQueueState StateOfPrinter(unsigned long status, unsigned long attributes) noexcept
{
    PrintQueueState state;
    state.stopped = (status & PRINTER_STATUS_PAUSED) != 0;
    state.accepting = (status & PRINTER_STATUS_PENDING_DELETION) == 0;
    state.printing = (status & (PRINTER_STATUS_PRINTING | PRINTER_STATUS_PROCESSING)) != 0;
    state.offline = (status & PRINTER_STATUS_OFFLINE) != 0 || (attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) != 0;
    state.paperOut = (status & PRINTER_STATUS_PAPER_OUT) != 0;
    state.paperJam = (status & PRINTER_STATUS_PAPER_JAM) != 0;
    state.doorOpen = (status & PRINTER_STATUS_DOOR_OPEN) != 0;
    state.error = (status & (PRINTER_STATUS_ERROR | PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_USER_INTERVENTION |
                             PRINTER_STATUS_PAPER_PROBLEM | PRINTER_STATUS_OUTPUT_BIN_FULL)) != 0;
    return state;
}

std::string PrintServiceAddress() { return {}; }

PrintQueueList ListPrintQueues()
{
    PrintQueueList list;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    std::vector<BYTE> buffer;
    // The list may grow between the two calls.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (EnumPrintersW(flags, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count))
            break;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            list.error = LastErrorCode();
            return list;
        }
        buffer.assign(needed, 0);
        count = 0;
    }
    const std::wstring byDefault = DefaultPrinter();
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD index = 0; index < count; ++index) {
        list.queues.push_back(QueueOf(printers[index]));
        list.queues.back().isDefault = IsDefault(list.queues.back().name, byDefault);
    }
    return list;
}

int FindPrintQueue(std::string_view name, PrintQueue& queue)
{
    Printer printer;
    if (const int error = OpenByName(name, printer))
        return error;
    std::vector<BYTE> details;
    if (const int error = Details(printer.get(), details))
        return error;
    queue = QueueOf(*reinterpret_cast<const PRINTER_INFO_2W*>(details.data()));
    queue.isDefault = IsDefault(queue.name, DefaultPrinter());
    return 0;
}

namespace os {

// A paused printer is refused: the job would only wait in its queue.
int OpenPrintQueue(const PortAddress& address, std::string_view jobTitle, TargetPtr& target,
                   SystemSaid& said) noexcept
{
    try {
        Printer printer;
        if (const int error = OpenByName(address.system, printer))
            return error;
        std::vector<BYTE> details;
        if (Details(printer.get(), details) == 0) {
            const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(details.data());
            said.queue.state = StateOfPrinter(info.Status, info.Attributes);
            said.queue.stateKnown = true;
            if (said.queue.state.stopped)
                return code::InvalidPrinterState;
        }
        std::wstring title = WideFromUtf8(jobTitle);
        wchar_t rawData[] = L"RAW";
        DOC_INFO_1W document{title.empty() ? nullptr : title.data(), nullptr, rawData};
        if (StartDocPrinterW(printer.get(), 1, reinterpret_cast<BYTE*>(&document)) == 0)
            return LastErrorCode();
        auto* opened = new (std::nothrow) SpoolerJob(std::move(printer));
        if (!opened) {
            AbortPrinter(printer.get());
            return code::NotEnoughMemory;
        }
        target.reset(opened);
        return 0;
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
}

}  // namespace os

}  // namespace rq
