#include "port/in_out_error.h"

namespace rq {

std::string InOutErrorMessage(int errorCode)
{
    switch (errorCode) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(errorCode);
    }
}

EInOutError::EInOutError(int errorCode)
    : Exception(InOutErrorMessage(errorCode)), errorCode_(errorCode)
{
}

EInOutError::EInOutError(std::shared_ptr<const PortFailure> failure)
    : Exception(InOutErrorMessage(failure->code)), errorCode_(failure->code), failure_(std::move(failure))
{
}

}  // namespace rq
