#include "errno_codes.h"

#include <cerrno>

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

}  // namespace

int CodeForErrno(int error) noexcept
{
    for (const Mapping& mapping : errnoCodes) {
        if (mapping.error == error)
            return mapping.code;
    }
    return code::GeneralFailure;
}

}  // namespace rq::os
