#pragma once

// Real targets for the tests: temporary folders and files, pseudo-terminals,
// child processes. Nothing here touches a port of the machine.

#include <cstddef>
#include <ctime>
#include <functional>
#include <set>
#include <string>

namespace rq::test {

// A fresh folder, removed with everything in it at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// The number of descriptors (on Windows, handles) this process holds open.
int OpenDescriptorCount();

#ifdef _WIN32
// Names as Windows keeps them, in UTF-16: a path of the narrow calls (a
// TempDir's) widened, the entries of a folder (read with FindFirstFileW, "."
// and ".." left out), a file read by such a name, and a name in UTF-8, as
// the channel takes it.
std::wstring WidePath(const std::string& path);
std::set<std::wstring> FolderNames(const std::string& folder);
std::string ReadFile(const std::wstring& path);
std::string Utf8Name(const std::wstring& name);
#else  // pseudo-terminals and fork are POSIX only
// A pseudo-terminal pair with the terminal's default settings (LF becomes
// CR LF on output). The test keeps a descriptor of the terminal side open,
// so the pair lives while others open and close the device by name.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& DeviceName() const { return deviceName_; }
    int TerminalSide() const { return terminal_; }
    // The other end, where a printer would be.
    int MasterSide() const { return master_; }

    // Everything written to the terminal so far and not yet taken: a marker
    // is written behind it and the master read up to the marker, so the
    // answer never depends on timing.
    std::string Take();

    // Reads what reaches the master until at least count bytes have come
    // (at most half a minute); what was read is taken, Take has the rest.
    std::string ReadAtLeast(std::size_t count);

    // Bytes from the other end, as the printer sends them: XOFF (13) and XON
    // (11) stop and restart a terminal's output while it has IXON set.
    void SendFromTheOtherEnd(const std::string& bytes);

    // The reader goes away: the master side closes and the terminal hangs up.
    void CloseMaster();

private:
    int master_ = -1;
    int terminal_ = -1;
    std::string deviceName_;
};

// Runs body in a forked child and returns its exit status (body's result),
// or -1 if the child did not exit normally.
int RunInChild(const std::function<int()>& body);

// The text body gives in a forked child, or a word of what went wrong.
std::string AnswerFromChild(const std::function<std::string()>& body);

// Makes the calling process an ordinary user, nobody (65534) in no other
// group, as a technician runs the tool: root writes anything. False where
// the process may not (it is not root).
bool BecomeNobody();
#endif

// The bytes as hexadecimal pairs, for readable failures.
std::string Hex(const std::string& bytes);

// A broken-down local time, the day of the week and of the year filled in.
std::tm LocalTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace rq::test
