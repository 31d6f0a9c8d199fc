/*
 * Opens one X connection at construction and answers questions about the X server over it: which
 * top-level windows exist and what they are called, what pixels a window or the whole screen
 * shows, which process owns a window, and whether the pointer has a picture. It can also send a
 * window the close request and switch the server's access control. The connection is kept as a
 * void pointer and cast back by D, so callers of the header never see Xlib. The error handler set
 * at construction turns a failed request into a plain failure result. Unreadable pixels come back
 * as ~0u or an empty vector.
 */
#include "tests/program/XProbe.h"

#include <sstream>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace {
// Casts the stored connection back to the Xlib type each method needs.
Display* D(void* p) { return static_cast<Display*>(p); }
// Windows come and go while the client starts: a request about one that is
// gone fails, and the probe just tries again (Xlib's own handler would end
// the test program).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The pixels of a rectangle of a drawable, rows top to bottom, as 0xRRGGBB; empty when unreadable.
std::vector<uint32_t> ImagePixels(Display* display, Window drawable, int x, int y, int width, int height) {
    // XGetImage returns null when the rectangle cannot be read, which the caller sees as an empty
    // vector.
    XImage* image = XGetImage(display, drawable, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> pixels;
    // The product is taken in size_t so a large rectangle cannot overflow int; 1920 x 1080
    // reserves 2073600 entries.
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Row-major order: the pixel at column c of row r lands at index r * width + c.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
    // Frees the image and its pixel data once every value has been copied out.
    XDestroyImage(image);
    return pixels;
}
}  // namespace

// The error handler is process-wide and is installed even when XOpenDisplay fails; Connected()
// reports that case.
XProbe::XProbe() : m_display(XOpenDisplay(nullptr)) { XSetErrorHandler(&IgnoreXError); }

XProbe::~XProbe() {
    if (m_display) XCloseDisplay(D(m_display));
}

// Looks only at the root window's direct children and stops at the first one whose title matches.
unsigned long XProbe::FindWindow(const std::string& title, unsigned long except) {
    Display* display = D(m_display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    // A failed tree query gives 0, the same answer as no match.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        // XFetchName can succeed and still leave the name null, so both are checked before the
        // comparison.
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name && children[i] != except) found = children[i];
            XFree(name);
        } else {
            // A title set only as UTF-8 (SDL's message box) is not in the plain name.
            XTextProperty text{};
            // The property's bytes are compared using nitems as their length, so the match does
            // not rely on a terminating zero.
            if (XGetTextProperty(display, children[i], &text, XInternAtom(display, "_NET_WM_NAME", False)) &&
                text.value) {
                if (title == std::string(reinterpret_cast<const char*>(text.value), text.nitems)) found = children[i];
                XFree(text.value);
            }
        }
    }
    // The child list from XQueryTree is freed with XFree whether or not a window was found.
    if (children) XFree(children);
    return found;
}

std::string XProbe::DescribeWindows() {
    if (!m_display) return "no X display\n";
    Display* display = D(m_display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return "no window list\n";
    std::ostringstream out;
    out << count << " top-level windows:\n";
    for (unsigned int i = 0; i < count; ++i) {
        char* name = nullptr;
        // A window without a plain name is listed with an empty title.
        std::string title = XFetchName(display, children[i], &name) && name ? name : "";
        if (name) XFree(name);
        XWindowAttributes a;
        // The id is printed in hex, then the stream goes back to decimal for the sizes and offsets
        // that follow.
        out << "  0x" << std::hex << children[i] << std::dec << " \"" << title << "\" ";
        // A window listed by the tree but destroyed before this call fails here and is reported as
        // gone.
        if (!XGetWindowAttributes(display, children[i], &a)) {
            out << "gone\n";
            continue;
        }
        out << (a.map_state == IsViewable ? "viewable" : a.map_state == IsUnviewable ? "unviewable" : "unmapped")
            << " " << a.width << "x" << a.height << "+" << a.x << "+" << a.y << "\n";
    }
    if (children) XFree(children);
    return out.str();
}

// The centre is half the width and height, rounded down: a 640 x 480 window is read at 320, 240.
uint32_t XProbe::CentrePixel(unsigned long window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(D(m_display), window, &attributes)) return ~0u;
    return Pixel(window, attributes.width / 2, attributes.height / 2);
}

