#pragma once

// What the Linux targets share (system_posix.cpp, serial_line_posix.cpp):
// an owner for a descriptor, a signal held back for one call, the write of
// a descriptor by the kind of target it is, and the read of one that
// answers.

#include <chrono>
#include <csignal>
#include <cstddef>

#include "target.h"

namespace rq::os {

// Closes the descriptor it holds at the end of its scope, unless released.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const noexcept { return fd_; }
    int* Out() noexcept { return &fd_; }
    int Release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes it now: 0 or the code of the close's failure.
    int Close() noexcept;
    // Closes the one held, and holds fd.
    void Reset(int fd) noexcept
    {
        Close();
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Holds one signal back on this thread for its lifetime, so that the call
// made meanwhile reports its condition as an error instead of ending or
// stopping the program. TakeAway() removes the signal the call raised, unless
// one was pending already before.
class HeldSignal {
public:
    explicit HeldSignal(int signal) noexcept;
    ~HeldSignal();
    HeldSignal(const HeldSignal&) = delete;
    HeldSignal& operator=(const HeldSignal&) = delete;

    void TakeAway() noexcept;

private:
    sigset_t held_;
    sigset_t previous_;
    bool alreadyPending_ = false;
};

// Hands all count bytes to the descriptor of a target of kind; a pipe whose
// reader has gone and a file at its size limit give an error, not an end.
int WriteDescriptor(int fd, TargetKind kind, const unsigned char* bytes, std::size_t count) noexcept;

// Target::Read on a descriptor of a device: what has come in by deadline.
// A device that cannot be read at all (the parallel port's driver without
// reading) has nothing to say, as one that has ended.
int ReadDescriptor(int fd, unsigned char* bytes, std::size_t size, std::chrono::steady_clock::time_point deadline,
                   std::size_t& received) noexcept;

}  // namespace rq::os
