#pragma once

// A spooler printer's state from its status and attribute bits
// (PRINTER_INFO_2W's Status and Attributes), for the tests too: Wine
// reports none of them.

#include "port/print_queue.h"

namespace rq {

PrintQueueState StateOfPrinter(unsigned long status, unsigned long attributes) noexcept;

}  // namespace rq
