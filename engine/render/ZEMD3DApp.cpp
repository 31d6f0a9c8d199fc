// The application framework and its main loop.
#include "engine/render/ZEMD3DApp.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "platform/Clock.h"
#include "platform/EndReason.h"
#include "platform/GfxDevice.h"
#include "platform/GfxFormatInfo.h"
#include "platform/GfxSystem.h"
#include "platform/MessageSink.h"
#include "platform/StopSignals.h"

using namespace platform;

namespace {

// File name and version that the error reports below carry: kSourceFile goes with the line number
// of each failed call, and kRequestedVersion fills the message when no device system could be
// made.
constexpr const char* kSourceFile = "ZEMD3DApp";
constexpr uint32_t kRequestedVersion = 32;
// The resource kind of a plain surface, which depth buffers are.
constexpr uint32_t kSurfaceResource = 1;

// Both parameter sets start at 1024 by 768 with a D24S8 automatic depth-stencil buffer, discard
// swapping and immediate presentation; the windowed set keeps FMT_UNKNOWN as its back-buffer
// format, and only the full-screen set asks for a lockable back buffer.
void SetParams(GfxPresentParameters& p, uint32_t format, bool windowed) {
    p.backBufferWidth = 1024;
    p.backBufferHeight = 768;
    p.backBufferFormat = format;
    p.swapEffect = SWAPEFFECT_DISCARD;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = FMT_D24S8;
    p.presentationInterval = PRESENT_INTERVAL_IMMEDIATE;
    p.windowed = windowed ? 1 : 0;
    p.flags = windowed ? 0 : PRESENTFLAG_LOCKABLE_BACKBUFFER;
}

}  // namespace

// Both sets are filled once here; later code only points m_params at one of them, while
// SelectDisplayMode, CreateDevice and UpdateBackBufferSize change fields in place.
CZEMD3DApp::CZEMD3DApp() {
    SetParams(m_windowedParams, FMT_UNKNOWN, true);
    SetParams(m_fullscreenParams, FMT_X8R8G8B8, false);
}

// Cleanup guards itself with m_cleanedUp, so if Cleanup already ran, this call does nothing.
CZEMD3DApp::~CZEMD3DApp() { Cleanup(); }

void CZEMD3DApp::Sleep(uint32_t ms) { SleepMs(ms); }

// Without a window there is nothing to wait on, and the call returns at once.
void CZEMD3DApp::WaitForInput(uint32_t ms) {
    if (m_window) m_window->WaitForMessage(ms, WakeSocket());
}

void CZEMD3DApp::SetDeviceError(int line, int32_t result) {
    ErrorReport().SetDxError(ERR_DEVICE_CALL, kSourceFile, line, result);
}

