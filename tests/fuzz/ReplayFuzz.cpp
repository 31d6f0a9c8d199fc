// Fuzz target: the bytes of a replay file. The reader reads nothing past
// them, and every entry it accepts lies inside them with its type's size.
// What it accepts then goes where a playback shows it: the replay's control
// bar is made with the stored match length and writes its time texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/CommandRecords.h"
#include "commands/Replay.h"
#include "engine/core/BlockReader.h"
#include "engine/core/MessageTable.h"
#include "screens/game/ReplayControlWindow.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/fuzz/FuzzSupport.h"
#include "ui/UiManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CBound<CUiManager> ui;  // the windows and notices made on the way draw and measure through it
    fuzz::UseReports();
    g_pMessageTable->SetMsg(MSG_TIME_MIN_SEC, "%d:%02d");
    g_pMessageTable->SetMsg(MSG_TIME_SEC, "%d s");
    CBlockReader in(std::vector<uint8_t>(data, data + size));
    ReplayContents contents;
    if (!ParseReplay(in, contents)) return 0;
    for (const ReplayContents::Entry& e : contents.entries) {
        if (e.offset + 2 > size) __builtin_trap();
        const uint8_t type = data[e.offset];
        const uint8_t length = GameCommandSize(type);
        if (length == 0 || data[e.offset + 1] != length || e.offset + length > size) __builtin_trap();
    }
    // The bar reads its playback's clock from the match's command manager.
    TestMatch test;
    CReplayControlWindow bar(test.match, nullptr, contents.world.matchLength);
    bar.RefreshTexts();
    // A whole-second count that wrapped shows as a negative one.
    if (bar.TotalText().empty() || bar.TotalText().find('-') != std::string::npos) __builtin_trap();
    return 0;
}
