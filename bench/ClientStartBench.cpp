// Start-up as a player sees it: `QOR.run go` in the sample game folder under
// its own Xvfb, window and GL creation included. Figures: the time from the
// start of the program to its first presented frame (target under 1 s on a
// quiet machine), its resident memory 5 s after start (target at most
// 256 MB) and its CPU on the idle first screen (target under a quarter of a
// core). The first frame is seen from outside, as the player sees it: the
// first whole picture the client puts into its window (first_frame_ms; the
// client's CPU until then, all threads, beside it: what a shared machine
// leaves repeatable), and beside it the moment the middle of the window (on a black X server) is no
// longer black, the logo coming through its fade (first_picture_ms). Beside it the client's CPU while it waits on the login screen, after
// the logos, with nothing happening, and in the lobby the local test server
// serves, reached as a player reaches it (tests/program/LobbyWalk): an idle
// screen must not draw. Beside the process's share, the main thread's and the
// GL driver's rasteriser threads' (Mesa's llvmpipe-N under Xvfb): a screen
// that fades draws every frame, and a software renderer's threads do most of
// that drawing. Last, the sample practice match played in the client's
// window: its frames a second, CPU per frame and memory growth
// (BM_PracticeMatchSoftwareRenderer).
//
// QOR_BENCH_CLIENT, when set, names the client program to start instead of
// the one built beside the benchmark (to set two builds side by side, or a
// script that starts it under a profiler).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/program/PracticeWalk.h"
#include "tests/program/ProgramRun.h"
#include "tests/program/XProbe.h"
#include "tests/program/XdoInput.h"
#include "tests/servers/LocalTestServer.h"
#include "tools/LobbyLayouts.h"
#include "tools/SampleGameData.h"
#include "tools/SampleGameFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// The first frame a client presents, seen from outside: the X server reports
// every rectangle drawn into the client's top-level windows (DAMAGE), and a
// present puts the whole picture at once. A window without a background, as
// the client's, draws nothing of its own when it is mapped, so the first
// whole-window report is the first frame, black or not (the logos fade in
// from black).
class FirstPresentWatch {
public:
    explicit FirstPresentWatch(Display* display) : m_display(display) {
        int error = 0;
        m_ready = XDamageQueryExtension(display, &m_eventBase, &error);
    }
    ~FirstPresentWatch() {
        for (const Watched& w : m_watched) XDamageDestroy(m_display, w.damage);
    }
    FirstPresentWatch(const FirstPresentWatch&) = delete;
    FirstPresentWatch& operator=(const FirstPresentWatch&) = delete;

    bool Ready() const { return m_ready; }
    // Watches the windows that came since the last call and tells whether one
    // of them has shown a whole frame.
    bool Presented() {
        WatchNewWindows();
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != m_eventBase + XDamageNotify) continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            for (const Watched& w : m_watched)
                if (notify.drawable == w.window && notify.area.width >= w.width && notify.area.height >= w.height)
                    m_presented = true;
        }
        return m_presented;
    }

private:
    struct Watched {
        Window window;
        Damage damage;
        int width, height;
    };

    void WatchNewWindows() {
        Window root = DefaultRootWindow(m_display), parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) {
            const bool known = std::any_of(m_watched.begin(), m_watched.end(),
                                           [&](const Watched& w) { return w.window == children[i]; });
            XWindowAttributes a;
            if (known || !XGetWindowAttributes(m_display, children[i], &a) || a.width < 64) continue;
            m_watched.push_back({children[i], XDamageCreate(m_display, children[i], XDamageReportRawRectangles),
                                 a.width, a.height});
        }
        if (children) XFree(children);
        XSync(m_display, False);
    }

    Display* m_display;
    std::vector<Watched> m_watched;
    int m_eventBase = 0;
    bool m_ready = false, m_presented = false;
};

std::string ClientProgram() {
    const char* chosen = std::getenv("QOR_BENCH_CLIENT");
    return chosen && *chosen ? chosen : QOR_CLIENT_PROGRAM;
}

// User and system CPU seconds so far of a process or thread, from its stat
// file; its command name goes to *name when asked.
double CpuSecondsOf(const std::string& statPath, std::string* name = nullptr) {
    std::ifstream in(statPath);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return 0;
    if (name) *name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoul(field);
        if (i == 15) stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// How often a thread has given up the processor by itself so far (a sleep,
// a wait for input or for a lock): each wake-up of a loop that sleeps
// between frames is one.
double VoluntarySwitchesOf(const std::string& statusPath) {
    std::ifstream in(statusPath);
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr);
    return 0;
}

