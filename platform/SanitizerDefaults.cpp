// The address sanitizer's defaults for every sanitized program of the project
// (the link pulls this file in by its marker below, since the runtime's own
// weak definition would satisfy a link asking for the defaults' name; the
// environment's ASAN_OPTIONS still come after them).
//
// The leak check at exit scans each thread's dynamic TLS blocks. The runtime
// of the toolchain we build with (GCC 12's) takes a block that begins 16 bytes
// into a page for one of an old C library's, whose size and start sat in the
// 16 bytes before it, and reads them from there: from the heap's own chunk
// head, which makes no range. The check's tracer then faults ("Tracer caught
// signal 11", "LeakSanitizer has encountered a fatal error") and the program
// fails though it leaked nothing. Whether a block lands there is up to the
// heap's layout, so a whole-program test of the client (whose GL driver keeps
// such blocks) failed now and then on a loaded machine; tests/tlsprobe/ makes
// that layout on purpose. Without the runtime's interception of
// the TLS look-ups the check still runs: a thread's static TLS is scanned as
// before, and only the dynamic blocks are left out.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const int qor_sanitizer_defaults = 1;
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
