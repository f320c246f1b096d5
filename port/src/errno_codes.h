#pragma once

namespace rq::os {

// The program's code for an errno the channel met; see errno_codes.cpp.
int CodeForErrno(int error) noexcept;

}  // namespace rq::os
