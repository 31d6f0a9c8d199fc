// The message sink on SDL2 or standard error. See MessageSink.h.
#include "platform/MessageSink.h"

#include <SDL.h>

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/CodePage.h"
#include "platform/StopSignals.h"

namespace platform {
namespace {

std::mutex g_hookMutex;
MessageHook g_hook;

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// This process's children that run this program's own image (a fork that
// did not start another program), by process id.
std::set<int> ForkedChildren() {
    std::set<int> children;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return children;
    const int own = static_cast<int>(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (command) state ppid ...: the command may hold blanks and parentheses.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        int parent = 0;
        if (!(rest >> state >> parent) || parent != own) continue;
        std::error_code exeError;
        if (std::filesystem::read_symlink(entry.path() / "exe", exeError) == self && !exeError)
            children.insert(std::stoi(name));
    }
    return children;
}

// SDL shows its box from a forked copy of this process that runs no other
// program. That copy must not outlive this one (a kill -9 of the game would
// leave the box up for good) nor ignore a stop signal sent to it (it would
// inherit this process's handlers, which only take note): while a box is being
// shown, a forked child asks to be ended with its parent and takes the stop
// signals' default action.
std::atomic<pid_t> g_boxParent{0};

void EndBoxWithParent() {
    const pid_t parent = g_boxParent.load();
    if (parent == 0) return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);  // the parent went before the request was made
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(SIGTERM, &plain, nullptr);
    ::sigaction(SIGINT, &plain, nullptr);
}

// While it lives, children forked by this process end with it.
class BoxChildrenEndWithParent {
public:
    BoxChildrenEndWithParent() {
        static std::once_flag installed;
        std::call_once(installed, [] { ::pthread_atfork(nullptr, nullptr, &EndBoxWithParent); });
        g_boxParent.store(::getpid());
    }
    ~BoxChildrenEndWithParent() { g_boxParent.store(0); }
    BoxChildrenEndWithParent(const BoxChildrenEndWithParent&) = delete;
    BoxChildrenEndWithParent& operator=(const BoxChildrenEndWithParent&) = delete;
};

// SDL's message box needs its video subsystem; it is started for the box
// when the program has not started it yet. SDL shows the box from a child
// process of its own and waits for it: the box is shown from a thread here
// while this one watches for a stop signal, which closes that child, so the
// box ends and the program goes on to its normal end.
bool ShowBox(const std::string& title, const std::string& text) {
    if (!HasDisplay() || StopRequested()) return false;
    bool started = false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        started = true;
    }
    const std::set<int> before = ForkedChildren();
    BoxChildrenEndWithParent endWithParent;
    std::atomic<bool> done{false};
    bool shown = false;
    std::thread box([&] {
        shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) == 0;
        done.store(true);
    });
    std::chrono::steady_clock::time_point closing{};
    while (!done.load()) {
        if (StopRequested()) {
            const auto now = std::chrono::steady_clock::now();
            if (closing == std::chrono::steady_clock::time_point{}) {
                closing = now;
                bool closed = false;
                for (int child : ForkedChildren())
                    if (!before.count(child)) closed = ::kill(child, SIGKILL) == 0 || closed;
                // The box's process has the same stop handling and would only take note:
                // it is ended outright. A box of this process itself cannot be closed from here.
                if (!closed) EndByStopSignal();
            } else if (now - closing > std::chrono::seconds(2)) {
                EndByStopSignal();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    box.join();
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shown;
}

}  // namespace

void ShowMessage(std::string_view title, std::string_view text) {
    MessageHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook) {
        hook(std::string(title), std::string(text));
        return;
    }
    std::string utf8Title = Cp949ToUtf8(title);
    std::string utf8Text = Cp949ToUtf8(text);
    // On standard error too: the box may never show (no window manager), and a script reads the reason there.
    std::fprintf(stderr, "%s: %s\n", utf8Title.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    ShowBox(utf8Title, utf8Text);
}

void SetMessageHook(MessageHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}

}  // namespace platform
