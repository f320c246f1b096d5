// CUPS's queues, over libcups (cups_library_posix.h): a raw job on a queue,
// and the queues present. Each use makes its own connection to the server
// libcups names (CUPS_SERVER, client.conf, or the local socket), within the
// network's time limit, and asks only for what it needs: no printer on the
// network is looked for, as the libraries' destination calls would.

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <sys/socket.h>

#include "cups_library_posix.h"
#include "network_time_limit.h"
#include "os.h"
#include "port/error_codes.h"
#include "port/print_queue.h"

namespace rq {

namespace {

using os::CupsLibrary;

struct HttpClose {
    void operator()(http_t* http) const noexcept { os::Cups()->httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
    void operator()(ipp_t* ipp) const noexcept { os::Cups()->ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

std::string ServiceAddress(const CupsLibrary& cups)
{
    const char* server = cups.cupsServer();
    if (!server || !*server)
        return {};
    return server[0] == '/' ? server : std::string(server) + ":" + std::to_string(cups.ippPort());
}

// A connection to the server, within the network's limit; every wait on it
// later has the same limit.
int Connect(const CupsLibrary& cups, Connection& http)
{
    const auto limit = os::NetworkTimeLimit();
    http.reset(cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC, cups.cupsEncryption(), 1,
                                 static_cast<int>(limit.count()), nullptr));
    if (!http)
        return code::SpoolerUnavailable;
    cups.httpSetTimeout(http.get(), static_cast<double>(limit.count()) / 1000.0, nullptr, nullptr);
    return 0;
}

// CUPS's answer as the program's code: the spooler's number where the two
// mean the same.
int CodeOfStatus(ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND: return code::InvalidPrinterName;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED: return code::AccessDenied;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return code::PrinterDeleted;
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED: return code::InvalidPrinterState;
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED: return code::InvalidDataType;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return code::SpoolerUnavailable;
    case IPP_STATUS_ERROR_INTERNAL: return code::SpoolerCallFailed;  // also libcups's own, for a lost connection
    default: return code::GeneralFailure;
    }
}

bool Failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }

// The last answer's code, and what CUPS said of it.
int LastAnswer(const CupsLibrary& cups, std::string& message)
{
    const char* said = cups.cupsLastErrorString();
    message = said ? said : "";
    return CodeOfStatus(cups.cupsLastError());
}

// "ipp://localhost:631/printers/NAME", the name encoded as a URI's path.
std::string QueueUri(const CupsLibrary& cups, const std::string& name)
{
    char uri[1024];
    const std::string resource = "/printers/" + name;
    if (cups.httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cups.ippPort(),
                             resource.c_str()) != HTTP_URI_STATUS_OK)
        return {};
    return uri;
}

ipp_t* Request(const CupsLibrary& cups, ipp_op_t operation)
{
    static const char* const attributes[] = {"printer-name",  "printer-info",          "device-uri",
                                             "printer-state", "printer-state-reasons", "printer-state-message",
                                             "printer-is-accepting-jobs"};
    ipp_t* request = cups.ippNewRequest(operation);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.cupsUser());
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       static_cast<int>(sizeof attributes / sizeof attributes[0]), nullptr, attributes);
    return request;
}

// A URI without its user and password, which are nobody's to see.
std::string WithoutUser(std::string uri)
{
    const std::size_t start = uri.find("://");
    if (start == std::string::npos)
        return uri;
    const std::size_t host = start + 3;
    const std::size_t end = uri.find('/', host);
    const std::size_t at = uri.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at != std::string::npos && at >= host)
        uri.erase(host, at + 1 - host);
    return uri;
}

bool EndsWith(const std::string& text, const char* end)
{
    const std::size_t size = std::strlen(end);
    return text.size() >= size && text.compare(text.size() - size, size, end) == 0;
}

// One of printer-state-reasons: "media-empty-error", "offline-report", ...
void TakeReason(std::string reason, PrintQueueState& state)
{
    bool severe = EndsWith(reason, "-error");
    for (const char* suffix : {"-error", "-warning", "-report"}) {
        if (EndsWith(reason, suffix))
            reason.resize(reason.size() - std::strlen(suffix));
    }
    if (reason == "offline")
        state.offline = true;
    else if (reason == "media-empty" || reason == "media-needed")
        state.paperOut = true;
    else if (reason == "media-jam")
        state.paperJam = true;
    else if (reason == "door-open" || reason == "cover-open" || reason == "interlock-open")
        state.doorOpen = true;
    else if (severe)
        state.error = true;
}

