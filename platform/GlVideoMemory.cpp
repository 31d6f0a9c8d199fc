/*
 * Finds out how much video memory the adapter has by three separate routes: GL extensions on the
 * current context, Mesa's GLX renderer query on the X display, and a look for GPU device nodes.
 * X11 and GLX entry points are resolved at run time with dlopen and dlsym, so neither is a link
 * dependency. Each query answers 0 when its route is not available, leaving the choice between
 * them to the caller.
 */
#include "platform/GlVideoMemory.h"

#include <GL/gl.h>
#include <dirent.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform {

namespace {

constexpr GLenum kNvxDedicatedVidmemKb = 0x9047;  // GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX
constexpr GLenum kAtiTextureFreeMemory = 0x87FC;  // GL_TEXTURE_FREE_MEMORY_ATI
constexpr int kMesaRendererVideoMemory = 0x8187;  // GLX_RENDERER_VIDEO_MEMORY_MESA, in MB

bool HasExtension(const char* name) {
    using GetStringi = const GLubyte* (*)(GLenum, GLuint);
    // Found through the default symbol scope rather than called directly; a core context lists
    // extensions one index at a time, so this needs a current context and scans linearly on each
    // call.
    auto getStringi = reinterpret_cast<GetStringi>(dlsym(RTLD_DEFAULT, "glGetStringi"));
    if (!getStringi) return false;
    GLint count = 0;
    glGetIntegerv(0x821D /* GL_NUM_EXTENSIONS */, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, name) == 0) return true;
    }
    return false;
}

// Opened once and kept: unloading a GL vendor library leaves its memory behind.
void* Symbol(const char* library, const char* name) {
    // Opening the same library again returns the handle already loaded, since dlopen counts
    // references.
    void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace

uint32_t CurrentGlVideoMemoryKb() {
    // ATI's query writes four integers, hence the four-element array; only the first is used. A
    // driver that lists the extension but rejects the query, or answers 0, falls through to the
    // next route.
    GLint values[4] = {};
    if (HasExtension("GL_NVX_gpu_memory_info")) {
        glGetIntegerv(kNvxDedicatedVidmemKb, values);
        if (glGetError() == GL_NO_ERROR && values[0] > 0) return static_cast<uint32_t>(values[0]);
    }
    if (HasExtension("GL_ATI_meminfo")) {
        glGetIntegerv(kAtiTextureFreeMemory, values);
        if (glGetError() == GL_NO_ERROR && values[0] > 0) return static_cast<uint32_t>(values[0]);
    }
    return 0;
}

uint32_t MesaRendererVideoMemoryKb() {
    const char* display = std::getenv("DISPLAY");
    // Without a display name no connection is attempted.
    if (!display || !*display) return 0;
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using DefaultScreen = int (*)(void*);
    using QueryRenderer = int (*)(void*, int, int, int, unsigned int*);
    using GetProc = void* (*)(const unsigned char*);
    auto open = reinterpret_cast<OpenDisplay>(Symbol("libX11.so.6", "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(Symbol("libX11.so.6", "XCloseDisplay"));
    auto screenOf = reinterpret_cast<DefaultScreen>(Symbol("libX11.so.6", "XDefaultScreen"));
    // Tries the GLX library first, then falls back to the older combined GL library.
    auto getProc = reinterpret_cast<GetProc>(Symbol("libGLX.so.0", "glXGetProcAddressARB"));
    if (!getProc) getProc = reinterpret_cast<GetProc>(Symbol("libGL.so.1", "glXGetProcAddressARB"));
    auto query = getProc ? reinterpret_cast<QueryRenderer>(
                               getProc(reinterpret_cast<const unsigned char*>("glXQueryRendererIntegerMESA")))
                         : nullptr;
    if (!open || !close || !screenOf || !query) return 0;
    void* dpy = open(display);
    if (!dpy) return 0;
    unsigned int megabytes = 0;
    // Asks renderer 0 of the display's default screen; a zero return means the query did not
    // answer.
    const bool told = query(dpy, screenOf(dpy), 0, kMesaRendererVideoMemory, &megabytes) != 0;
    close(dpy);
    if (!told || megabytes == 0) return 0;
    // Above 0x3FFFFF MB the product would pass 32 bits (4194304 * 1024 = 2^32 wraps to 0), so it
    // is clamped to the largest value.
    return megabytes > 0x3FFFFFu ? 0xFFFFFFFFu : megabytes * 1024u;
}

bool GpuDevicePresent(const std::string& devFolder) {
    // True when any entry name in folder starts with one of the prefixes; an unreadable folder
    // counts as none.
    auto anyEntry = [](const std::string& folder, std::initializer_list<const char*> prefixes) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return false;
        bool found = false;
        while (const dirent* entry = ::readdir(dir)) {
            for (const char* prefix : prefixes)
                if (std::strncmp(entry->d_name, prefix, std::strlen(prefix)) == 0) found = true;
            if (found) break;
        }
        ::closedir(dir);
        return found;
    };
    // Matches entries such as dri/card0 or dri/renderD128, or nvidia0 directly under devFolder.
    return anyEntry(devFolder + "/dri", {"card", "renderD"}) || anyEntry(devFolder, {"nvidia0"});
}

}  // namespace platform
