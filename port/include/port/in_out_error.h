#pragma once

#include <exception>
#include <memory>
#include <string>

#include "port/port_failure.h"

namespace rq {

// Base of the program's own errors: a message meant for the user.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// Raised for every port failure. The message is the error table's text for
// the code: "File not found" for 2, "I/O error 32" for a code it does not list.
// A failure the channel latched carries its facts; a bare code, none.
class EInOutError : public Exception {
public:
    explicit EInOutError(int errorCode);
    explicit EInOutError(std::shared_ptr<const PortFailure> failure);
    int ErrorCode() const noexcept { return errorCode_; }
    // nullptr for a bare code.
    const PortFailure* Failure() const noexcept { return failure_.get(); }

private:
    int errorCode_;
    std::shared_ptr<const PortFailure> failure_;
};

std::string InOutErrorMessage(int errorCode);

}  // namespace rq
