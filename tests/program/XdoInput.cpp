/*
 * Drives xdotool as a child process, one run per step, and treats a step as done only when the run
 * exits with status 0 within a minute. Click and Key send the press and the release in separate
 * runs, with a kHold pause after each. Click, Key, KeyChanges and Type first call Focus, which
 * runs xdotool only when the object was built with focus on.
 */
#include "tests/program/XdoInput.h"

#include <chrono>
#include <thread>

#include "tests/program/ProgramRun.h"

namespace {
// Longer than a frame of the slowest build the tests run.
constexpr std::chrono::milliseconds kHold(250);
}  // namespace

bool XdoInput::Run(const std::vector<std::string>& args) {
    const pid_t child = StartProgram({"/usr/bin/xdotool", args, "/", {}, "/dev/null"});
    return child > 0 && WaitForProgram(child, std::chrono::minutes(1)) == 0;
}

bool XdoInput::Click(int x, int y, int button) {
    // With --window, the coordinates are relative to the window, not to the screen.
    if (!Focus() || !Run({"mousemove", "--window", std::to_string(m_window), std::to_string(x), std::to_string(y)})) return false;
    std::this_thread::sleep_for(kHold);
    if (!Run({"mousedown", std::to_string(button)})) return false;
    std::this_thread::sleep_for(kHold);
    const bool up = Run({"mouseup", std::to_string(button)});
    std::this_thread::sleep_for(kHold);
    return up;
}

// --sync makes xdotool wait until the focus has actually changed.
bool XdoInput::Focus() { return !m_focus || Run({"windowfocus", "--sync", std::to_string(m_window)}); }

bool XdoInput::Move(int x, int y) {
    return Run({"windowmove", "--sync", std::to_string(m_window), std::to_string(x), std::to_string(y)});
}

bool XdoInput::Key(const std::string& name) {
    if (!Focus() || !Run({"keydown", name})) return false;
    std::this_thread::sleep_for(kHold);
    const bool up = Run({"keyup", name});
    std::this_thread::sleep_for(kHold);
    return up;
}

// All the changes go into one xdotool run: {"+alt", "-alt"} becomes keydown --delay 0 alt keyup
// --delay 0 alt. A malformed entry returns false before anything is sent.
bool XdoInput::KeyChanges(const std::vector<std::string>& changes) {
    std::vector<std::string> args;
    for (const std::string& change : changes) {
        if (change.size() < 2 || (change[0] != '+' && change[0] != '-')) return false;
        args.insert(args.end(), {change[0] == '+' ? "keydown" : "keyup", "--delay", "0", change.substr(1)});
    }
    if (!Focus() || !Run(args)) return false;
    std::this_thread::sleep_for(kHold);
    return true;
}

bool XdoInput::Type(const std::string& text) {
    // 40 ms between characters; the hold pause follows even when typing failed.
    const bool typed = Focus() && Run({"type", "--delay", "40", text});
    std::this_thread::sleep_for(kHold);
    return typed;
}