std::string Text(const CupsLibrary& cups, ipp_attribute_t* attribute, int index = 0)
{
    const char* text = cups.ippGetString(attribute, index, nullptr);
    return text ? text : "";
}

void TakeAttribute(const CupsLibrary& cups, ipp_attribute_t* attribute, const std::string& name, PrintQueue& queue)
{
    PrintQueueState& state = queue.state;
    if (name == "printer-name")
        queue.name = Text(cups, attribute);
    else if (name == "printer-info")
        queue.description = Text(cups, attribute);
    else if (name == "device-uri")
        queue.printsTo = WithoutUser(Text(cups, attribute));
    else if (name == "printer-state") {
        const int value = cups.ippGetInteger(attribute, 0);
        state.printing = value == IPP_PSTATE_PROCESSING;
        state.stopped = value == IPP_PSTATE_STOPPED;
    } else if (name == "printer-is-accepting-jobs")
        state.accepting = cups.ippGetBoolean(attribute, 0) != 0;
    else if (name == "printer-state-message")
        state.message = Text(cups, attribute);
    else if (name == "printer-state-reasons") {
        for (int index = 0; index < cups.ippGetCount(attribute); ++index)
            TakeReason(Text(cups, attribute, index), state);
    }
}

// The queues of an answer, one group of printer attributes each.
std::vector<PrintQueue> QueuesOf(const CupsLibrary& cups, ipp_t* response)
{
    std::vector<PrintQueue> queues;
    bool inQueue = false;
    for (ipp_attribute_t* attribute = cups.ippFirstAttribute(response); attribute;
         attribute = cups.ippNextAttribute(response)) {
        const char* name = cups.ippGetName(attribute);
        if (!name || cups.ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
            inQueue = false;
            continue;
        }
        if (!inQueue)
            queues.emplace_back();
        inQueue = true;
        TakeAttribute(cups, attribute, name, queues.back());
    }
    std::vector<PrintQueue> named;
    for (PrintQueue& queue : queues) {
        if (!queue.name.empty())
            named.push_back(std::move(queue));
    }
    return named;
}

