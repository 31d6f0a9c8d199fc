// Ends with this thread's dynamic TLS block of a library 16 bytes into a page,
// where the sanitizer's leak check at exit misread such blocks (see
// platform/SanitizerDefaults.cpp). Prints the block's offset in its page;
// exits 0 when the check at exit passes.
//   tls_exit_probe <the TLS block library>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
// Kept reachable, so that the leak check finds nothing to report.
void* g_kept[8192];
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<char* (*)()>(dlsym(library, "TouchTlsBlock"));
    if (!touch) return 2;
    // The block is taken from the heap at its first use, beside the last chunk
    // of its size: chunks until the next one of them begins 16 bytes into a page.
    for (void*& chunk : g_kept) {
        chunk = std::malloc(16);
        if ((reinterpret_cast<uintptr_t>(chunk) + 32) % 4096 == 16) break;
    }
    const uintptr_t block = reinterpret_cast<uintptr_t>(touch());
    std::printf("block at page offset %u\n", static_cast<unsigned>(block % 4096));
    return 0;
}
