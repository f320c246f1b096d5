// The network port on what only Windows has: Windows 7 before its first
// service pack, which refuses the flag that makes a socket not inherited.
// No system at hand refuses it, so this program's own import of WSASocketW
// is pointed, for the case, at one that does as that Windows does.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include "loopback_peer.h"
#include "network_fixture.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

// The slot of this program's import table through which it calls function
// of dll, pointed at replacement until the end of the scope.
class ImportReplaced {
public:
    ImportReplaced(const char* dll, const char* function, void* replacement)
    {
        auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             module->Name != 0 && !slot_; ++module) {
            if (_stricmp(reinterpret_cast<const char*>(base + module->Name), dll) != 0)
                continue;
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
            const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
                base + (module->OriginalFirstThunk != 0 ? module->OriginalFirstThunk : module->FirstThunk));
            for (; names->u1.AddressOfData != 0; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) == 0) {
                    slot_ = reinterpret_cast<void**>(&slots->u1.Function);
                    break;
                }
            }
        }
        if (slot_) {
            original_ = *slot_;
            Point(replacement);
        }
    }
    ~ImportReplaced()
    {
        if (slot_)
            Point(original_);
    }
    ImportReplaced(const ImportReplaced&) = delete;
    ImportReplaced& operator=(const ImportReplaced&) = delete;

    bool Found() const { return slot_ != nullptr; }
    void* Original() const { return original_; }

private:
    void Point(void* target)
    {
        DWORD previous = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &previous);
        *slot_ = target;
        VirtualProtect(slot_, sizeof *slot_, previous, &previous);
    }

    void** slot_ = nullptr;
    void* original_ = nullptr;
};

using WsaSocket = SOCKET(WSAAPI*)(int, int, int, LPWSAPROTOCOL_INFOW, GROUP, DWORD);
WsaSocket realWsaSocket = nullptr;
std::vector<SOCKET> socketsMade;

// As Windows 7 before its first service pack: the flag refused, and a
// socket made without it inherited by the programs started after.
SOCKET WSAAPI WsaSocketOfWindows7(int family, int type, int protocol, LPWSAPROTOCOL_INFOW info, GROUP group,
                                  DWORD flags)
{
    if (flags & WSA_FLAG_NO_HANDLE_INHERIT) {
        WSASetLastError(WSAEINVAL);
        return INVALID_SOCKET;
    }
    const SOCKET made = realWsaSocket(family, type, protocol, info, group, flags);
    if (made != INVALID_SOCKET) {
        SetHandleInformation(reinterpret_cast<HANDLE>(made), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        socketsMade.push_back(made);
    }
    return made;
}

using NetworkTest = rq::test::NetworkTest;

TEST_F(NetworkTest, WindowsThatRefusesTheFlagGetsASocketNotInheritedAllTheSame)
{
    rq::test::LoopbackPeer peer(rq::test::ReadToEnd);
    const ImportReplaced replaced("WS2_32.dll", "WSASocketW", reinterpret_cast<void*>(&WsaSocketOfWindows7));
    ASSERT_TRUE(replaced.Found()) << "this program does not import WSASocketW";
    realWsaSocket = reinterpret_cast<WsaSocket>(replaced.Original());
    socketsMade.clear();

    rq::PortChannel channel;
    channel.Open(peer.Name());
    EXPECT_EQ(rq::PendingError(), 0) << "the socket was not made";
    rq::PendingError() = 0;
    ASSERT_TRUE(channel.IsOpen());
    ASSERT_EQ(socketsMade.size(), 1u);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(socketsMade[0]), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << "a program started now would hold the printer's connection";
    channel.WriteText("\x1B\x07");
    channel.EndStatement();
    channel.Close();
    rq::Check();
    peer.Join();
    EXPECT_EQ(rq::test::Hex(peer.Received()), "1B 07");
}

}  // namespace
