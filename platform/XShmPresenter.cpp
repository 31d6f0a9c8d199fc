/*
 * Makes a System V shared-memory segment, maps it here and has the X server attach it, then wraps
 * it in an XImage whose rows become the presenter's pixels. Open returns null at each failed
 * check. Native holds the GC, image, mapping and attachment, and its destructor frees whatever was
 * made, so an early return from Open releases what came before it. Put draws the whole image into
 * the window.
 */
#include "platform/XShmPresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform {

struct CXShmPresenter::Native {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;

    // Detached and synced first, so the server has let go of the segment before the image and the
    // mapping are freed.
    ~Native() {
        if (attached) {
            XShmDetach(display, &segment);
            XSync(display, False);
        }
        if (image) {
            image->data = nullptr;  // the segment is not the image's to free
            XDestroyImage(image);
        }
        // shmaddr stays null when shmat was never reached, and is (char*)-1 when shmat failed.
        if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
        if (gc) XFreeGC(display, gc);
    }
};

namespace {
// A server that cannot reach this process's memory (another machine, another
// container) refuses the attach with an X error, told after a round trip.
bool g_attachRefused = false;
int NoteRefusal(Display*, XErrorEvent*) {
    g_attachRefused = true;
    return 0;
}
}  // namespace

std::unique_ptr<CXShmPresenter> CXShmPresenter::Open(void* displayHandle, unsigned long window, uint32_t width,
                                                     uint32_t height) {
    auto* display = static_cast<Display*>(displayHandle);
    if (!display || !window || width == 0 || height == 0 || !XShmQueryExtension(display)) return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || !attributes.visual) return nullptr;
    const Visual& visual = *attributes.visual;
    if (attributes.depth != 24 || (visual.c_class != TrueColor && visual.c_class != DirectColor) ||
        visual.red_mask != 0xFF0000 || visual.green_mask != 0xFF00 || visual.blue_mask != 0xFF)
        return nullptr;

    auto native = std::make_unique<Native>();
    native->display = display;
    native->window = window;
    native->image = XShmCreateImage(display, attributes.visual, 24, ZPixmap, nullptr, &native->segment, width, height);
    // 32 bits a pixel with the least significant byte first: each pixel is then the little-endian
    // 0x00RRGGBB word that Pixels promises.
    if (!native->image || native->image->bits_per_pixel != 32 || native->image->byte_order != LSBFirst) return nullptr;
    // Rows may be padded, so the size comes from bytes_per_line: 640 pixels at 4 bytes is 2560 a
    // row, 1228800 bytes for 480 rows.
    const size_t bytes = static_cast<size_t>(native->image->bytes_per_line) * height;
    native->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (native->segment.shmid < 0) return nullptr;
    native->segment.shmaddr = static_cast<char*>(shmat(native->segment.shmid, nullptr, 0));
    native->image->data = native->segment.shmaddr;
    native->segment.readOnly = False;
    if (native->segment.shmaddr != reinterpret_cast<char*>(-1)) {
        // The first sync lets errors from earlier requests reach the previous handler. The second
        // waits out the attach's round trip, so a refusal lands in NoteRefusal before that handler
        // is removed.
        XSync(display, False);
        g_attachRefused = false;
        int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(NoteRefusal);
        const bool asked = XShmAttach(display, &native->segment);
        XSync(display, False);
        XSetErrorHandler(previous);
        native->attached = asked && !g_attachRefused;
    }
    // Marked for removal now: the segment goes with the last detach, even
    // when this process ends without tidying up.
    shmctl(native->segment.shmid, IPC_RMID, nullptr);
    if (!native->attached) return nullptr;
    native->gc = XCreateGC(display, window, 0, nullptr);
    if (!native->gc) return nullptr;

    std::unique_ptr<CXShmPresenter> presenter(new CXShmPresenter(std::move(native)));
    presenter->m_pixels = reinterpret_cast<uint8_t*>(presenter->m_native->segment.shmaddr);
    presenter->m_width = width;
    presenter->m_height = height;
    presenter->m_rowBytes = static_cast<uint32_t>(presenter->m_native->image->bytes_per_line);
    return presenter;
}

CXShmPresenter::CXShmPresenter(std::unique_ptr<Native> native) : m_native(std::move(native)) {}

CXShmPresenter::~CXShmPresenter() = default;

bool CXShmPresenter::Put() {
    Native& n = *m_native;
    // No completion event is asked for, so the XSync is what waits until the server has read the
    // image.
    if (!XShmPutImage(n.display, n.window, n.gc, n.image, 0, 0, 0, 0, m_width, m_height, False)) return false;
    XSync(n.display, False);
    return true;
}

}  // namespace platform
