// The program itself, started as a user starts it, seen from outside: its
// window, its error box for a name it cannot write to, its resources; and
// the end of its message loop.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "form_design.h"
#include "icon_picture.h"
#include "targets.h"
#include "tool_commands.h"
#include "win32/application.h"
#include "win32_window.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

const wchar_t programFile[] = L"" RQ_PROGRAM_FILE;

std::vector<HWND> ThreadWindows(DWORD thread, const wchar_t* className)
{
    struct Search {
        const wchar_t* className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            wchar_t name[32] = {};
            GetClassNameW(window, name, 32);
            if (std::wstring(name) == s->className)
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The program in a process of its own, started in folder with no standard
// handles at all, as a windowed program is started from the desktop, and
// shown as showCommand asks.
class Program {
public:
    explicit Program(const std::string& folder, WORD showCommand = SW_SHOWNORMAL)
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
        startup.wShowWindow = showCommand;
        std::wstring commandLine = L"\"" + std::wstring(programFile) + L"\"";
        const std::wstring workingFolder(folder.begin(), folder.end());
        if (!CreateProcessW(programFile, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                            workingFolder.c_str(), &startup, &process_))
            throw std::runtime_error("cannot start the program: error " + std::to_string(GetLastError()));
        // Idle: its window is made and its message loop waits for input.
        WaitForInputIdle(process_.hProcess, INFINITE);
        const std::vector<HWND> windows = ThreadWindows(process_.dwThreadId, L"TForm1");
        window_ = windows.size() == 1 ? windows[0] : nullptr;
    }

    ~Program()
    {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    HWND Window() const { return window_; }
    HWND Control(const wchar_t* className, const wchar_t* text) const
    {
        return FindWindowExW(window_, nullptr, className, text);
    }
    // The button of that designer name, found by its designed text.
    HWND Button(const std::string& name) const
    {
        return Control(L"Button", Wide(DesignOf(name).text).c_str());
    }

    // Lets the program's thread take messages until done() holds: each look
    // follows a message sent to it, which it takes whenever it waits for
    // input, in its own loop or in a box's. False when it never holds.
    template <typename Condition>
    bool WaitFor(Condition done) const
    {
        for (int look = 0; look < 100000; ++look) {
            SendMessageW(window_, WM_NULL, 0, 0);
            if (done())
                return true;
        }
        return false;
    }

    HWND OpenBox() const
    {
        const std::vector<HWND> boxes = ThreadWindows(process_.dwThreadId, L"#32770");
        return boxes.empty() ? nullptr : boxes[0];
    }

    HWND Focus() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(process_.dwThreadId, &info);
        return info.hwndFocus;
    }

    // Closes the window as the user does (or another of its windows: the
    // task bar's); the program's exit status.
    DWORD Close(HWND window = nullptr)
    {
        PostMessageW(window ? window : window_, WM_CLOSE, 0, 0);
        WaitForSingleObject(process_.hProcess, INFINITE);
        DWORD status = 0xFFFFFFFF;
        GetExitCodeProcess(process_.hProcess, &status);
        return status;
    }

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

TEST(Program, StartsShowingItsWindowWithTheFocusOnTheReceiptButton)
{
    TempDir dir;
    Program program(dir.Path());
    HWND window = program.Window();
    ASSERT_NE(window, nullptr) << "one window of class TForm1";
    EXPECT_EQ(Utf8(WindowText(window)), designedWindow.caption);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetForegroundWindow(), window);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, designedWindow.left);
    EXPECT_EQ(outer.top, designedWindow.top);
    EXPECT_EQ(Utf8(WindowText(program.Control(L"Edit", nullptr))), DesignOf("Edit1").text);
    HWND receipt = program.Button("Button1");
    EXPECT_TRUE(program.WaitFor([&] { return program.Focus() == receipt; }));
    EXPECT_EQ(program.Close(), 0u);
}

