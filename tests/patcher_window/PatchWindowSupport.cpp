/*
 * Helpers for tests that drive a real FLTK window on an X display. They pump FLTK's event loop,
 * read the window's pixels as packed 0xRRGGBB values and compare colours per channel. They also
 * send clicks, keys, focus and close messages, and check that a label draws its text without
 * FLTK's "@" symbol handling. The input helpers run xdotool as a child while the event loop keeps
 * running, then settle briefly so FLTK handles the events the tool caused before the test looks at
 * the window.
 */
#include "tests/patcher_window/PatchWindowSupport.h"

#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/File.h"
#include "tests/patcher/PatchTestSupport.h"

// Keeps FLTK handling events and timers for ms milliseconds, waiting at most 10 ms per round,
// rather than sleeping.
void Settle(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) Fl::wait(0.01);
}

uint32_t Screenshot::At(int x, int y) const {
    // Outside the shot it returns 0xFFFFFFFF, a value no packed 24-bit pixel can take, so a
    // comparison with a real colour fails.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
    // Rows are width*3 bytes long: with width 691, (2,1) starts at (691+2)*3 = 2079.
    size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint32_t>(rgb[at]) << 16 | static_cast<uint32_t>(rgb[at + 1]) << 8 | rgb[at + 2];
}

Screenshot TakeScreenshot(Fl_Window& window) {
    // Pending drawing is sent and XSync waits for the server, so the pixels read include the last
    // paint.
    Fl::flush();
    XSync(fl_display, False);
    Screenshot shot;
    window.make_current();
    // With a null buffer, fl_read_image allocates one, which is freed with delete[] below. On
    // failure the shot is left empty at 0x0.
    uchar* pixels = fl_read_image(nullptr, 0, 0, window.w(), window.h());
    if (!pixels) return shot;
    shot.width = window.w();
    shot.height = window.h();
    shot.rgb.assign(pixels, pixels + static_cast<size_t>(shot.width) * shot.height * 3);
    delete[] pixels;
    return shot;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    // Checks the blue, green and red bytes in turn. For example, 0x209030 against 0x259030 differs
    // by 5 in red only, which passes a tolerance of 8.
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

bool XdoTool(const std::vector<std::string>& args) {
    // Requests this process has made reach the server before the tool acts on the window.
    XSync(fl_display, False);
    int pid = StartChild("/usr/bin/xdotool", args, platform::WorkingFolder(), "/dev/null");
    if (pid <= 0) return false;
    int status = 0;
    // Polls waitpid with WNOHANG while pumping, so the window keeps handling the tool's events.
    // After 10 s the tool is killed and reaped.
    bool ended = PumpUntil(10000, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return false;
    }
    // Let FLTK take the events the tool caused.
    Settle(100);
    // Only a normal exit with status 0 counts as success.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ClickAt(Fl_Window& window, int x, int y, int count) {
    std::string id = std::to_string(fl_xid(&window));
    // With count 2 this gives "... click --repeat 2 --delay 60 1": the button number comes last
    // after any repeat options.
    std::vector<std::string> args{"mousemove",       "--window", id,    std::to_string(x),
                                  std::to_string(y), "sleep",    "0.1", "click"};
    if (count > 1) {
        args.push_back("--repeat");
        args.push_back(std::to_string(count));
        args.push_back("--delay");
        args.push_back("60");
    }
    args.push_back("1");
    return XdoTool(args);
}

// Returns 0 while the window is not shown.
unsigned long WindowId(Fl_Window& window) { return window.shown() ? fl_xid(&window) : 0; }

void FocusWindow(Fl_Window& window) {
    XSetInputFocus(fl_display, fl_xid(&window), RevertToParent, CurrentTime);
    XSync(fl_display, False);
    Settle(100);
}

void SendDeleteWindow(Fl_Window& window) {
    // Builds the WM_DELETE_WINDOW client message a window manager sends for its close button, so
    // the window's close handling runs without a window manager.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = fl_xid(&window);
    ev.xclient.message_type = XInternAtom(fl_display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(fl_display, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(fl_display, fl_xid(&window), False, NoEventMask, &ev);
    XFlush(fl_display);
    Settle(100);
}

namespace {

// Draws text in black on a white offscreen and returns its RGB bytes. symbols is passed on to
// fl_draw as its symbol flag, and the result is empty if reading fails.
std::vector<uint8_t> DrawText(const char* text, Fl_Font font, Fl_Fontsize size, Fl_Align align, int symbols) {
    // Wide enough that no text of these tests wraps.
    const int w = 1400, h = 80;
    Fl_Offscreen offscreen = fl_create_offscreen(w, h);
    fl_begin_offscreen(offscreen);
    fl_color(FL_WHITE);
    fl_rectf(0, 0, w, h);
    fl_font(font, size);
    fl_color(FL_BLACK);
    fl_draw(text, 4, 4, w - 8, h - 8, align, nullptr, symbols);
    uchar* pixels = fl_read_image(nullptr, 0, 0, w, h);
    fl_end_offscreen();
    fl_delete_offscreen(offscreen);
    std::vector<uint8_t> out;
    if (pixels) out.assign(pixels, pixels + static_cast<size_t>(w) * h * 3);
    delete[] pixels;
    return out;
}

}  // namespace

bool LabelShowsText(const Fl_Widget& widget, const std::string& utf8, std::string* why) {
    // Wrap and clip are dropped, so both drawings run on one unclipped line.
    const Fl_Align align = widget.align() & ~(FL_ALIGN_WRAP | FL_ALIGN_CLIP);
    // Draws the label with symbol handling, as the widget would, and the expected text without it.
    // Equal pixels mean no "@" was taken as a symbol.
    std::vector<uint8_t> shown =
        DrawText(widget.label() ? widget.label() : "", widget.labelfont(), widget.labelsize(), align, 1);
    std::vector<uint8_t> plain = DrawText(utf8.c_str(), widget.labelfont(), widget.labelsize(), align, 0);
    // An all-white or empty drawing is refused, so an empty label and an empty expected text
    // cannot pass as equal.
    if (plain.empty() || std::all_of(plain.begin(), plain.end(), [](uint8_t b) { return b == 0xFF; })) {
        if (why) *why = "the text drew nothing";
        return false;
    }
    if (shown != plain) {
        if (why) *why = std::string("the label \"") + (widget.label() ? widget.label() : "") + "\" draws otherwise";
        return false;
    }
    return true;
}