// The queue of that name, as CUPS matches names (in any letter case).
int AskQueue(const CupsLibrary& cups, http_t* http, const std::string& name, PrintQueue& queue, std::string& message)
{
    const std::string uri = QueueUri(cups, name);
    if (uri.empty())
        return code::InvalidPrinterName;
    ipp_t* request = Request(cups, IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    const Ipp response(cups.cupsDoRequest(http, request, "/"));
    if (!response || Failed(cups.cupsLastError()))
        return LastAnswer(cups, message);
    std::vector<PrintQueue> queues = QueuesOf(cups, response.get());
    if (queues.empty())
        return code::InvalidPrinterName;
    queue = std::move(queues.front());
    return 0;
}

bool SameName(const std::string& a, const char* b)
{
    return b && a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

// A job being sent: the request that carries its document stays open on
// the connection until Release finishes it.
class CupsJob : public os::Target {
public:
    CupsJob(const CupsLibrary& cups, Connection http, std::string queue, int job)
        : cups_(cups), http_(std::move(http)), queue_(std::move(queue)), job_(job)
    {
    }

    os::TargetKind Kind() const noexcept override { return os::TargetKind::CharacterDevice; }

    int Write(const unsigned char* bytes, std::size_t count, SystemSaid& said) noexcept override
    {
        written_ = true;
        if (cups_.cupsWriteRequestData(http_.get(), reinterpret_cast<const char*>(bytes), count) ==
            HTTP_STATUS_CONTINUE)
            return 0;
        broken_ = true;
        const int error = cups_.httpError(http_.get());
        Tell(said, error != 0 ? std::strerror(error) : "");
        return code::SpoolerCallFailed;
    }

    int Release(SystemSaid& said) noexcept override
    {
        if (!http_)
            return 0;
        if (broken_ || !written_) {
            Cancel(cups_, std::move(http_), queue_, job_);
            return 0;
        }
        const ipp_status_t status = cups_.cupsFinishDocument(http_.get(), queue_.c_str());
        http_.reset();
        if (!Failed(status))
            return 0;
        std::string message;
        const int error = LastAnswer(cups_, message);
        Tell(said, message);
        return error;
    }

    // A job that must not print: its connection, in the middle of a
    // request, is closed, and it is cancelled over another, as far as the
    // server still answers.
    static void Cancel(const CupsLibrary& cups, Connection http, const std::string& queue, int job) noexcept
    {
        http.reset();
        Connection again;
        if (Connect(cups, again) == 0)
            cups.cupsCancelJob2(again.get(), queue.c_str(), job, 0);
    }

private:
    void Tell(SystemSaid& said, const char* message) const noexcept
    {
        try {
            said.queue.service = ServiceAddress(cups_);
            said.queue.message = message;
        } catch (const std::bad_alloc&) {
            said.queue.message.clear();  // the code still stands, without it
        }
    }
    void Tell(SystemSaid& said, const std::string& message) const noexcept { Tell(said, message.c_str()); }

    const CupsLibrary& cups_;
    Connection http_;
    std::string queue_;
    int job_;
    bool written_ = false;
    bool broken_ = false;
};

// The state of the queue decides first: a job on a stopped queue would
// only wait there, and one that takes no jobs would be refused.
int OpenJob(const CupsLibrary& cups, const std::string& name, const std::string& title, os::TargetPtr& target,
            QueueSaid& said)
{
    Connection http;
    if (const int error = Connect(cups, http))
        return error;
    PrintQueue queue;
    if (const int error = AskQueue(cups, http.get(), name, queue, said.message))
        return error;
    said.state = queue.state;
    said.stateKnown = true;
    if (!queue.state.accepting)
        return code::PrinterDeleted;
    if (queue.state.stopped)
        return code::InvalidPrinterState;
    const char* jobTitle = title.empty() ? nullptr : title.c_str();
    const int job = cups.cupsCreateJob(http.get(), queue.name.c_str(), jobTitle, 0, nullptr);
    if (job == 0)
        return LastAnswer(cups, said.message);
    if (cups.cupsStartDocument(http.get(), queue.name.c_str(), job, jobTitle, CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        const int error = LastAnswer(cups, said.message);
        CupsJob::Cancel(cups, std::move(http), queue.name, job);
        return error;
    }
    auto* opened = new (std::nothrow) CupsJob(cups, std::move(http), queue.name, job);
    if (!opened) {
        CupsJob::Cancel(cups, std::move(http), queue.name, job);
        return code::NotEnoughMemory;
    }
    target.reset(opened);
    return 0;
}

}  // namespace

std::string PrintServiceAddress()
{
    const CupsLibrary* cups = os::Cups();
    return cups ? ServiceAddress(*cups) : std::string();
}

PrintQueueList ListPrintQueues()
{
    PrintQueueList list;
    const CupsLibrary* cups = os::Cups();
    if (!cups) {
        list.error = code::SpoolerUnavailable;
        return list;
    }
    Connection http;
    if ((list.error = Connect(*cups, http)) != 0)
        return list;
    const Ipp response(cups->cupsDoRequest(http.get(), Request(*cups, IPP_OP_CUPS_GET_PRINTERS), "/"));
    // A server with no queue answers "not found".
    if (!response || (Failed(cups->cupsLastError()) && cups->cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)) {
        std::string message;
        list.error = LastAnswer(*cups, message);
        return list;
    }
    list.queues = QueuesOf(*cups, response.get());
    const char* byDefault = cups->cupsGetDefault2(http.get());
    for (PrintQueue& queue : list.queues)
        queue.isDefault = SameName(queue.name, byDefault);
    return list;
}

int FindPrintQueue(std::string_view name, PrintQueue& queue)
{
    const CupsLibrary* cups = os::Cups();
    if (!cups)
        return code::SpoolerUnavailable;
    Connection http;
    if (const int error = Connect(*cups, http))
        return error;
    std::string message;
    if (const int error = AskQueue(*cups, http.get(), std::string(name), queue, message))
        return error;
    queue.isDefault = SameName(queue.name, cups->cupsGetDefault2(http.get()));
    return 0;
}

namespace os {

int OpenPrintQueue(const PortAddress& address, std::string_view jobTitle, TargetPtr& target,
                   SystemSaid& said) noexcept
{
    try {
        const CupsLibrary* cups = Cups();
        if (!cups) {
            said.queue.noLibrary = true;
            return code::SpoolerUnavailable;
        }
        said.queue.service = ServiceAddress(*cups);
        return OpenJob(*cups, address.system, std::string(jobTitle), target, said.queue);
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
}

}  // namespace os

}  // namespace rq
