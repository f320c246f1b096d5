// Alt+Down opens the port field's list, and Alt let go afterwards is no
// press of Alt alone: the window enters no menu mode, whose loop would take
// the next keys. The keys go in as the keyboard sends them, every one queued
// before the program reads the first (no gap between them), in both orders
// a hand lets go of the two keys; Alt alone still enters the menu mode.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "port_help/present_ports.h"
#include "win32/application.h"
#include "win32/form1.h"

namespace rq::test {
namespace {

struct Key {
    WORD key;
    bool up;
};

// What the window was sent that belongs to the menu mode: the system
// command that starts it (SC_KEYMENU, as Alt let go alone sends it) and the
// start of its loop, which is then ended at once so that the case can go on.
class MenuModeWatch {
public:
    MenuModeWatch()
    {
        watching_ = this;
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &MenuModeWatch::Hook, nullptr, GetCurrentThreadId());
    }
    ~MenuModeWatch()
    {
        UnhookWindowsHookEx(hook_);
        watching_ = nullptr;
    }
    MenuModeWatch(const MenuModeWatch&) = delete;
    MenuModeWatch& operator=(const MenuModeWatch&) = delete;

    bool Installed() const { return hook_ != nullptr; }
    // "" when nothing, else "key menu" and "menu loop" as they came.
    const std::string& Seen() const { return seen_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && watching_) {
            if (sent->message == WM_SYSCOMMAND && (sent->wParam & 0xFFF0) == SC_KEYMENU)
                watching_->Note("key menu");
            if (sent->message == WM_ENTERMENULOOP) {
                watching_->Note("menu loop");
                // The loop dispatches the thread's timers: the first one ends it.
                SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR timer, DWORD) CALLBACK -> void {
                    KillTimer(nullptr, timer);
                    EndMenu();
                });
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    void Note(const std::string& what) { seen_ += seen_.empty() ? what : ", " + what; }

    static MenuModeWatch* watching_;
    HHOOK hook_ = nullptr;
    std::string seen_;
};

MenuModeWatch* MenuModeWatch::watching_ = nullptr;

class SystemMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const PortLookup lookup = [] {
            return std::vector<PresentPort>{{"COM3", "USB Serial Port (FTDI)", {}}, {"LPT1", "Printer Port", {}}};
        };
        form = std::make_unique<TForm1>(GetModuleHandleW(nullptr), nullptr, lookup);
        form->Show(SW_SHOWNORMAL);
        SetForegroundWindow(form->Handle());
        Pump();
        ASSERT_EQ(GetForegroundWindow(), form->Handle());
        SetFocus(Field());
    }

    HWND Field() const { return form->Control(L"Edit1"); }

    // The keys in one go, then what they brought delivered through the
    // program's own loop.
    void Send(const std::vector<Key>& keys) const
    {
        std::vector<INPUT> inputs;
        for (const Key& key : keys) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = key.key;
            // The arrows are the extended keys, not the keypad's.
            input.ki.dwFlags = (key.up ? KEYEVENTF_KEYUP : 0) | (key.key == VK_MENU ? 0 : KEYEVENTF_EXTENDEDKEY);
            inputs.push_back(input);
        }
        ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
        Pump();
    }

    void Pump() const
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchLoopMessage(*form, message);
    }

    // The list that the form owns and shows under the field, or nullptr.
    HWND PortList() const
    {
        HWND shown = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) CALLBACK -> BOOL {
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (lstrcmpiW(name, L"ListBox") != 0 || !IsWindowVisible(window))
                    return TRUE;
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&shown));
        return shown;
    }

    int CurrentRow() const
    {
        HWND list = PortList();
        return list ? static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)) : -2;
    }

    std::string MenuMode() const
    {
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        GetGUIThreadInfo(GetCurrentThreadId(), &thread);
        return (thread.flags & (GUI_INMENUMODE | GUI_SYSTEMMENUMODE)) ? "in menu mode" : "";
    }

    std::unique_ptr<TForm1> form;
};

constexpr Key AltDown{VK_MENU, false}, AltUp{VK_MENU, true};
constexpr Key DownDown{VK_DOWN, false}, DownUp{VK_DOWN, true};

TEST_F(SystemMenuTest, AltLetGoAfterAltDownLeavesNoMenuMode)
{
    const struct {
        const char* name;
        std::vector<Key> keys;
    } orders[] = {
        {"Down let go first", {AltDown, DownDown, DownUp, AltUp}},
        {"Alt let go first", {AltDown, DownDown, AltUp, DownUp}},
        {"Alt held a moment first", {AltDown, AltDown, AltDown, DownDown, DownUp, AltUp}},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        const MenuModeWatch watch;
        ASSERT_TRUE(watch.Installed());
        // Alt+Down, and Down at once after it: the list opens, and the second
        // Down moves in it, as no menu took it.
        std::vector<Key> keys = order.keys;
        keys.insert(keys.end(), {DownDown, DownUp});
        Send(keys);
        EXPECT_EQ(watch.Seen(), "");
        EXPECT_EQ(MenuMode(), "");
        ASSERT_NE(PortList(), nullptr);
        EXPECT_EQ(CurrentRow(), 1);
        EXPECT_EQ(GetFocus(), Field());

        // Alt+Down again closes it, and Alt let go enters no menu mode either.
        keys = order.keys;
        Send(keys);
        EXPECT_EQ(watch.Seen(), "");
        EXPECT_EQ(PortList(), nullptr);
        EXPECT_EQ(GetFocus(), Field());
    }
}

TEST_F(SystemMenuTest, AltAloneStillEntersTheMenuMode)
{
    const MenuModeWatch watch;
    ASSERT_TRUE(watch.Installed());
    Send({AltDown, DownDown, AltUp, DownUp, AltDown, AltUp});
    EXPECT_EQ(watch.Seen(), "key menu, menu loop");
}

}  // namespace
}  // namespace rq::test
