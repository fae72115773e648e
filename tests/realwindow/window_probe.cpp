// Asks the running Windows program what only a real window answers, by the
// messages Windows itself sends it. Used by the real-window check under wine.
//   window_probe minmax            the answer to WM_GETMINMAXINFO: four pairs
//   window_probe held-delete N     Delete held down for N key messages (the
//                                  ones after the first flagged as repeats in
//                                  bit 30, as Windows sends them), then released
//   window_probe controls CAPTION  the shown controls of the window captioned
//                                  exactly CAPTION (the installer's), one a
//                                  line: the text, a check box's with
//                                  " [checked]" or " [unchecked]", a disabled
//                                  one's with " [disabled]"
// The program's window is found by its caption, "Gryndle v0.83".

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND MainWindow() {
    return FindWindowW(nullptr, L"Gryndle v0.83");
}

// The lParam of a key message: repeat count 1, the key's scan code, bit 30
// set when the key was down before, bits 30 and 31 for a release.
LPARAM KeyBits(UINT virtualKey, bool wasDown, bool release) {
    LPARAM bits = 1 | (static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16) | (1 << 24);
    if (wasDown)
        bits |= 1L << 30;
    if (release)
        bits |= 1L << 31;
    return bits;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    if (!IsWindowVisible(control))
        return TRUE;
    wchar_t text[512] = L"";
    GetWindowTextW(control, text, 512);
    char bytes[2048] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    wchar_t kind[64] = L"";
    GetClassNameW(control, kind, 64);
    const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    const bool checkBox = lstrcmpiW(kind, L"Button") == 0 && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
    const char* state = "";
    if (checkBox)
        state = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? " [checked]" : " [unchecked]";
    std::printf("%s%s%s\n", bytes, state, IsWindowEnabled(control) ? "" : " [disabled]");
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_probe minmax | held-delete N | controls CAPTION\n");
        return 2;
    }
    if (std::strcmp(argv[1], "controls") == 0 && argc == 3) {
        wchar_t caption[256] = L"";
        MultiByteToWideChar(CP_ACP, 0, argv[2], -1, caption, 256);
        HWND window = FindWindowW(nullptr, caption);
        if (window == nullptr) {
            std::fprintf(stderr, "window_probe: no window \"%s\"\n", argv[2]);
            return 1;
        }
        EnumChildWindows(window, PrintControl, 0);
        return 0;
    }
    HWND window = MainWindow();
    if (window == nullptr) {
        std::fprintf(stderr, "window_probe: no window \"Gryndle v0.83\"\n");
        return 1;
    }
    if (std::strcmp(argv[1], "minmax") == 0) {
        MINMAXINFO info{};
        SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        std::printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", info.ptMaxSize.x, info.ptMaxSize.y,
                    info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMinTrackSize.x, info.ptMinTrackSize.y,
                    info.ptMaxTrackSize.x, info.ptMaxTrackSize.y);
        return 0;
    }
    if (std::strcmp(argv[1], "held-delete") == 0 && argc == 3) {
        const int messages = std::atoi(argv[2]);
        for (int i = 0; i < messages; ++i) {
            PostMessageW(window, WM_KEYDOWN, VK_DELETE, KeyBits(VK_DELETE, i > 0, false));
            Sleep(30);
        }
        PostMessageW(window, WM_KEYUP, VK_DELETE, KeyBits(VK_DELETE, true, true));
        return 0;
    }
    std::fprintf(stderr, "window_probe: unknown command %s\n", argv[1]);
    return 2;
}
