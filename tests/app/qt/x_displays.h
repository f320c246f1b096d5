#pragma once

#include <memory>
#include <string>

class QProcess;

// X displays for the start-up tests: one that nobody serves, and a virtual
// server of the test's own.
namespace rq::test {

// A display name such as ":55" on which no X server of this machine listens.
std::string UnusedXDisplay();

// An Xvfb server, ended with the scope.
class VirtualXServer {
public:
    VirtualXServer();
    ~VirtualXServer();
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;

    // Empty when Xvfb is not installed or did not start.
    const std::string& Display() const { return display_; }

private:
    std::unique_ptr<QProcess> server_;
    std::string display_;
};

}  // namespace rq::test
