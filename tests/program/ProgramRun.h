// Starting the real programs of the whole-program tests as a player's shell
// would, and waiting for their end with a bound.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct ProgramStart {
    std::string program;              // full path
    std::vector<std::string> args;    // after the program's name
    std::string folder;               // working folder
    std::vector<std::string> env;     // entries that replace inherited ones
    std::string errors;               // file for standard output and error, or "" to inherit both
    int errorsFd = -1;                // or a descriptor for both (a pipe), when errors is ""
    bool ownGroup = false;            // a process group of its own, so the helpers it starts end with it
};

// The child's pid, or -1.
pid_t StartProgram(const ProgramStart& start);
// The exit status (128 + signal when killed), or -1 when the child did not
// end within the bound (it and its group, if its own, are killed then).
// bound is scaled by QOR_TEST_TIME_SCALE (tests/fixtures/TestTime.h).
int WaitForProgram(pid_t child, std::chrono::milliseconds bound, bool ownGroup = false);

// The user folders a started program takes for its player's, all under one
// folder of the test's own, so that no run meets the machine's folders or
// another run's: its home (where the single-copy lock lives, private as a
// runtime folder is), its options and its documents.
struct ProgramHome {
    explicit ProgramHome(const std::string& folder);
    // Makes the three folders; false when one cannot be made.
    bool Make() const;
    // The child's entries for ProgramStart::env: the three folders and the
    // leak checker's list of the system libraries' own leaks, then `more`
    // ("NAME=value"), each of which replaces an entry of the same name.
    std::vector<std::string> Env(const std::vector<std::string>& more = {}) const;

    std::string runtime;    // HOME
    std::string config;     // XDG_CONFIG_HOME
    std::string documents;  // XDG_DOCUMENTS_DIR
};

// Sets the client's options under configHome (its XDG_CONFIG_HOME) so that it
// starts in a window rather than full screen, its first start's default.
bool StartClientWindowed(const std::string& configHome);
