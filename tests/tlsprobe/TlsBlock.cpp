// A library with a block of dynamic TLS, loaded at run time by TlsExitProbe.
extern "C" char* TouchTlsBlock();

namespace {
thread_local char g_block[16];
}

extern "C" char* TouchTlsBlock() {
    g_block[0] = 1;
    return g_block;
}
