// Start-up as a player sees it: `QOR.run go` in the sample game folder under
// its own Xvfb, window and GL creation included. Figures: the time from the
// start of the program to its first presented frame (target under 1 s on a
// quiet machine), its resident memory 5 s after start (target at most
// 256 MB) and its CPU on the idle first screen (target under a quarter of a
// core). The first frame is seen from outside, as the player sees it: the
// moment the middle of the client's window (on a black X server) is no longer
// black. Beside it the client's CPU while it waits on the login screen, after
// the logos, with nothing happening: an idle screen must not draw. Last, the
// sample practice match played in the client's window: its frames a second,
// CPU per frame and memory growth (BM_PracticeMatchSoftwareRenderer).
//
// QOR_BENCH_CLIENT, when set, names the client program to start instead of
// the one built beside the benchmark (to set two builds side by side, or a
// script that starts it under a profiler).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/program/PracticeWalk.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/XProbe.h"
#include "tests/program/XdoInput.h"
#include "tools/SampleGameFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// The local test server's login port, fixed as the client's.
constexpr uint16_t kLocalLoginPort = 10000;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const char* folder) {
    return StartProgram({args[0], {args.begin() + 1, args.end()}, folder ? folder : "/", extraEnv, "/dev/null"});
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// An X server of its own on a free display; its number, or -1.
int StartXvfb(pid_t* pid) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    *pid = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-br", "-nolisten",
                  "tcp"},
                 {}, nullptr);
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    return number.empty() ? -1 : std::stoi(number);
}

// A window may go away between listing and asking (the client replaces its
// first window while it sets up): such a request fails and the poll goes on,
// instead of Xlib's default handler ending the program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The colour at the centre of the first mapped top-level window that shows
// anything but black there; 0 when there is none.
uint32_t CentreColour(Display* display) {
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    uint32_t colour = 0;
    for (unsigned i = 0; i < count && !colour; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable || a.width < 64) continue;
        XImage* image = XGetImage(display, children[i], a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
        if (!image) continue;
        colour = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
    }
    if (children) XFree(children);
    return colour;
}

bool ShowsFrame(Display* display) { return CentreColour(display) != 0; }

std::string ClientProgram() {
    const char* chosen = std::getenv("QOR_BENCH_CLIENT");
    return chosen && *chosen ? chosen : QOR_CLIENT_PROGRAM;
}

// User and system CPU seconds of a process so far.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoul(field);
        if (i == 15) stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The sample game folder, an X server of its own and the client's
// environment, as on a player's machine.
class ClientStage {
public:
    explicit ClientStage(benchmark::State& state) {
        folder = BenchFolder("client-game");
        MakeSampleGameFolder(folder);
        const int number = StartXvfb(&m_xvfb);
        display = number >= 0 ? XOpenDisplay((":" + std::to_string(number)).c_str()) : nullptr;
        if (!display) {
            state.SkipWithError("no X server (Xvfb)");
            return;
        }
        XSetErrorHandler(&IgnoreXError);
        // Folders of their own: the registry's "qor" under the config folder
        // must not meet the documents' "QOR" under home.
        env = {"DISPLAY=:" + std::to_string(number), "XDG_CONFIG_HOME=" + BenchFolder("client-config"),
               "XDG_RUNTIME_DIR=" + BenchFolder("client-runtime"), "HOME=" + BenchFolder("client-home")};
    }
    ~ClientStage() {
        if (display) XCloseDisplay(display);
        Stop(m_xvfb);
    }
    ClientStage(const ClientStage&) = delete;
    ClientStage& operator=(const ClientStage&) = delete;

