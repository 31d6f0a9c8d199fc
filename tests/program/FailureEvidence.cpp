#include "tests/program/FailureEvidence.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program/ProgramRun.h"
#include "tests/program/XProbe.h"

namespace {

// A name no other run's files take: the stage, the client and the time.
std::string EvidenceName(const std::string& stage, int pid) {
    std::string name = stage;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return name + "-" + std::to_string(pid) + "-" +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// A binary PPM: the plainest picture format every viewer reads.
bool WritePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (uint32_t p : pixels) {
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
        out.write(rgb, 3);
    }
    return static_cast<bool>(out);
}

// The client's main thread by the names of its calls, innermost first, from
// gdb's backtraces: in the failure message itself, it tells a client waiting
// for input from one stuck in a call, even where the evidence folder is gone
// with the run (a clean clone's CI).
std::string MainThreadCalls(const std::string& backtraces) {
    std::ifstream in(backtraces);
    std::string line, calls;
    bool mainThread = false;
    while (std::getline(in, line)) {
        if (line.rfind("Thread ", 0) == 0) {
            mainThread = line.rfind("Thread 1 ", 0) == 0;
            continue;
        }
        if (!mainThread || line.empty() || line[0] != '#') continue;
        // "#1  0x... in name (arguments) at file" or "#0  name (arguments) ...".
        size_t start = line.find_first_not_of(' ', line.find(' '));
        if (start == std::string::npos) continue;
        if (line.compare(start, 2, "0x") == 0) {
            start = line.find(" in ", start);
            if (start == std::string::npos) continue;
            start += 4;
        }
        const size_t end = line.find(" (", start);
        calls += (calls.empty() ? "" : " < ") + line.substr(start, end == std::string::npos ? end : end - start);
    }
    return calls;
}

}  // namespace

std::string KeepFailureEvidence(XProbe& x, unsigned long window, const std::string& stage) {
    const std::string folder = PROGRAM_EVIDENCE_FOLDER;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const int pid = x.WindowPid(window);
    const std::string base = folder + "/" + EvidenceName(stage, pid);
    std::string told = "kept for a look:";

    int width = 0, height = 0;
    const std::vector<uint32_t> screen = x.ScreenPixels(&width, &height);
    const std::string picture = base + "-screen.ppm";
    if (!screen.empty() && WritePpm(picture, screen, width, height))
        told += " the X screen in " + picture + ";";
    else
        told += " no picture of the X screen;";

    if (pid <= 0) return told + " no client pid on the window, so no backtraces";
    const std::string threads = base + "-threads.txt";
    const pid_t gdb = StartProgram({"/usr/bin/gdb",
                                    {"-batch", "-nx", "-p", std::to_string(pid), "-ex", "thread apply all bt"},
                                    folder,
                                    {},
                                    threads});
    const int status = gdb > 0 ? WaitForProgram(gdb, std::chrono::minutes(2)) : -1;
    if (status != 0) return told + " gdb on client " + std::to_string(pid) + " ended " + std::to_string(status) +
                            ", what it wrote in " + threads;
    return told + " every thread's backtrace of client " + std::to_string(pid) + " in " + threads +
           "\nits main thread: " + MainThreadCalls(threads);
}