// The task bar button is the application window's: the form is owned by it
// and has no button of its own.
TEST(Program, TaskBarButtonShowsTheApplicationTitleAndTakesTheFormAlong)
{
    TempDir dir;
    Program program(dir.Path());
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    HWND application = GetWindow(window, GW_OWNER);
    ASSERT_NE(application, nullptr) << "the form has no owner";
    EXPECT_EQ(WindowText(application), L"rq4700-teste");
    EXPECT_TRUE(IsWindowVisible(application));
    EXPECT_EQ(GetWindow(application, GW_OWNER), nullptr);
    EXPECT_FALSE(GetWindowLongPtrW(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    RECT size{};
    GetWindowRect(application, &size);
    EXPECT_EQ(size.right - size.left, 0) << "never seen itself";
    EXPECT_EQ(size.bottom - size.top, 0);

    // The form's minimise box takes both to the task bar; the button brings
    // both back, with the focus where it was.
    HWND receipt = program.Button("Button1");
    ASSERT_TRUE(program.WaitFor([&] { return program.Focus() == receipt; }));
    SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(program.WaitFor([&] { return IsIconic(application) && !IsWindowVisible(window); }));
    SendMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(program.WaitFor([&] { return !IsIconic(application) && IsWindowVisible(window); }));
    EXPECT_TRUE(program.WaitFor([&] { return program.Focus() == receipt; }));

    // Closing the button closes the form, and the program ends.
    EXPECT_EQ(program.Close(application), 0u);
}

TEST(Program, StartsMinimisedOrMaximisedWhenAsked)
{
    TempDir dir;
    {
        Program program(dir.Path(), SW_SHOWMINNOACTIVE);
        HWND window = program.Window();
        ASSERT_NE(window, nullptr);
        HWND application = GetWindow(window, GW_OWNER);
        EXPECT_TRUE(IsIconic(application));
        EXPECT_FALSE(IsWindowVisible(window));
        SendMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_TRUE(program.WaitFor([&] { return IsWindowVisible(window); }));
        HWND receipt = program.Button("Button1");
        EXPECT_TRUE(program.WaitFor([&] { return program.Focus() == receipt; }));
        EXPECT_EQ(program.Close(), 0u);
    }
    {
        Program program(dir.Path(), SW_SHOWMAXIMIZED);
        ASSERT_NE(program.Window(), nullptr);
        EXPECT_TRUE(IsZoomed(program.Window()));
        EXPECT_EQ(program.Close(), 0u);
    }
}

// With no standard output, the empty name has nothing to write to. The box
// is the program's own: its title is the program file's name.
TEST(Program, EmptyFieldShowsTheErrorBoxAndTheWindowGoesOn)
{
    TempDir dir;
    Program program(dir.Path());
    ASSERT_NE(program.Window(), nullptr);
    HWND field = program.Control(L"Edit", nullptr);
    HWND cut = program.Button(ToolCommandNamed("Cut").button);
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    PostMessageW(cut, BM_CLICK, 0, 0);
    HWND box = nullptr;
    ASSERT_TRUE(program.WaitFor([&] { return (box = program.OpenBox()) != nullptr; })) << "no error box";
    EXPECT_EQ(DescribeBox(box), "I/O error 105.|rq4700-teste|an icon|OK|modal|"
                                "Nome vazio: a saída padrão do programa.\n"
                                "O programa não tem saída padrão: digite o nome da porta.");

    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(program.WaitFor([&] { return !IsWindow(box); }));
    EXPECT_TRUE(program.WaitFor([&] { return program.Focus() == cut; }));
    EXPECT_TRUE(IsWindowEnabled(program.Window()));

    const std::string feedPath = dir / "feed.bin";
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(feedPath.c_str()));
    const ToolCommand& feed = ToolCommandNamed("Feed");
    SendMessageW(program.Button(feed.button), BM_CLICK, 0, 0);
    EXPECT_EQ(Hex(ReadFile(feedPath)), feed.Hex());
    EXPECT_EQ(program.Close(), 0u);
}

using ShutDownTest = WindowTest;

TEST_F(ShutDownTest, ClosingTheWindowEndsTheLoopWithoutAQuestion)
{
    TForm1& form = *window.Native().form;
    HWND handle = form.Handle();
    PostMessageW(handle, WM_CLOSE, 0, 0);
    EXPECT_EQ(RunMessageLoop(form), 0);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(OpenBox(), nullptr);
}

// The program's file with its resources at hand, as data: nothing runs.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryExW(programFile, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
    }
    void TearDown() override { FreeLibrary(module); }

    std::string Resource(const wchar_t* name, const wchar_t* type) const
    {
        HRSRC found = FindResourceW(module, name, type);
        if (!found)
            return {};
        const void* data = LockResource(LoadResource(module, found));
        return std::string(static_cast<const char*>(data), SizeofResource(module, found));
    }

    HMODULE module = nullptr;
};

