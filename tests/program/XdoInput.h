// A player's mouse and keyboard on the X server, through xdotool (XTEST):
// the events reach the program as real ones of its window. The client reads
// its devices once a frame, so every button and key stays down for a while
// that spans a frame of a slow (sanitized, software-rendered) build.
#pragma once

#include <string>
#include <vector>

class XdoInput {
public:
    // focus: each click, key and text first gives the window the focus (the
    // client reads its devices only while its window has it), for tests
    // with several windows on one X server.
    explicit XdoInput(unsigned long window, bool focus = false) : m_window(window), m_focus(focus) {}

    // A left click at x, y of the window.
    bool Click(int x, int y, int button = 1);
    // One key, by its X name ("Return", "Tab", "F10", "Print", "space").
    bool Key(const std::string& name);
    // Key changes sent at once, so that they reach the client within one frame:
    // "+alt" presses Alt, "-alt" lets it go.
    bool KeyChanges(const std::vector<std::string>& changes);
    // Plain text, as typed on the keyboard.
    bool Type(const std::string& text);
    // Moves the window to x, y of the screen.
    bool Move(int x, int y);

private:
    bool Run(const std::vector<std::string>& args);

    bool Focus();

    unsigned long m_window;
    bool m_focus = false;
};
