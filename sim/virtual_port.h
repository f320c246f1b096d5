#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace rq::sim {

// The printer's end of a pseudo serial port: a pseudo-terminal pair in raw
// mode. The tool opens the terminal side by name and writes; the printer
// reads the master. Failures throw std::runtime_error with the reason.
//
// A pseudo-terminal keeps its exclusive mode (TIOCEXCL) for as long as the
// master is open: a program killed while it holds the line in that mode
// would shut every other one out until we end. So at each close of the
// terminal side, exclusive mode that nobody holds the line for any more is
// undone. A program holds the line, as the tool does, with a write lock
// (fcntl) on it: a program that keeps the line in exclusive mode without
// one loses the mode at the next close.
//
// The printer's answers go back on the line only while a program has the
// terminal side open, and what none has read is dropped when the last one
// closes it, as a serial port closed loses what arrives: an answer left
// behind never reaches the next program to open the line.
class VirtualPort {
public:
    VirtualPort();
    ~VirtualPort();
    VirtualPort(const VirtualPort&) = delete;
    VirtualPort& operator=(const VirtualPort&) = delete;

    // The name to type into the tool's port field.
    const std::string& DeviceName() const noexcept { return deviceName_; }
    // The master, non-blocking: what the tool writes arrives here.
    int Master() const noexcept { return master_; }
    // Ready to read when programs have opened or closed the terminal side.
    int Watch() const noexcept { return watch_; }

    // What the closes that came did to the line.
    struct Closes {
        bool released = false;  // exclusive mode was left on, and is undone
        std::size_t discarded = 0;  // bytes of answers nobody read, dropped
    };
    // Takes the opens and closes that came, announced by Watch() or taken
    // already by Answer. Once nobody has had the line open, the answers no
    // program read are dropped, as a closed serial port loses them: the
    // next program never reads them.
    Closes TakeCloses();
    // Answer has read closes that TakeCloses has still to deal with; Watch()
    // no longer announces them.
    bool ClosesTaken() const noexcept { return closed_; }
    // Sends bytes to the programs that have the line open, if any, counting
    // every open and close made before it; what the line cannot take at
    // once is dropped.
    void Answer(const std::string& bytes);

private:
    void ReadEvents();

    int master_ = -1;
    int terminal_ = -1;
    int watch_ = -1;
    int opened_ = 0;  // opens of the terminal side by others, less their closes
    bool closed_ = false;  // a close since the last TakeCloses
    bool left_ = false;  // and nobody had it open at some moment since
    std::string deviceName_;
};

// The printer's end of a network port: a TCP listener that plays the
// printer for one connection at a time, as a network printer does; the next
// wait in the system's queue until the current one has ended. Failures to
// listen throw std::runtime_error with the reason and what to do, naming
// the program that holds a port in use when the system tells.
class NetworkPort {
public:
    // address as ParseListenAddress takes it.
    explicit NetworkPort(const std::string& address);
    ~NetworkPort();
    NetworkPort(const NetworkPort&) = delete;
    NetworkPort& operator=(const NetworkPort&) = delete;

    // [HOST:]PORT, HOST an address or name (127.0.0.1 when left out), an
    // IPv6 address in brackets; PORT 0 to 65535, 0 for any free one.
    static bool ParseListenAddress(const std::string& address, std::string& host, std::string& port);

    // The name to type into the tool's port field: tcp://HOST:PORT.
    const std::string& Name() const noexcept { return name_; }
    // What to wait on: the connection while there is one, else the listener.
    int Descriptor() const noexcept { return connection_ >= 0 ? connection_ : listener_; }
    bool Connected() const noexcept { return connection_ >= 0; }

    // Takes the connection that waits; from is its address and port.
    bool Accept(std::string& from);
    // One read of the connection into bytes. False once the connection has
    // ended, with failure empty, or failed, with the reason; it is closed then.
    bool Read(std::string& bytes, std::string& failure);
    // Sends the printer's answer on the connection; what it cannot take at
    // once is dropped.
    void Answer(const std::string& bytes);
    // When the connection last brought bytes, or was made.
    std::chrono::steady_clock::time_point LastHeard() const noexcept { return lastHeard_; }
    void Close();

private:
    int listener_ = -1;
    int connection_ = -1;
    std::string name_;
    std::chrono::steady_clock::time_point lastHeard_;
};

// A symbolic link to the device, made at once (an existing path is never
// replaced: the failure says what is there and what to do) and removed at
// the end, unless by then it leads elsewhere.
class DeviceLink {
public:
    DeviceLink(std::string path, std::string target);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
    std::string target_;
};

}  // namespace rq::sim
