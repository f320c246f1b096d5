#pragma once

#include <exception>
#include <string>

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
class EInOutError : public Exception {
public:
    explicit EInOutError(int errorCode);
    int ErrorCode() const noexcept { return errorCode_; }

private:
    int errorCode_;
};

std::string InOutErrorMessage(int errorCode);

}  // namespace rq