// ~0u has bits set above the low 24, so it can never equal a masked pixel and always marks
// failure.
uint32_t XProbe::Pixel(unsigned long window, int x, int y) {
    Display* display = D(m_display);
    XWindowAttributes attributes;
    // Unless the window is viewable, no image is requested and ~0u is returned.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return ~0u;
    // Coordinates must lie in 0..width-1 and 0..height-1 of the window's current size.
    if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) return ~0u;
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0u;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

std::vector<uint32_t> XProbe::Pixels(unsigned long window, int x, int y, int width, int height) {
    Display* display = D(m_display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return {};
    // The whole rectangle must fit: in a 100-wide window, x 90 with width 10 passes, while width
    // 11 is refused.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > attributes.width ||
        y + height > attributes.height)
        return {};
    return ImagePixels(display, window, x, y, width, height);
}

std::vector<uint32_t> XProbe::ScreenPixels(int* width, int* height) {
    *width = *height = 0;
    if (!m_display) return {};
    Display* display = D(m_display);
    const int w = DisplayWidth(display, DefaultScreen(display));
    const int h = DisplayHeight(display, DefaultScreen(display));
    // Reads the root window across the default screen's full size.
    std::vector<uint32_t> pixels = ImagePixels(display, DefaultRootWindow(display), 0, 0, w, h);
    if (pixels.empty()) return {};
    *width = w;
    *height = h;
    return pixels;
}

int XProbe::WindowPid(unsigned long window) {
    if (!m_display) return 0;
    Display* display = D(m_display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int pid = 0;
    // Asks for one 32-bit CARDINAL; any other type, format or count leaves pid at 0.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1 && data)
        pid = static_cast<int>(*reinterpret_cast<unsigned long*>(data));
    // Data that Xlib returned is freed even when it failed the checks.
    if (data) XFree(data);
    return pid;
}

bool XProbe::ScreenSize(int* width, int* height) {
    if (!m_display) return false;
    Display* display = D(m_display);
    *width = DisplayWidth(display, DefaultScreen(display));
    *height = DisplayHeight(display, DefaultScreen(display));
    return true;
}

// Unlike Pixel, this does not require the window to be viewable.
bool XProbe::WindowSize(unsigned long window, int* width, int* height) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(D(m_display), window, &attributes)) return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

bool XProbe::PointerVisible() {
    XFixesCursorImage* image = XFixesGetCursorImage(D(m_display));
    if (!image) return false;
    bool visible = false;
    // Each pixel's top byte is its alpha; the loop stops at the first non-zero alpha.
    const unsigned long count = static_cast<unsigned long>(image->width) * image->height;
    // Each pixel is an ARGB value in an unsigned long.
    for (unsigned long i = 0; i < count && !visible; ++i) visible = (image->pixels[i] >> 24 & 0xFF) != 0;
    XFree(image);
    return visible;
}

void XProbe::SendCloseRequest(unsigned long window) {
    Display* display = D(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // The ICCCM form of the request: data.l[0] names the protocol and data.l[1] carries the
    // timestamp.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Flushed so the request leaves at once rather than waiting for a later request to send it.
    XFlush(display);
}

bool XProbe::SetAccessControl(bool on) {
    Display* display = D(m_display);
    if (!display) return false;
    if (on)
        XEnableAccessControl(display);
    else
        XDisableAccessControl(display);
    // XSync waits until the server has handled the change, so connections attempted afterwards
    // meet the new setting.
    XSync(display, False);
    return true;
}
