// A GL 3.3 core context on an SDL window.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/GlContext.h"
#include "platform/XShmPresenter.h"

namespace platform {

namespace {

// Keeps the DRI driver that the window's context loaded until the process
// ends. The driver frees none of its process-wide allocations (its code
// generator's executable heap among them), and the X display's close at the
// video system's end unloads it: whatever only its globals pointed to is then
// lost, in a module no stack can name any more.
// Every process keeps its GL driver to its end anyway; the headless context's
// display is never terminated for the same reason.
void KeepGlDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            constexpr std::string_view kDriverEnd = "_dri.so";
            if (name.size() > kDriverEnd.size() && name.substr(name.size() - kDriverEnd.size()) == kDriverEnd)
                static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            return 0;
        },
        &drivers);
    // Outside the walk: dlopen takes the loader's lock that the walk holds.
    // The handle is never closed, and RTLD_NODELETE outlasts even a close.
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

class CSdlGlContext : public CGlContext {
public:
    explicit CSdlGlContext(SDL_Window* window) : m_window(window) {}
    ~CSdlGlContext() override {
        if (m_context) SDL_GL_DeleteContext(m_context);
    }
    bool Open() {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context || !MakeCurrent()) return false;
        KeepGlDriverLoaded();
        m_onProcessor = RendererOnProcessor();
        return true;
    }
    bool MakeCurrent() override {
        if (SDL_GL_GetCurrentContext() == m_context && SDL_GL_GetCurrentWindow() == m_window) return true;
        return SDL_GL_MakeCurrent(m_window, m_context) == 0;
    }
    void SwapBuffers() override { SDL_GL_SwapWindow(m_window); }
    bool HasWindow() const override { return true; }
    void DrawableSize(uint32_t* width, uint32_t* height) const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        *width = static_cast<uint32_t>(w);
        *height = static_cast<uint32_t>(h);
    }
    void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }
    uint8_t* FramePixels(uint32_t width, uint32_t height, uint32_t* rowBytes) override {
        if (!m_onProcessor) return nullptr;
        if (!m_presenter || m_presenter->Width() != width || m_presenter->Height() != height) {
            // A size the server refused is not asked for again every frame.
            if (width == m_refusedWidth && height == m_refusedHeight) return nullptr;
            m_presenter.reset();
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (SDL_GetWindowWMInfo(m_window, &info) && info.subsystem == SDL_SYSWM_X11)
                m_presenter = CXShmPresenter::Open(info.info.x11.display, info.info.x11.window, width, height);
            if (!m_presenter) {
                m_refusedWidth = width;
                m_refusedHeight = height;
                return nullptr;
            }
        }
        *rowBytes = m_presenter->RowBytes();
        return m_presenter->Pixels();
    }
    bool RendersOnProcessor() const override { return m_onProcessor; }
    bool ShowFramePixels() override { return m_presenter && m_presenter->Put(); }
    void SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) override {
        SDL_SetWindowGammaRamp(m_window, red, green, blue);
    }

private:
    // Mesa tells whether its renderer is accelerated; any other GL is taken to be.
    static bool RendererOnProcessor() {
        using QueryInteger = int (*)(int attribute, unsigned int* value);
        constexpr int kRendererAccelerated = 0x8186;  // GLX_RENDERER_ACCELERATED_MESA
        auto query = reinterpret_cast<QueryInteger>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
        unsigned int accelerated = 1;
        return query && query(kRendererAccelerated, &accelerated) && accelerated == 0;
    }

    SDL_Window* m_window;
    SDL_GLContext m_context = nullptr;
    bool m_onProcessor = false;
    std::unique_ptr<CXShmPresenter> m_presenter;
    uint32_t m_refusedWidth = 0, m_refusedHeight = 0;
};
}  // namespace

std::unique_ptr<CGlContext> CreateWindowGlContext(void* sdlWindow) {
    if (!sdlWindow) return nullptr;
    auto context = std::make_unique<CSdlGlContext>(static_cast<SDL_Window*>(sdlWindow));
    if (!context->Open()) return nullptr;
    return context;
}

}  // namespace platform
