// The launcher "QOR.exe": starts the patcher, and completes a patcher's
// self-update by putting the new patcher in place once the old one has ended.
#pragma once

#include <string>

// "Morvane" or "QOR": wait (at most waitMilliseconds) until no patcher runs,
// then start "QORPatch.run QOR". "QORPatchTemp.tmp": the same, with the new
// patcher renamed over "QORPatch.run" first. Works in the game folder, waits
// for the patcher it started (passing a stop signal on) and ends with its
// status, so that whoever waits for the launcher sees the whole patch end.
int RunLauncher(const std::string& argument, const std::string& folder, int waitMilliseconds = 30000);
