#include "errno_codes.h"

#include <cerrno>
#include <iterator>

#include <netdb.h>

#include "port/error_codes.h"

namespace rq::os {

namespace {

struct Mapping {
    int error;
    int code;
};

// The error table's own codes where the meaning matches (101 for a full
// disk); otherwise the Windows system error code of the same meaning, so
// that both systems report the same number. A raw errno never passes through: errno 5 (EIO) is not
// "access denied".
constexpr Mapping errnoCodes[] = {
    {ENOENT, code::FileNotFound},
    {ENODEV, code::FileNotFound},
    {ENOTDIR, code::PathNotFound},
    {ENAMETOOLONG, code::PathNotFound},
    {EMFILE, code::TooManyOpenFiles},
    {ENFILE, code::TooManyOpenFiles},
    {EACCES, code::AccessDenied},
    {EPERM, code::AccessDenied},
    {EISDIR, code::AccessDenied},
    {EBUSY, code::AccessDenied},
    {EBADF, code::InvalidHandle},
    {ENOMEM, code::NotEnoughMemory},
    {EROFS, code::WriteProtected},
    {ETXTBSY, code::SharingViolation},
    {EINVAL, code::InvalidParameter},
    {ENOSPC, code::DiskFull},
    {EDQUOT, code::DiskFull},
    {EPIPE, code::BrokenPipe},
    {ECONNRESET, code::BrokenPipe},
    {EFBIG, code::FileTooLarge},
    {ENXIO, code::PipeNotConnected},
    {EIO, code::IoDevice},
    {ELOOP, code::CantResolveFilename},
};

// A connection's failures. A peer that has gone (EPIPE once its reset has
// been seen) is a reset, as Windows reports it; a pipe keeps 109.
constexpr Mapping socketCodes[] = {
    {EACCES, code::SocketAccessDenied},
    {EPERM, code::SocketAccessDenied},
    {EAFNOSUPPORT, code::AddressFamilyUnsupported},
    {EADDRNOTAVAIL, code::AddressNotAvailable},
    {ENETDOWN, code::NetworkDown},
    {ENETUNREACH, code::NetworkUnreachable},
    {ECONNABORTED, code::ConnectionAborted},
    {ECONNRESET, code::ConnectionReset},
    {EPIPE, code::ConnectionReset},
    {ENOTCONN, code::ConnectionReset},
    {ETIMEDOUT, code::TimedOut},
    {ECONNREFUSED, code::ConnectionRefused},
    {EHOSTDOWN, code::HostDown},
    {EHOSTUNREACH, code::HostUnreachable},
};

constexpr Mapping resolverCodes[] = {
    {EAI_NONAME, code::HostNotFound},
    {EAI_ADDRFAMILY, code::HostNotFound},
    {EAI_AGAIN, code::NameServerNoAnswer},
    {EAI_FAIL, code::NameServerFailure},
    {EAI_NODATA, code::NoAddressForName},
    {EAI_MEMORY, code::NotEnoughMemory},
};

int Find(const Mapping* begin, const Mapping* end, int error, int otherwise) noexcept
{
    for (const Mapping* mapping = begin; mapping != end; ++mapping) {
        if (mapping->error == error)
            return mapping->code;
    }
    return otherwise;
}

}  // namespace

int CodeForErrno(int error) noexcept
{
    return Find(std::begin(errnoCodes), std::end(errnoCodes), error, code::GeneralFailure);
}

int CodeForSocketErrno(int error) noexcept
{
    return Find(std::begin(socketCodes), std::end(socketCodes), error, CodeForErrno(error));
}

int CodeForResolverError(int error, int systemError) noexcept
{
    // A lookup that ran out of descriptors or memory on the way may answer
    // that the name is not known, with the cause in errno.
    const bool exhausted = systemError == EMFILE || systemError == ENFILE || systemError == ENOMEM;
    if (error == EAI_SYSTEM || exhausted)
        return CodeForSocketErrno(systemError);
    return Find(std::begin(resolverCodes), std::end(resolverCodes), error, code::GeneralFailure);
}

}  // namespace rq::os