// Steps run in a fixed order, each needing the ones before it: one-time data, device system,
// window, back-buffer size, PostWindowInit, adapter and caps, display mode, pacer rate, shader
// check, device, scene. Any failing step returns 0 and leaves what was already made for Cleanup.
int CZEMD3DApp::CreateApp(CWindow* window) {
    // A stop signal during the start-up ends it between its steps (the data,
    // the window, the device, the scene each take a while on a loaded
    // machine); the caller tells that end from a failed start by the flag.
    if (!OneTimeInit() || platform::StopRequested()) return 0;
    // SelectDisplayMode and DepthFormatWorks read m_params, so the set is chosen before either
    // runs.
    m_params = m_windowed ? &m_windowedParams : &m_fullscreenParams;
    if (!EnsureSystem()) return 0;
    m_window = window;
    // With no window given, the window maker builds one at the windowed back-buffer size and this
    // object owns it; when no maker is set, or the maker returns null, start-up fails with a
    // CreateWindow error carrying the maker's reason or "no window".
    if (!m_window) {
        ModifyWindowClass();
        std::string reason;
        if (m_windowMaker)
            m_ownedWindow = m_windowMaker(m_windowTitle, static_cast<int>(m_windowedParams.backBufferWidth),
                                          static_cast<int>(m_windowedParams.backBufferHeight), m_windowed, &reason);
        if (!m_ownedWindow) {
            ErrorReport().SetError(ERR_DEVICE_CALL, "File : %s\nLine : %d\n%s : %s", kSourceFile, __LINE__,
                                   "CreateWindow", reason.empty() ? "no window" : reason.c_str());
            return 0;
        }
        m_window = m_ownedWindow.get();
    }
    m_windowRect = m_window->GetWindowRect();
    m_window->GetClientSize(&m_clientWidth, &m_clientHeight);
    if (platform::StopRequested() || !UpdateBackBufferSize() || !PostWindowInit()) return 0;

    // Adapter 0 and the hardware device type are used throughout; a failure of either query is
    // reported with its result code.
    GfxResult r = m_system->GetAdapterIdentifier(0, 0, &m_adapter);
    if (r == GFX_OK) r = m_system->GetDeviceCaps(0, DEVTYPE_HAL, &m_caps);
    if (r != GFX_OK) {
        SetDeviceError(__LINE__, r);
        return 0;
    }
    if (!SelectDisplayMode()) return 0;
    GfxDisplayMode desktop;
    // The pacer follows the desktop refresh rate; if that query fails, the pacer's rate is left as
    // it was.
    if (m_system->GetAdapterDisplayMode(0, &desktop) == GFX_OK) m_pacer.SetRate(desktop.refreshRate);
    // A test aid: QOR_TEST_FRAME_RATE holds the loop at that many frames a
    // second instead, so that a test can play clients at different rates.
    if (const char* rate = std::getenv("QOR_TEST_FRAME_RATE"); rate && std::atoi(rate) > 0)
        m_pacer.SetRate(static_cast<uint32_t>(std::atoi(rate)));
    // Shaders count as usable only when both the vertex and the pixel shader versions in the caps
    // reach the two values compared here.
    m_shadersUsable = m_caps.vertexShaderVersion >= 0xFFFE0200u && m_caps.pixelShaderVersion >= 0xFFFF0101u;
    if (platform::StopRequested() || !CreateDevice() || platform::StopRequested() || !InitScene()) return 0;
    // RenderStep calls FrameMove only while this flag is set, and it is set only after every
    // start-up step succeeded.
    m_frameUpdateEnabled = true;
    return 1;
}

// The system is made lazily and only once; a missing maker and a maker that returns null end in
// the same error.
int CZEMD3DApp::EnsureSystem() {
    if (!m_system && m_systemMaker) m_system = m_systemMaker();
    if (!m_system) {
        ErrorReport().SetError(ERR_DEVICE_CALL, GetMessageText(MSG_ERROR_DX_CREATE_D3D), kRequestedVersion);
        return 0;
    }
    return 1;
}

// Two checks in turn on adapter 0: the depth format must work as a depth-stencil surface with the
// current back-buffer format, then must match that format used as both display and render-target
// format. The first failing result is returned.
GfxResult CZEMD3DApp::DepthFormatWorks(uint32_t depthFormat) {
    const uint32_t format = m_params->backBufferFormat;
    GfxResult r =
        m_system->CheckDeviceFormat(0, DEVTYPE_HAL, format, USAGE_DEPTHSTENCIL, kSurfaceResource, depthFormat);
    if (r == GFX_OK) r = m_system->CheckDepthStencilMatch(0, DEVTYPE_HAL, format, format, depthFormat);
    return r;
}