    pid_t StartClient() const { return Spawn({ClientProgram(), "go"}, env, folder.c_str()); }
    // Polls the window until `shown` holds, the client ends or the bound passes.
    template <typename Shown>
    bool WaitFor(pid_t client, double boundSeconds, Shown shown) const {
        const Clock::time_point t0 = Clock::now();
        while (Since(t0) < boundSeconds) {
            if (shown(display)) return true;
            if (::waitpid(client, nullptr, WNOHANG) == client) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::string folder;
    Display* display = nullptr;
    std::vector<std::string> env;

private:
    pid_t m_xvfb = 0;
};

// The client's CPU (cores) over the seconds to come.
double CpuShareOver(pid_t client, double seconds) {
    const double cpu0 = CpuSeconds(client);
    const Clock::time_point t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return (CpuSeconds(client) - cpu0) / Since(t0);
}

void BM_StartClientToFirstFrame(benchmark::State& state) {
    ClientStage stage(state);
    if (!stage.display) return;
    const double settle = BenchSmokeRun() ? 1.0 : 5.0;
    double firstFrame = 0, resident = 0, idleCpu = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        pid_t client = stage.StartClient();
        const bool shown = stage.WaitFor(client, 60, &ShowsFrame);
        firstFrame = Since(t0);
        state.SetIterationTime(firstFrame);
        if (!shown) {
            Stop(client);
            state.SkipWithError("the client showed no first frame");
            break;
        }
        // Idle CPU over the settle time after the first frame, memory at its end.
        idleCpu = CpuShareOver(client, settle);
        resident = ResidentMb(static_cast<int>(client));
        Stop(client);
    }
    state.counters["first_frame_ms"] = firstFrame * 1000;
    state.counters["resident_mb"] = resident;
    state.counters["idle_cpu_share"] = idleCpu;
}
BENCHMARK(BM_StartClientToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The login window's grey at the centre of the screen, after the logos.
constexpr uint32_t kLoginRgb = 0xCCCCCC;

// The client on the login screen, its fade-in over, nothing typed and no
// server asked: its CPU (cores) over the next seconds.
void BM_LoginScreenIdle(benchmark::State& state) {
    ClientStage stage(state);
    if (!stage.display) return;
    const double measured = BenchSmokeRun() ? 1.0 : 10.0;
    double idleCpu = 0;
    for (auto _ : state) {
        pid_t client = stage.StartClient();
        if (!stage.WaitFor(client, 120, [](Display* d) { return CentreColour(d) == kLoginRgb; })) {
            Stop(client);
            state.SkipWithError("the client showed no login screen");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        idleCpu = CpuShareOver(client, measured);
        state.SetIterationTime(measured);
        Stop(client);
    }
    state.counters["idle_cpu_share"] = idleCpu;
}
BENCHMARK(BM_LoginScreenIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);


// A network of this process's own, with only its loopback, up: the local
// test server's fixed ports cannot meet another program's there. The
// servers, X servers and clients started after it share it. False where the
// machine cannot make one (no root, no user namespaces).
bool OwnNetwork() {
    static const bool made = [] {
        if (::unshare(CLONE_NEWNET) != 0) return false;
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return false;
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        const bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                        (request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP),
                         ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
        ::close(fd);
        return up;
    }();
    return made;
}

// Counts the frames a window presents, from outside: the X server reports
// every rectangle drawn into the window (DAMAGE), and a present of the
// software renderer puts the whole picture at once. Partial draws (the X
// server's own exposures, the pointer) are not frames.
class PresentCounter {
public:
    PresentCounter(Display* display, Window window) : m_display(display), m_window(window) {
        int error = 0;
        if (!XDamageQueryExtension(display, &m_eventBase, &error)) return;
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, window, &a)) return;
        m_width = a.width;
        m_height = a.height;
        m_damage = XDamageCreate(display, window, XDamageReportRawRectangles);
        XSync(display, False);
    }
    ~PresentCounter() {
        if (m_damage) XDamageDestroy(m_display, m_damage);
    }
    PresentCounter(const PresentCounter&) = delete;
    PresentCounter& operator=(const PresentCounter&) = delete;

    bool Ready() const { return m_damage != 0; }
    // Reads the reports that came in; whole-window ones are frames.
    void Drain() {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != m_eventBase + XDamageNotify) continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (notify.drawable == m_window && notify.area.width >= m_width && notify.area.height >= m_height)
                ++frames;
        }
    }

    uint64_t frames = 0;

private:
    Display* m_display;
    Window m_window;
    Damage m_damage = 0;
    int m_eventBase = 0, m_width = 0, m_height = 0;
};

