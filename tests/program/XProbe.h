// What the whole-program test does through the X server, kept apart from the
// test code (Xlib's macros clash with other headers): find a top-level window
// by title, read a pixel of it, and ask it to close as a window manager does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class XProbe {
public:
    XProbe();  // the display named by DISPLAY
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool Connected() const { return m_display != nullptr; }
    // The top-level window with the title (other than except), or 0.
    unsigned long FindWindow(const std::string& title, unsigned long except = 0);
    // The pixel at the window's centre as 0xRRGGBB; ~0 while it cannot be read.
    uint32_t CentrePixel(unsigned long window);
    // The pixel at x, y of the window as 0xRRGGBB; ~0 while it cannot be read.
    uint32_t Pixel(unsigned long window, int x, int y);
    // The pixels of a rectangle of the window, rows top to bottom, as 0xRRGGBB;
    // empty while it cannot be read or does not lie inside the window.
    std::vector<uint32_t> Pixels(unsigned long window, int x, int y, int width, int height);
    // True when the X pointer shows a picture: some pixel of the cursor image
    // is not clear (a hidden pointer is a clear image, 1 x 1 under SDL).
    bool PointerVisible();
    // The whole X screen, rows top to bottom, as 0xRRGGBB, and its size;
    // empty when it cannot be read.
    std::vector<uint32_t> ScreenPixels(int* width, int* height);
    // The process that owns the window by its _NET_WM_PID (SDL sets it), or 0.
    int WindowPid(unsigned long window);
    // The size of the X screen, and of a window; false when unknown.
    bool ScreenSize(int* width, int* height);
    bool WindowSize(unsigned long window, int* width, int* height);
    // Every top-level window, one a line: id, title, map state and place;
    // what a failed wait prints, so that a window that went away or never
    // showed can be told from one that shows something else.
    std::string DescribeWindows();
    // The close request (WM_DELETE_WINDOW) a window manager sends for the close button.
    void SendCloseRequest(unsigned long window);
    // Turns the server's access control on (no new client is let in: the test
    // server lists no host and asks for no key) or off; connections made
    // already stay. A server that is starting over refuses new clients so too.
    bool SetAccessControl(bool on);

private:
    void* m_display = nullptr;
};
