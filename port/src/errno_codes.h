#pragma once

namespace rq::os {

// The program's code for an errno the channel met; see errno_codes.cpp.
int CodeForErrno(int error) noexcept;

// The same for a socket's errno: the Windows socket layer's numbers where
// it has them, the file codes above for the rest.
int CodeForSocketErrno(int error) noexcept;

// The program's code for a getaddrinfo result (EAI_*); systemError is the
// errno it left: what came with EAI_SYSTEM, or a lack of descriptors or of
// memory behind another answer.
int CodeForResolverError(int error, int systemError) noexcept;

}  // namespace rq::os
