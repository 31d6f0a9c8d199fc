// Shows a frame held in memory in an X window, through an image the X server
// reads from shared memory. A GL renderer that draws on the processor shows
// its frames the same way, after one more full-screen draw that copies the
// back buffer into the window's buffer; a frame read straight into this
// image costs a copy of rows instead.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

class CXShmPresenter {
public:
    // Null unless the X server shares memory with this process and the
    // window is a 24-bit true- or direct-colour window (a direct-colour
    // window's pixels go through its colour map, the gamma ramp) of 32-bit
    // 0x00RRGGBB pixels.
    // display is the X connection (a Display*) the window lives on.
    static std::unique_ptr<CXShmPresenter> Open(void* display, unsigned long window, uint32_t width, uint32_t height);
    ~CXShmPresenter();
    CXShmPresenter(const CXShmPresenter&) = delete;
    CXShmPresenter& operator=(const CXShmPresenter&) = delete;

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    // Rows of little-endian 0xAARRGGBB words (alpha ignored), top row first.
    uint8_t* Pixels() const { return m_pixels; }
    uint32_t RowBytes() const { return m_rowBytes; }
    // Puts the whole image into the window's top left and waits until the
    // server has read it, so that the next frame may be written at once.
    bool Put();

private:
    struct Native;
    explicit CXShmPresenter(std::unique_ptr<Native> native);

    std::unique_ptr<Native> m_native;
    uint8_t* m_pixels = nullptr;
    uint32_t m_width = 0, m_height = 0, m_rowBytes = 0;
};

}  // namespace platform