// A process's CPU seconds so far: all of it (threads that ended included),
// its main thread's, and its GL driver's rasteriser threads'; and the main
// thread's sleeps.
struct CpuSplit {
    double process = 0, mainThread = 0, glDriver = 0, mainThreadSleeps = 0;
};

CpuSplit CpuSecondsSplit(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    CpuSplit split;
    split.process = CpuSecondsOf(proc + "/stat");
    split.mainThread = CpuSecondsOf(proc + "/task/" + std::to_string(pid) + "/stat");
    split.mainThreadSleeps = VoluntarySwitchesOf(proc + "/task/" + std::to_string(pid) + "/status");
    if (DIR* tasks = ::opendir((proc + "/task").c_str())) {
        while (const dirent* task = ::readdir(tasks)) {
            if (task->d_name[0] == '.') continue;
            std::string name;
            const double seconds = CpuSecondsOf(proc + "/task/" + task->d_name + "/stat", &name);
            if (name.rfind("llvmpipe", 0) == 0) split.glDriver += seconds;
        }
        ::closedir(tasks);
    }
    return split;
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
        // The benchmark's own helpers (the window probe, xdotool) look at this server.
        ::setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
        // Folders of their own: the registry's "qor" under the config folder
        // must not meet the documents' "QOR" under home.
        env = {"DISPLAY=:" + std::to_string(number), "XDG_CONFIG_HOME=" + BenchFolder("client-config"),
               "HOME=" + BenchFolder("client-home")};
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

// The client's CPU (cores) over the seconds to come, whole and split, and
// its main thread's sleeps a second.
CpuSplit CpuShareOver(pid_t client, double seconds) {
    const CpuSplit cpu0 = CpuSecondsSplit(client);
    const Clock::time_point t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const CpuSplit cpu1 = CpuSecondsSplit(client);
    const double wall = Since(t0);
    return {(cpu1.process - cpu0.process) / wall, (cpu1.mainThread - cpu0.mainThread) / wall,
            (cpu1.glDriver - cpu0.glDriver) / wall, (cpu1.mainThreadSleeps - cpu0.mainThreadSleeps) / wall};
}

void SetShareCounters(benchmark::State& state, const CpuSplit& share) {
    state.counters["idle_cpu_share"] = share.process;
    state.counters["main_thread_share"] = share.mainThread;
    state.counters["gl_driver_share"] = share.glDriver;
    state.counters["main_thread_wakes_per_second"] = share.mainThreadSleeps;
}

void BM_StartClientToFirstFrame(benchmark::State& state) {
    ClientStage stage(state);
    if (!stage.display) return;
    const double settle = BenchSmokeRun() ? 1.0 : 5.0;
    double firstFrame = 0, firstFrameCpu = 0, firstPicture = 0, resident = 0;
    CpuSplit idleCpu;
    for (auto _ : state) {
        FirstPresentWatch presents(stage.display);
        if (!presents.Ready()) {
            state.SkipWithError("the X server reports no damage (DAMAGE)");
            break;
        }
        const Clock::time_point t0 = Clock::now();
        pid_t client = stage.StartClient();
        const bool shown = stage.WaitFor(client, 60, [&presents](Display*) { return presents.Presented(); });
        firstFrame = Since(t0);
        firstFrameCpu = CpuSecondsSplit(client).process;
        state.SetIterationTime(firstFrame);
        const bool pictured = shown && stage.WaitFor(client, 60, &ShowsFrame);
        firstPicture = Since(t0);
        if (!shown || !pictured) {
            Stop(client);
            state.SkipWithError(shown ? "the client's frames stayed black" : "the client showed no first frame");
            break;
        }
        // Idle CPU over the settle time after the first frame, memory at its end.
        idleCpu = CpuShareOver(client, settle);
        resident = ResidentMb(static_cast<int>(client));
        Stop(client);
    }
    state.counters["first_frame_ms"] = firstFrame * 1000;
    state.counters["first_frame_cpu_ms"] = firstFrameCpu * 1000;
    state.counters["first_picture_ms"] = firstPicture * 1000;
    state.counters["resident_mb"] = resident;
    SetShareCounters(state, idleCpu);
}
BENCHMARK(BM_StartClientToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// The login window's grey at the centre of the screen, after the logos.
constexpr uint32_t kLoginRgb = 0xCCCCCC;

// The client brought to a screen by reach (an error text, or "" once it
// shows; the client's window into *window when it knows it), left there for
// its fade to end, then its CPU (cores) over the next seconds with nothing
// happening, and the frames it presented a second when the window is known.
template <typename Reach>
void MeasureIdleScreen(benchmark::State& state, const ClientStage& stage, Reach reach) {
    const double measured = BenchSmokeRun() ? 1.0 : 10.0;
    CpuSplit idleCpu;
    double framesPerSecond = -1;
    for (auto _ : state) {
        pid_t client = stage.StartClient();
        unsigned long window = 0;
        const std::string failure = reach(client, &window);
        if (!failure.empty()) {
            Stop(client);
            state.SkipWithError(failure.c_str());
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::optional<PresentCounter> presents;
        if (window) presents.emplace(stage.display, static_cast<Window>(window));
        const Clock::time_point t0 = Clock::now();
        idleCpu = CpuShareOver(client, measured);
        if (presents && presents->Ready()) {
            presents->Drain();
            framesPerSecond = static_cast<double>(presents->frames) / Since(t0);
        }
        state.SetIterationTime(measured);
        Stop(client);
    }
    SetShareCounters(state, idleCpu);
    if (framesPerSecond >= 0) state.counters["frames_per_second"] = framesPerSecond;
}

// The client on the login screen, its fade-in over, nothing typed and no
// server asked.
void BM_LoginScreenIdle(benchmark::State& state) {
    ClientStage stage(state);
    if (!stage.display) return;
    MeasureIdleScreen(state, stage, [&stage](pid_t client, unsigned long*) -> std::string {
        if (stage.WaitFor(client, 120, [](Display* d) { return CentreColour(d) == kLoginRgb; })) return "";
        return "the client showed no login screen";
    });
}
BENCHMARK(BM_LoginScreenIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The benchmark's thread (and the servers, X server and client it starts
// afterwards) in a network of its own with only its loopback, up: the client
// reaches its servers on their fixed ports, which another run on the machine
// may hold. Without the right to make one, the machine's own network is kept,
// and the local test server says so when another program holds its ports.
class OwnNetwork {
public:
    OwnNetwork() {
        m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (m_home < 0 || ::unshare(CLONE_NEWNET) != 0) return;
        m_own = true;
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq lo{};
        std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
        if (s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &lo) == 0) {
            lo.ifr_flags = static_cast<short>(lo.ifr_flags | IFF_UP);
            ::ioctl(s, SIOCSIFFLAGS, &lo);
        }
        if (s >= 0) ::close(s);
    }
    ~OwnNetwork() {
        if (m_own) ::setns(m_home, CLONE_NEWNET);
        if (m_home >= 0) ::close(m_home);
    }
    OwnNetwork(const OwnNetwork&) = delete;
    OwnNetwork& operator=(const OwnNetwork&) = delete;

private:
    int m_home = -1;
    bool m_own = false;
};

// The stage of a client that plays against `make run`'s local test server,
// both in a network of their own: the server on its fixed ports, with the
// sample game's rooms and heroes, listening before the client starts. Not
// Ready after the benchmark is skipped with what failed.
class ServedStage {
public:
    explicit ServedStage(benchmark::State& state) {
        LocalRoomContent content;
        content.mapKeys = {kSampleRoomMapKeys[0], kSampleRoomMapKeys[1]};
        content.heroes = {SampleFreeHeroIds(0), SampleFreeHeroIds(1)};
        m_server = std::make_unique<CLocalTestServer>(CLocalTestServer::kLoginPort, CLocalTestServer::kGamePort,
                                                      CLocalTestServer::kChannelPort, "127.0.0.1", std::move(content));
        if (!m_server->Listening())
            state.SkipWithError(("no local test server: " + m_server->Error()).c_str());
        else
            m_client.emplace(state);
    }

    bool Ready() const { return m_client && m_client->display; }
    ClientStage& Client() { return *m_client; }

private:
    // Made in this order: the server in the network, the X server and client beside it.
    OwnNetwork m_network;
    std::unique_ptr<CLocalTestServer> m_server;
    std::optional<ClientStage> m_client;
};

// The started client walked through its window from the login screen to the
// lobby of the first channel, and on from there when asked (into the hero
// select, the practice match); "" on arrival, else what did not happen.
std::string WalkClient(const ClientStage& stage, pid_t client, const std::string& nickname,
                       bool (*onward)(CLobbyWalk&), unsigned long* window) {
    XProbe x;
    if (!stage.WaitFor(client, 120, [&](Display*) { return (*window = x.FindWindow("-Morvane-")) != 0; }))
        return "the client showed no window";
    XdoInput input(*window);
    CLobbyWalk walk(x, input, *window);
    if (!walk.ToLobby("bench01", "secret12", nickname)) return "the client did not reach the lobby: " + walk.Failure();
    if (onward && !onward(walk)) return "the client did not walk on from the lobby: " + walk.Failure();
    return "";
}

// The client in the lobby of the local test server's channel, reached by
// logging in, making a nickname and joining the first channel through the
// window; its fade-in over, nothing clicked or typed. The lobby's keep-alive
// (every ten seconds) and the player list that answers it are part of idling.
void BM_LobbyScreenIdle(benchmark::State& state) {
    ServedStage served(state);
    if (!served.Ready()) return;
    const ClientStage& stage = served.Client();
    MeasureIdleScreen(state, stage, [&stage](pid_t client, unsigned long* window) {
        return WalkClient(stage, client, "idler", nullptr, window);
    });
}
BENCHMARK(BM_LobbyScreenIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The client in the hero select of a practice room of the local test server,
// the first hero chosen and turning in its preview, nothing else happening:
// the preview draws at its animation's pace, the rest of the screen as an
// idle one.
void BM_HeroSelectIdle(benchmark::State& state) {
    ServedStage served(state);
    if (!served.Ready()) return;
    const ClientStage& stage = served.Client();
    MeasureIdleScreen(state, stage, [&stage](pid_t client, unsigned long* window) {
        return WalkClient(stage, client, "picker", &HeroSelectFromLobby, window);
    });
}
BENCHMARK(BM_HeroSelectIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// From the lobby into the my-info page, the first hero of the player's side
// turning in its preview: the page's grey where the lobby shows white.
bool MyInfoFromLobby(CLobbyWalk& walk) {
    return walk.Click(LobbyLayout(), "ID_BUTTON_MYINFO") &&
           walk.WaitForScreen("my info", {{{512, 384}, 0xD9D9D9}, {{640, 600}, 0xD9D9D9}});
}

// The client on the my-info page, reached from the lobby of the local test
// server through the window, nothing happening but the preview's turning.
void BM_MyInfoIdle(benchmark::State& state) {
    ServedStage served(state);
    if (!served.Ready()) return;
    const ClientStage& stage = served.Client();
    MeasureIdleScreen(state, stage, [&stage](pid_t client, unsigned long* window) {
        return WalkClient(stage, client, "reader", &MyInfoFromLobby, window);
    });
}
BENCHMARK(BM_MyInfoIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    ServedStage served(state);
    if (!served.Ready()) return;
    const ClientStage& stage = served.Client();
    const Clock::time_point serverStart = Clock::now();
    const double measured = BenchSmokeRun() ? 0 : PlaySeconds();
    double framesPerSecond = 0, cpuPerFrameMs = 0, cpuShare = 0, resident = 0, growthPerMinute = 0;
    for (auto _ : state) {
        if (BenchSmokeRun()) {
            state.SetIterationTime(Since(serverStart));
            continue;
        }
        pid_t client = stage.StartClient();
        unsigned long window = 0;
        const std::string failure = WalkClient(stage, client, "player", &PracticeMatchFromLobby, &window);
        if (!failure.empty()) {
            Stop(client);
            state.SkipWithError(failure.c_str());
            break;
        }
        XdoInput input(window);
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
        const double cpu0 = CpuSecondsSplit(client).process;
        const double resident0 = ResidentMb(static_cast<int>(client));
        const Clock::time_point m0 = Clock::now();
        while (Since(m0) < measured) {
            presents.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        presents.Drain();
        const double seconds = Since(m0), cpu = CpuSecondsSplit(client).process - cpu0;
        const double resident1 = ResidentMb(static_cast<int>(client));
        Stop(client);
        state.SetIterationTime(seconds);
        framesPerSecond = static_cast<double>(presents.frames) / seconds;
        cpuPerFrameMs = presents.frames ? cpu * 1000 / static_cast<double>(presents.frames) : 0;
        cpuShare = cpu / seconds;
        resident = resident0;
        growthPerMinute = (resident1 - resident0) * 60 / seconds;
    }
    state.counters["frames_per_second"] = framesPerSecond;
    state.counters["cpu_ms_per_frame"] = cpuPerFrameMs;
    state.counters["cpu_share"] = cpuShare;
    state.counters["resident_mb"] = resident;
    state.counters["resident_growth_mb_per_minute"] = growthPerMinute;
}
BENCHMARK(BM_PracticeMatchSoftwareRenderer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