// Windowed mode always passes. Full screen needs an adapter mode with exactly the back-buffer
// width, height and format; then the device type check; then a depth format, trying D24S8, D24X8
// and D16 in that order.
int CZEMD3DApp::SelectDisplayMode() {
    if (m_windowed) return 1;
    GfxPresentParameters& p = *m_params;
    const uint32_t count = m_system->GetAdapterModeCount(0, p.backBufferFormat);
    bool found = false;
    for (uint32_t i = 0; i < count && !found; ++i) {
        GfxDisplayMode mode;
        if (m_system->EnumAdapterModes(0, p.backBufferFormat, i, &mode) != GFX_OK) continue;
        if (mode.width == p.backBufferWidth && mode.height == p.backBufferHeight && mode.format == p.backBufferFormat) {
            // With immediate presentation the refresh rate is set to 0; otherwise the matching
            // mode's rate is asked for.
            p.fullScreenRefreshRateInHz = p.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : mode.refreshRate;
            found = true;
        }
    }
    if (!found) {
        SetDeviceError(__LINE__, GFXERR_NOTAVAILABLE);
        return 0;
    }
    GfxResult r = m_system->CheckDeviceType(0, DEVTYPE_HAL, p.backBufferFormat, p.backBufferFormat, false);
    if (r != GFX_OK) {
        SetDeviceError(__LINE__, r);
        return 0;
    }
    if (DepthFormatWorks(FMT_D24S8) == GFX_OK) {
        // m_depthFormatAccepted records only whether D24S8 passed; after a fallback it stays false
        // even when D24X8 or D16 works.
        m_depthFormatAccepted = true;
        return 1;
    }
    m_depthFormatAccepted = false;
    // Each fallback is written into both parameter sets before it is checked, so the last one
    // tried (D16) stays in them even when every check fails, and that failure is the one reported.
    for (uint32_t depth : {uint32_t(FMT_D24X8), uint32_t(FMT_D16)}) {
        m_windowedParams.autoDepthStencilFormat = depth;
        m_fullscreenParams.autoDepthStencilFormat = depth;
        r = DepthFormatWorks(depth);
        if (r == GFX_OK) return 1;
    }
    SetDeviceError(__LINE__, r);
    return 0;
}

int CZEMD3DApp::CreateDevice() {
    m_params = m_windowed ? &m_windowedParams : &m_fullscreenParams;
    // A zero-sized back buffer makes no device and still returns 1; ResetDevice and RenderStep
    // check for a missing device.
    if (m_params->backBufferWidth == 0 || m_params->backBufferHeight == 0) return 1;
    const uint32_t flags =
        m_behaviourFlags | ((m_caps.devCaps & DEVCAPS_HWTRANSFORMANDLIGHT) ? CREATE_HARDWARE_VERTEXPROCESSING
                                                                           : CREATE_SOFTWARE_VERTEXPROCESSING);
    GfxResult r = m_system->CreateDevice(0, DEVTYPE_HAL, WindowHandle(), flags, m_params, &m_device);
    if (r != GFX_OK) {
        // Each retry keeps its change in the chosen parameter set: first a 16-bit depth buffer,
        // then no automatic depth buffer at all.
        m_params->autoDepthStencilFormat = FMT_D16;
        r = m_system->CreateDevice(0, DEVTYPE_HAL, WindowHandle(), flags, m_params, &m_device);
    }
    if (r != GFX_OK) {
        m_params->enableAutoDepthStencil = 0;
        r = m_system->CreateDevice(0, DEVTYPE_HAL, WindowHandle(), flags, m_params, &m_device);
    }
    // A call that reports success but gives no device is reported as not available.
    if (r != GFX_OK || !m_device) {
        SetDeviceError(__LINE__, r != GFX_OK ? r : GFXERR_NOTAVAILABLE);
        return 0;
    }
    // The render-state cache gets the new device before the application's device objects are made;
    // ResetDevice then runs the invalidate, reset and restore steps on the fresh device.
    SetDevice(m_device.get());
    if (!InitDeviceObjects()) return 0;
    return ResetDevice();
}

void CZEMD3DApp::ReleaseDevice() {
    SetDevice(nullptr);
    m_device.reset();
}