TEST_F(ProgramResources, IconIsOneImageOf32By32In16ColoursMadeFromTheLinuxPicture)
{
    const std::string group = Resource(L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_EQ(group.size(), 20u) << "the header and one image";
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(group[i]); };
    EXPECT_EQ(byte(4), 1) << "one image";
    EXPECT_EQ(byte(6), 32) << "width";
    EXPECT_EQ(byte(7), 32) << "height";
    EXPECT_EQ(byte(8), 16) << "colours";
    EXPECT_EQ(byte(12), 4) << "bits a pixel";

    const int id = LookupIconIdFromDirectoryEx(reinterpret_cast<BYTE*>(const_cast<char*>(group.data())), TRUE, 32,
                                               32, LR_DEFAULTCOLOR);
    std::string image = Resource(MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
    ASSERT_FALSE(image.empty());
    HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(image.data()), static_cast<DWORD>(image.size()),
                                          TRUE, 0x00030000, 32, 32, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(IconPicture(icon), XpmPicture());
    DestroyIcon(icon);
}

std::wstring VersionText(const std::vector<char>& block, const std::wstring& name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\041604B0\\" + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0)
        return L"(none)";
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(ProgramVersion, NamesTheProductAndTheProjectsVersion)
{
    DWORD ignored = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(programFile, &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(programFile, 0, static_cast<DWORD>(block.size()), block.data()));

    const std::string projectVersion = RQ_PROJECT_VERSION;
    const std::wstring version(projectVersion.begin(), projectVersion.end());
    EXPECT_EQ(VersionText(block, L"ProductName"), L"Teste RQ-4700");
    EXPECT_EQ(VersionText(block, L"FileDescription"), L"Teste de comunica\u00E7\u00E3o da impressora RQ-4700");
    EXPECT_EQ(VersionText(block, L"ProductVersion"), version);
    EXPECT_EQ(VersionText(block, L"FileVersion"), version);
    EXPECT_EQ(VersionText(block, L"OriginalFilename"), L"rq4700-teste.exe");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, RQ_PROJECT_VERSION);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 0);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(ProgramResources, ManifestAsksForTheCurrentControlsAndPerMonitorScaling)
{
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    for (const char* wanted : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                               ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>",
                               "level=\"asInvoker\""})
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted << " in\n" << manifest;
}

// The program's own processor, as it is built, and the systems it is made
// for, Windows 7 to 11.
TEST_F(ProgramResources, ManifestNamesTheProgramsProcessorAndWindows7To11)
{
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
#ifdef _WIN64
    const char processor[] = "version=\"" RQ_PROJECT_VERSION ".0\" processorArchitecture=\"amd64\"/>";
#else
    const char processor[] = "version=\"" RQ_PROJECT_VERSION ".0\" processorArchitecture=\"x86\"/>";
#endif
    for (const char* wanted : {processor, "<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">",
                               "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",    // 10 and 11
                               "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",    // 8.1
                               "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",    // 8
                               "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>"})  // 7
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted << " in\n" << manifest;
}

// This test program carries the same manifest: the system took it.
TEST(ProgramManifest, IsInForceInAProgramThatCarriesIt)
{
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
    // Version 6 comes from the side-by-side store, not the system folder.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), path, MAX_PATH);
    std::wstring loaded = path;
    CharLowerBuffW(loaded.data(), static_cast<DWORD>(loaded.size()));
#ifdef _WIN64
    const wchar_t store[] = L"\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6.0.";
#else
    const wchar_t store[] = L"\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0.";
#endif
    EXPECT_NE(loaded.find(store), std::wstring::npos) << Utf8(path);
}

// One file to copy: everything it imports is part of the system.
TEST(ProgramFile, ImportsNothingButTheSystemsOwnLibraries)
{
    HMODULE image = LoadLibraryExW(programFile, nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(image, nullptr) << "error " << GetLastError();
    const auto* base = reinterpret_cast<const unsigned char*>(image);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::set<std::string> libraries;
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry)
        libraries.insert(reinterpret_cast<const char*>(base + entry->Name));
    FreeLibrary(image);

    EXPECT_FALSE(libraries.empty());
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    for (const std::string& library : libraries) {
        EXPECT_NE(GetFileAttributesA((std::string(system) + "\\" + library).c_str()), INVALID_FILE_ATTRIBUTES)
            << library << " is not in " << system;
        EXPECT_NE(library.compare(0, 3, "lib"), 0) << library << " comes with the compiler, not the system";
    }
}

}  // namespace
}  // namespace rq::test
