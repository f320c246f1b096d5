#pragma once

// A program that ends its run on a signal (rq4700-enviar on Ctrl+C, and on
// Windows its console's control events) asks the channel to give up what it
// waits for, from its handler: a write held by a stalled line, a drain, a
// network wait. Each gives OperationAborted (995) instead, and the release
// that follows puts the port back without waiting for the line to send what
// it still holds. A write the system does not cut short (a file's) ends as
// it would; the next statement is not written. A program that never asks,
// as the window, waits as before.
namespace rq {

// Safe in a signal handler and from any thread. There is no way back: the
// program is ending.
void RequestInterruption() noexcept;

bool InterruptionRequested() noexcept;

}  // namespace rq