// Only in windowed mode and outside a switch is the client area read back into the windowed set;
// m_switching keeps a window that is changing mode from overwriting that size. The full-screen set
// keeps its fixed size. Example: an 800 by 600 client area gives an 800 by 600 back buffer; a 0 by
// 600 one fails with the resize error.
int CZEMD3DApp::UpdateBackBufferSize() {
    if (!m_window) return 1;
    if (m_windowed && !m_switching) {
        m_windowRect = m_window->GetWindowRect();
        m_window->GetClientSize(&m_clientWidth, &m_clientHeight);
        if (m_clientWidth < 1 || m_clientHeight < 1) {
            ErrorReport().SetError(ERR_WINDOW_SIZE, GetMessageText(MSG_ERROR_RESIZE_WINDOW), m_clientWidth,
                                   m_clientHeight);
            return 0;
        }
        m_windowedParams.backBufferWidth = static_cast<uint32_t>(m_clientWidth);
        m_windowedParams.backBufferHeight = static_cast<uint32_t>(m_clientHeight);
    }
    const GfxPresentParameters& p = m_windowed ? m_windowedParams : m_fullscreenParams;
    m_backBufferWidth = p.backBufferWidth;
    m_backBufferHeight = p.backBufferHeight;
    return 1;
}

// The frame is kept only when no redraw is forced and the stored digest equals this one; otherwise
// this digest becomes the stored one. Example: digests 7 then 7 with nothing forced: the first
// call stores 7 and returns false; the second returns true and sets m_keepFrame, so RenderStep
// skips Present.
bool CZEMD3DApp::KeepLastFrame(uint64_t digest) {
    m_frameDigested = true;
    if (!m_redrawForced && m_haveDigest && digest == m_lastDigest) return m_keepFrame = true;
    m_lastDigest = digest;
    m_haveDigest = true;
    return false;
}

// Forces the next frame to be presented and leaves the app inactive until the end; on any failure
// m_active stays false.
int CZEMD3DApp::ResetDevice() {
    if (!m_device) return 1;
    m_redrawForced = true;
    m_active = false;
    if (!UpdateBackBufferSize() || !InvalidateDeviceObjects()) return 0;
    const GfxResult r = m_device->Reset(m_params);
    if (r == GFX_OK) {
        if (!RestoreDeviceObjects()) return 0;
    } else {
        // A device that cannot be reset is made anew once; a new device that
        // cannot be reset either ends the attempt instead of trying forever.
        if (m_recreating) {
            SetDeviceError(__LINE__, r);
            return 0;
        }
        // The failed device's objects are deleted before the device goes. CreateDevice then runs
        // InitDeviceObjects and its own ResetDevice, and m_recreating makes a failure there return
        // 0 instead of recreating again.
        DeleteDeviceObjects();
        ReleaseDevice();
        m_recreating = true;
        const int made = CreateDevice();
        m_recreating = false;
        if (!made) return 0;
    }
    m_active = true;
    // Colour bits are recomputed from the back-buffer format after every successful reset or
    // recreation.
    m_colorBits = FormatColorBits(m_params->backBufferFormat);
    return 1;
}

// Ignored with result 1 while a switch is already running or the device is lost. If the new mode
// has no display mode, both the mode and m_params are flipped back and 0 is returned. After a
// successful reset into windowed mode, the window returns to its saved position at the back-buffer
// size.
int CZEMD3DApp::ToggleFullscreen() {
    if (m_switching || m_deviceLost) return 1;
    m_active = false;
    m_switching = true;
    m_windowed = !m_windowed;
    m_params = m_windowed ? &m_windowedParams : &m_fullscreenParams;
    if (!SelectDisplayMode()) {
        m_windowed = !m_windowed;
        m_params = m_windowed ? &m_windowedParams : &m_fullscreenParams;
        m_switching = false;
        m_active = true;
        return 0;
    }
    if (m_window) m_window->SetFullscreen(!m_windowed);
    const int ok = ResetDevice();
    if (ok && m_windowed && m_window)
        m_window->SetPlacement(m_windowRect.left, m_windowRect.top, static_cast<int>(m_backBufferWidth),
                               static_cast<int>(m_backBufferHeight));
    m_active = true;
    m_switching = false;
    return ok;
}

