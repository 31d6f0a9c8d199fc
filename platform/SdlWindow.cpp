// The SDL2 window. SDL's window and key events become the window messages the
// framework routes; the input system watches the same events for the keyboard
// and mouse state, so polling here feeds both.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/ArrivalWatch.h"
#include "platform/EndReason.h"
#include "platform/StopSignals.h"
#include "platform/WakeEvent.h"
#include "platform/Window.h"

namespace platform {
namespace {

uintptr_t VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<uintptr_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uintptr_t>('0' + (key - SDLK_0));
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_PRINTSCREEN:
            return VK_SNAPSHOT;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        default:
            return 0;
    }
}

// A window manager announces itself on the root window; without one nobody
// carries out a full-screen request.
bool HasWindowManager(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int r = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                     &count, &after, &data);
    const bool found = r == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

// SDL takes the desktop's size for a full-screen window, but on X without a
// window manager the window itself keeps its old size: the picture would be
// drawn for the desktop and cut off. The window is placed over the desktop here.
void CoverDesktop(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    if (!display || HasWindowManager(display)) return;
    int w = 0, h = 0;
    GetScreenSize(&w, &h);
    XMoveResizeWindow(display, info.info.x11.window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XRaiseWindow(display, info.info.x11.window);
    XFlush(display);
}

class SdlWindow : public CWindow {
public:
    SdlWindow(SDL_Window* window, bool windowed) : m_window(window), m_fullscreen(!windowed) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        // Without the wake event watched a stop signal could not end a wait
        // at rest; the window then waits in slices as without X.
        const bool wakeWatched = m_arrivals.WatchWake(LoopWake());
        if (wakeWatched && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
            m_arrivals.WatchAlways(ConnectionNumber(info.info.x11.display)))
            m_display = info.info.x11.display;
    }
    ~SdlWindow() override {
        if (!m_cursors.empty()) SDL_SetCursor(SDL_GetDefaultCursor());
        for (SDL_Cursor* cursor : m_cursors) SDL_FreeCursor(cursor);
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    uint32_t Id() const override { return SDL_GetWindowID(m_window); }
    void SetTitle(const std::string& title) override { SDL_SetWindowTitle(m_window, title.c_str()); }
    bool SetFullscreen(bool fullscreen) override {
        // The desktop's own mode: the device scales the fixed back buffer to it.
        if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
        if (fullscreen) CoverDesktop(m_window);
        m_fullscreen = fullscreen;
        return true;
    }
    bool IsFullscreen() const override { return m_fullscreen; }
    bool IsMinimised() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0; }
    bool HasFocus() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }
    WindowRect GetWindowRect() const override {
        int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowPosition(m_window, &x, &y);
        SDL_GetWindowSize(m_window, &w, &h);
        SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right);
        return {x - left, y - top, x + w + right, y + h + bottom};
    }
    void GetClientSize(int* width, int* height) const override {
        if (IsMinimised()) {
            *width = *height = 0;
            return;
        }
        SDL_GetWindowSize(m_window, width, height);
    }
    void SetPlacement(int x, int y, int width, int height) override {
        SDL_SetWindowSize(m_window, width, height);
        SDL_SetWindowPosition(m_window, x, y);
        SDL_ShowWindow(m_window);
    }
    uintptr_t CreateCursor(const uint32_t* argb, int width, int height, int hotX, int hotY) override {
        if (!argb || width <= 0 || height <= 0 || hotX < 0 || hotY < 0 || hotX >= width || hotY >= height) return 0;
        // SDL copies the pixels into the cursor; the surface only lends them.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                                  width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return 0;
        SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
        SDL_FreeSurface(surface);
        if (!cursor) return 0;
        m_cursors.push_back(cursor);
        return reinterpret_cast<uintptr_t>(cursor);
    }
    void ClipCursor(bool clip) override { SDL_SetWindowGrab(m_window, clip ? SDL_TRUE : SDL_FALSE); }
    void* NativeHandle() const override { return m_window; }

protected:
    void PumpEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Translate(e);
    }
    bool WaitEvents(uint32_t timeoutMs, SocketHandle wakeSocket) override {
        // SDL's wait knows only its own events, so the X connection, the
        // socket and the loop's wake event are waited on together here. An X
        // event already read off the connection (into Xlib's queue, or SDL's)
        // is not on it any more and ends the wait at once.
        if (m_display) {
            const bool queued = XPending(m_display) != 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            const bool arrived = !queued && m_arrivals.Wait(wakeSocket, timeoutMs);
            PumpEvents();
            return arrived;
        }
        // Without an X connection of its own (SDL's dummy and offscreen
        // drivers) SDL's queue cannot be watched: the socket and the wake
        // event are waited on in short slices, SDL's events looked at between them.
        const uint32_t start = SDL_GetTicks();
        for (;;) {
            const uint32_t spent = SDL_GetTicks() - start;
            const bool arrived = m_arrivals.Wait(wakeSocket, spent < timeoutMs ? std::min(timeoutMs - spent, kSliceMs) : 0);
            PumpEvents();
            if (arrived || m_arrivals.Woken() || PendingMessages() > 0 || SDL_GetTicks() - start >= timeoutMs)
                return arrived;
        }
    }
    void ApplyCursorShown(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }
    void ApplyCursor(uintptr_t cursor) override {
        SDL_SetCursor(cursor ? reinterpret_cast<SDL_Cursor*>(cursor) : SDL_GetDefaultCursor());
    }

