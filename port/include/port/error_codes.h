#pragma once

// The codes a port failure can carry. They are Windows' numbers: its system
// error codes (as GetLastError reports them), with the channel's own 103 and
// 105 and the error table's 101 for a full disk. The POSIX system file maps
// errno onto them (errno_codes.cpp), so that a code means the same wherever
// the tool runs.
namespace rq::code {

constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;  // also an invalid or over-long name
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;  // also a directory, or a port in use
constexpr int InvalidHandle = 6;
constexpr int NotEnoughMemory = 8;
constexpr int WriteProtected = 19;
constexpr int GeneralFailure = 31;
constexpr int SharingViolation = 32;  // a file another program is writing
constexpr int NetworkPathNotFound = 53;  // Windows: a server of a network path that is not found
constexpr int NetworkNameNotFound = 67;  // Windows: a share that the server does not have
constexpr int InvalidParameter = 87;
constexpr int DiskFull = 101;
constexpr int NotOpen = 103;
constexpr int NotOpenForOutput = 105;  // also a target of no recognised type
constexpr int BrokenPipe = 109;
constexpr int InvalidName = 123;  // bytes of no character, or one no Windows name may hold
constexpr int FileTooLarge = 223;
constexpr int PipeNotConnected = 233;
constexpr int OperationAborted = 995;  // the program is ending on a signal (interruption.h)
constexpr int IoDevice = 1117;
constexpr int CantResolveFilename = 1921;

// A print queue, as Windows' spooler numbers its failures. The CUPS file
// maps CUPS's answers onto them where they mean the same.
constexpr int SpoolerUnavailable = 1722;   // the spooler, or CUPS, is not running
constexpr int SpoolerCallFailed = 1726;    // the spooler, or CUPS, failed while the job was sent
constexpr int InvalidPrinterName = 1801;   // no queue of that name
constexpr int InvalidDataType = 1804;      // the queue takes no raw data
constexpr int PrinterDeleted = 1905;       // being deleted; a CUPS queue that takes no jobs (cupsreject)
constexpr int InvalidPrinterState = 1906;  // stopped (cupsdisable) or paused: a job would only wait

// A printer on the network, as the Windows socket layer numbers it.
constexpr int SocketAccessDenied = 10013;     // a firewall or a broadcast address
constexpr int AddressFamilyUnsupported = 10047;  // IPv6 switched off
constexpr int AddressNotAvailable = 10049;
constexpr int NetworkDown = 10050;
constexpr int NetworkUnreachable = 10051;
constexpr int ConnectionAborted = 10053;
constexpr int ConnectionReset = 10054;  // also closed before taking every byte
constexpr int TimedOut = 10060;
constexpr int ConnectionRefused = 10061;
constexpr int HostDown = 10064;
constexpr int HostUnreachable = 10065;
constexpr int HostNotFound = 11001;
constexpr int NameServerNoAnswer = 11002;
constexpr int NameServerFailure = 11003;
constexpr int NoAddressForName = 11004;

}  // namespace rq::code