// Messages always take precedence: RenderStep runs only when the queue is empty. A quit message
// already waiting ends the loop before any frame.
int CZEMD3DApp::RunMessageLoop() {
    if (!m_window) return 0;
    WindowMessage msg;
    if (m_window->PeekMessage(&msg, false) && msg.message == WM_QUIT) return 1;
    int result = 1;
    for (;;) {
        // A stop signal ends the loop as a quit message would.
        if (StopRequested()) break;
        if (m_window->PeekMessage(&msg, true)) {
            if (msg.message == WM_QUIT) break;
            // The window may have been uncovered, resized or refocused.
            m_redrawForced = true;
            // Every message forces a redraw; system key presses are dropped while
            // swallowSystemKeys is set.
            if (!(msg.message == WM_SYSKEYDOWN && swallowSystemKeys)) MsgProc(msg);
        } else if (!RenderStep()) {
            result = 0;
            break;
        }
        // An inactive or minimised app sleeps 1 ms on every turn so the loop does not spin.
        if (!m_active || m_minimised) Sleep(1);
    }
    return result;
}

// While the device is lost, each step tests it: still lost sleeps 100 ms and deactivates; ready
// for reset reapplies the window mode and resets, and a failed reset ends the loop. The lost flag
// clears only once the app is active.
int CZEMD3DApp::RenderStep() {
    if (m_deviceLost && m_device) {
        const GfxResult r = m_device->TestCooperativeLevel();
        if (r == GFXERR_DEVICELOST) {
            Sleep(100);
            m_active = false;
        } else if (r == GFXERR_DEVICENOTRESET) {
            if (m_window) m_window->SetFullscreen(!m_windowed);
            if (!ResetDevice()) return 0;
            m_active = true;
        }
        if (m_active) m_deviceLost = false;
    }
    // FrameMove runs on every step, even when nothing is drawn.
    if (m_frameUpdateEnabled) FrameMove();
    // A minimised window shows nothing, so nothing is drawn for it.
    if (m_device && m_active && !m_deviceLost && !m_minimised) {
        // Both flags are cleared so that only a KeepLastFrame call during this Render can set
        // them.
        m_keepFrame = m_frameDigested = false;
        Render();
        if (!m_keepFrame) {
            // A lost device at Present is left for the next step's test. The count still rises,
            // and a redraw stays forced only when the device was lost.
            if (m_active && m_device && m_device->Present() == GFXERR_DEVICELOST) m_deviceLost = true;
            ++m_presents;
            m_redrawForced = m_deviceLost;
            // A frame drawn without a digest leaves nothing to compare the next one with.
            if (!m_frameDigested) m_haveDigest = false;
        }
        // Paced by the wall clock: the game clock is the frames' own (tests step it).
        const auto wall = std::chrono::steady_clock::now().time_since_epoch();
        // Milliseconds of the steady clock, cut to 32 bits for the pacer, which returns how long
        // to wait before the next frame.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall).count();
        const uint32_t wait = m_pacer.FrameEnded(static_cast<uint32_t>(ms));
        // A screen at rest sleeps until input or its next change instead of
        // waking at the display's pace to find nothing to draw.
        if (m_keepFrame && m_window)
            if (const uint32_t idle = IdleWaitMs(); idle > wait) {
                // The longer idle wait replaces the pacer's wait, so the step returns without
                // sleeping again.
                WaitForInput(idle);
                return 1;
            }
        if (wait) Sleep(wait);
        return 1;
    }
    // Nothing was drawn (no device, inactive, lost or minimised): a 1 ms sleep keeps the loop from
    // spinning.
    Sleep(1);
    return 1;
}