private:
    void Translate(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                PostMessage(WM_CLOSE);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                const bool down = e.type == SDL_KEYDOWN;
                const uint32_t message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
                PostMessage(message, VirtualKey(e.key.keysym.sym), e.key.repeat ? 0x40000000 : 0);
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.windowID != SDL_GetWindowID(m_window)) break;
                TranslateWindowEvent(e.window);
                break;
            default:
                break;
        }
    }
    void TranslateWindowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_CLOSE:
                PostMessage(WM_CLOSE);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                PostMessage(WM_SETFOCUS);
                PostMessage(WM_ACTIVATEAPP, 1);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                PostMessage(WM_KILLFOCUS);
                PostMessage(WM_ACTIVATEAPP, 0);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                PostMessage(WM_SIZE, SIZE_MINIMIZED);
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                PostMessage(WM_SIZE, SIZE_MAXIMIZED, SizeParam());
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                PostMessage(WM_SIZE, SIZE_RESTORED, SizeParam());
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
                PostMessage(WM_PAINT);
                break;
            case SDL_WINDOWEVENT_MOVED:
                PostMessage(WM_MOVE, 0, (static_cast<intptr_t>(w.data2) << 16) | (w.data1 & 0xFFFF));
                break;
            default:
                break;
        }
    }
    intptr_t SizeParam() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        return (static_cast<intptr_t>(h) << 16) | w;
    }

    // The longest SDL wait between two looks at a wake socket without an X connection.
    static constexpr uint32_t kSliceMs = 10;

    SDL_Window* m_window;
    Display* m_display = nullptr;
    CArrivalWatch m_arrivals;
    bool m_fullscreen;
    std::vector<SDL_Cursor*> m_cursors;
};

}  // namespace

void GetScreenSize(int* width, int* height) {
    *width = 1024;
    *height = 768;
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

namespace {

// How long a start waits for an X display that refuses it. A server that
// starts over when its last client leaves refuses new clients meanwhile (a
// second or two on a busy machine), as does one at its client limit.
constexpr auto kDisplayWait = std::chrono::seconds(10);

// The X display went away (the server ended, the connection broke): there
// is no going back into the library, so the program ends here, through its
// own way out.
int DisplayLost(Display*) { EndAbruptly("the connection to the X display was lost", 1); }

// Starts SDL's video. Left to choose, SDL takes the first driver that starts:
// when the X display refuses the connection for a moment it quietly takes the
// offscreen driver, and the start fails as if there were no display. The X
// driver is asked for by name instead, and a refusal waited out.
bool StartVideo(std::string* error) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const char* x = SDL_getenv("DISPLAY");
    if ((asked && *asked) || !x || !*x) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        if (error) *error = SDL_GetError();
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    const auto end = std::chrono::steady_clock::now() + kDisplayWait;
    bool told = false;
    for (auto pause = std::chrono::milliseconds(20);; pause = std::min(pause * 2, std::chrono::milliseconds(500))) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            // Xlib's own answer to a lost display ends the process inside
            // the library, with a line of its own; the program's way out
            // tells the player why.
            XSetIOErrorHandler(&DisplayLost);
            return true;
        }
        if (std::chrono::steady_clock::now() >= end || StopRequested()) break;
        if (!told) {
            std::fprintf(stderr, "QOR: the X display \"%s\" refuses the connection; trying again.\n", x);
            told = true;
        }
        std::this_thread::sleep_for(pause);
    }
    if (error) *error = std::string("no display (the X display \"") + x + "\" cannot be opened)";
    return false;
}

}  // namespace

std::unique_ptr<CWindow> CreateSdlWindow(const std::string& title, int width, int height, bool windowed, bool openGl,
                                         std::string* error) {
    if (!StartVideo(error)) return nullptr;
    // With no display SDL falls back to drivers that show nothing; a player
    // would be left with an invisible game that cannot be closed. Those
    // drivers serve only when asked for by name (tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
         SDL_strcmp(driver, "evdev") == 0)) {
        if (error) *error = std::string("no display (video driver \"") + driver + "\")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // A click on a window in the background brings it to the front and is a
    // click as well. Without this SDL drops a press read within a few
    // milliseconds of the focus coming: a client held up a moment (a loaded
    // machine) reads both together and would lose the player's click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    int screenW = 0, screenH = 0;
    GetScreenSize(&screenW, &screenH);
    // Windowed: centred on the screen; full screen covers the desktop.
    const int x = windowed ? (screenW - width) / 2 : 0;
    const int y = windowed ? (screenH - height) / 2 : 0;
    uint32_t flags = SDL_WINDOW_SHOWN;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (openGl) flags |= SDL_WINDOW_OPENGL;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!window) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (!windowed) CoverDesktop(window);
    return std::make_unique<SdlWindow>(window, windowed);
}

}  // namespace platform