// The measured time of play, QOR_BENCH_PLAY_SECONDS when set (a longer run
// under a memory profiler), else a minute.
double PlaySeconds() {
    const char* text = std::getenv("QOR_BENCH_PLAY_SECONDS");
    const double seconds = text ? std::strtod(text, nullptr) : 0;
    return seconds > 0 ? seconds : 60.0;
}

// The sample practice match as a player plays it, in the release client under
// the machine's software GL renderer (Mesa's llvmpipe under Xvfb): `make run`'s
// local test server beside it, the walk from the login screen into the match
// by mouse and keyboard, the hero sent across the ground, then a fixed time of
// play. Figures: frames presented a second, the client's CPU per frame (all
// its threads; a busy machine stretches it less than the frame rate), its
// CPU in cores, and its resident memory at the start of the measured time and
// its growth a minute. The smoke run only makes the stage: a walk and a
// minute of play under the sanitizers would be neither quick nor steady.
void BM_PracticeMatchSoftwareRenderer(benchmark::State& state) {
    if (!OwnNetwork()) {
        state.SkipWithError("no network of its own (needs root or user namespaces) for the local server's fixed ports");
        return;
    }
    ClientStage stage(state);
    if (!stage.display) return;
    for (const std::string& entry : stage.env)
        if (entry.rfind("DISPLAY=", 0) == 0) ::setenv("DISPLAY", entry.c_str() + 8, 1);
    pid_t server = Spawn({QOR_TEST_SERVER_PROGRAM}, {}, stage.folder.c_str());
    const Clock::time_point serverStart = Clock::now();
    while (!ListeningOnPort(kLocalLoginPort) && Since(serverStart) < 30)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ListeningOnPort(kLocalLoginPort)) {
        Stop(server);
        state.SkipWithError("the local test server did not listen");
        return;
    }
    const double measured = BenchSmokeRun() ? 0 : PlaySeconds();
    double framesPerSecond = 0, cpuPerFrameMs = 0, cpuShare = 0, resident = 0, growthPerMinute = 0;
    for (auto _ : state) {
        if (BenchSmokeRun()) {
            state.SetIterationTime(Since(serverStart));
            continue;
        }
        pid_t client = stage.StartClient();
        XProbe x;
        unsigned long window = 0;
        const Clock::time_point t0 = Clock::now();
        while (!window && Since(t0) < 120 && ::waitpid(client, nullptr, WNOHANG) == 0) {
            window = x.FindWindow("-Morvane-");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XdoInput input(window);
        PracticeWalk walk(x, input, window);
        const std::string failure = window ? walk.IntoMatch() : "the client showed no window";
        if (!failure.empty()) {
            Stop(client);
            state.SkipWithError(failure.c_str());
            break;
        }
        // The camera on the own hero, which walks a little way.
        input.Key("space");
        input.Click(600, 300, 3);
        std::this_thread::sleep_for(std::chrono::seconds(3));

        PresentCounter presents(stage.display, static_cast<Window>(window));
        if (!presents.Ready()) {
            Stop(client);
            state.SkipWithError("the X server reports no damage (DAMAGE)");
            break;
        }
        const double cpu0 = CpuSeconds(client);
        const double resident0 = ResidentMb(static_cast<int>(client));
        const Clock::time_point m0 = Clock::now();
        while (Since(m0) < measured) {
            presents.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        presents.Drain();
        const double seconds = Since(m0), cpu = CpuSeconds(client) - cpu0;
        const double resident1 = ResidentMb(static_cast<int>(client));
        Stop(client);
        state.SetIterationTime(seconds);
        framesPerSecond = static_cast<double>(presents.frames) / seconds;
        cpuPerFrameMs = presents.frames ? cpu * 1000 / static_cast<double>(presents.frames) : 0;
        cpuShare = cpu / seconds;
        resident = resident0;
        growthPerMinute = (resident1 - resident0) * 60 / seconds;
    }
    Stop(server);
    state.counters["frames_per_second"] = framesPerSecond;
    state.counters["cpu_ms_per_frame"] = cpuPerFrameMs;
    state.counters["cpu_share"] = cpuShare;
    state.counters["resident_mb"] = resident;
    state.counters["resident_growth_mb_per_minute"] = growthPerMinute;
}
BENCHMARK(BM_PracticeMatchSoftwareRenderer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
