#include "win32/application.h"

#include <cstdlib>

#include "win32/form1.h"

namespace rq {

std::wstring ApplicationTitleFor(std::wstring_view programFile)
{
    const std::size_t folderEnd = programFile.find_last_of(L"\\/");
    std::wstring name(folderEnd == std::wstring_view::npos ? programFile : programFile.substr(folderEnd + 1));
    name = name.substr(0, name.find(L'.'));
    if (name.empty())
        return name;
    // The first character whole, even when it takes two UTF-16 units.
    const std::size_t first = IS_HIGH_SURROGATE(name[0]) && name.size() > 1 ? 2 : 1;
    CharLowerBuffW(name.data() + first, static_cast<DWORD>(name.size() - first));
    return name;
}

std::wstring ApplicationTitle()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return ApplicationTitleFor(path);
        }
        path.resize(path.size() * 2);
    }
}

std::string ErrorBoxText(const std::string& message)
{
    std::string text = message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

namespace {

std::wstring FromCodePage(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

}  // namespace

void ShowException(const std::string& message)
{
    HWND owner = GetActiveWindow();
    HWND focus = GetFocus();
    MessageBoxW(owner, FromCodePage(ErrorBoxText(message)).c_str(), ApplicationTitle().c_str(),
                MB_ICONERROR | MB_OK | (owner ? MB_APPLMODAL : MB_TASKMODAL));
    if (focus && IsWindow(focus))
        SetFocus(focus);
}

void DispatchLoopMessage(TForm1& form, const MSG& message)
{
    if (form.TranslateKey(message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int RunMessageLoop(TForm1& form)
{
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchLoopMessage(form, message);
    return static_cast<int>(message.wParam);
}

int RunApplication(HINSTANCE instance, int showCommand)
{
    try {
        TForm1 form(instance);
        form.Show(showCommand);
        return RunMessageLoop(form);
    } catch (const std::exception& error) {
        ShowException(error.what());
        return EXIT_FAILURE;
    }
}

}  // namespace rq