// Skips the queue but forces a redraw, as a queued message would.
intptr_t CZEMD3DApp::SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    m_redrawForced = true;
    return MsgProc({message, wParam, lParam});
}

intptr_t CZEMD3DApp::HandleWindowMessage(const WindowMessage& m) {
    // The cursor is clipped again at every message while the window has focus and clipping is on.
    if (m_window && m_windowFocus && m_cursorClip) m_window->ClipCursor(true);
    switch (m.message) {
        case WM_DESTROY:
            return 0;
        case WM_MOVE:
        case WM_SETFOCUS:
            m_windowFocus = true;
            break;
        case WM_KILLFOCUS:
            m_windowFocus = false;
            if (m_window) m_window->ClipCursor(false);
            break;
        case WM_SIZE:
            // A minimise sets m_minimised; only a restore or maximise clears it and draws a step
            // at once, showing the error report when that step fails.
            if (m.wParam == SIZE_MINIMIZED) m_minimised = true;
            m_windowFocus = true;
            if (!UpdateBackBufferSize()) return 0;
            if (m.wParam == SIZE_RESTORED || m.wParam == SIZE_MAXIMIZED) {
                m_minimised = false;
                if (!RenderStep()) {
                    ShowError();
                    return 0;
                }
            }
            break;
        case WM_CLOSE:
            // An ignored close is answered 1 and changes nothing; otherwise the end reason is
            // noted and the posted quit ends RunMessageLoop.
            if (m_closeIgnored) return 1;
            NoteEndReason("the window was closed");
            if (m_window) m_window->PostQuitMessage(0);
            return 0;
        case WM_ACTIVATEAPP:
            // Deactivation in full screen marks the device lost, so the next RenderStep tests it
            // before drawing.
            if (m.wParam == 0 && !m_windowed) m_deviceLost = true;
            break;
        case WM_NCHITTEST:
            if (!m_windowed) return 1;
            break;
        case WM_COMMAND:
            // The command identifier is the low 16 bits of wParam.
            if ((m.wParam & 0xFFFF) == kToggleFullscreenCommand) {
                if (!ToggleFullscreen()) return 0;
                m_windowFocus = true;
            }
            break;
        case WM_SYSCOMMAND:
            if (!m_windowed && (m.wParam == SC_SCREENSAVE || m.wParam == SC_MONITORPOWER)) return 1;
            break;
        case WM_POWERBROADCAST:
            if (m.wParam == 0 || m.wParam == 7) return 1;
            break;
        default:
            break;
    }
    return 0;
}

void CZEMD3DApp::ShowError() { ShowMessage(m_windowTitle, ErrorReport().Text()); }

// Entry i is (i / 256) raised to 1 / gamma, scaled to 0..255, truncated and moved into the high
// byte, the same for all three channels. Example: gamma 2, i 64: 0.25 to the power 0.5 is 0.5,
// times 255 is 127.5, truncated to 127, entry 32512.
void CZEMD3DApp::ApplyGammaRamp(float gamma) {
    if (!m_device || gamma <= 0.0f) return;
    GfxGammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        const double v = std::pow(i / 256.0, 1.0 / gamma) * 255.0;
        const uint16_t entry = static_cast<uint16_t>(static_cast<int>(v) * 256);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
    }
    m_device->SetGammaRamp(0, 1, ramp);
}

// Teardown order: the application's device objects, the device, the system, the application's
// final step, then the window; m_cleanedUp makes any later call do nothing.
void CZEMD3DApp::Cleanup() {
    if (m_cleanedUp) return;
    m_cleanedUp = true;
    DeleteDeviceObjects();
    ReleaseDevice();
    m_system.reset();
    FinalCleanup();
    m_window = nullptr;
    m_ownedWindow.reset();
}
