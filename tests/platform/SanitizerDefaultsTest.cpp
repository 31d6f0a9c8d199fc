// The sanitized programs' leak check at exit stands a dynamic TLS block where
// the toolchain's runtime misread one (platform/SanitizerDefaults.cpp).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

TEST(SanitizerDefaults, TheLeakCheckAtExitStandsATlsBlockAtAPageStart) {
    // The probe gets the library path as its argument and runs with leak detection on;
    // abort_on_error=0 lets a sanitizer report end the run as an exit status rather than an abort,
    // and 2>&1 puts that report into the text read below.
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 ") + TLS_EXIT_PROBE + " " +
                                TLS_BLOCK_LIBRARY + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    const int status = pclose(out);
    // The run is skipped only when the probe printed an offset other than 16: then the heap did
    // not lay the block out as the test needs, and the test proves nothing.
    if (text.find("block at page offset") != std::string::npos &&
        text.find("block at page offset 16\n") == std::string::npos)
        GTEST_SKIP() << "this heap did not put the block where the check misread it: " << text;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_EQ(text.find("Tracer caught"), std::string::npos) << text;
}
