#pragma once

namespace rq::os {

// The folder where serial tools keep their lock files (LCK..ttyS0 and the
// like): the system's /var/lock unless set here. Tests point it at a folder
// of their own, so that they never touch the machine's; nullptr sets the
// system's folder again.
void SetSerialLockFolder(const char* folder);

}  // namespace rq::os
