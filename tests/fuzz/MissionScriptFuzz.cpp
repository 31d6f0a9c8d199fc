// Fuzz target: the mission script parser on arbitrary text, then a start and
// a few frames of the parsed missions in an empty match.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fixtures/TestMatch.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/world/TestScriptHost.h"
#include "world/ScriptManager.h"
#include "ui/UiManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CBound<CUiManager> ui;  // the windows and notices made on the way draw and measure through it
    fuzz::UseReports();
    TestMatch test;
    CBound<CScriptManager> scripts;
    // The script runs in the match and plays on a screen, as the play screen sets them.
    test.match.SetScripts(&scripts);
    CTestScriptHost host;
    scripts.SetHost(&host);
    if (!scripts.OpenText("TUTORIAL.DAT", std::string(reinterpret_cast<const char*>(data), size))) return 0;
    scripts.Start();
    for (int i = 0; i < 8; ++i) scripts.Update(0.6f);
    scripts.DrawFlicker();
    scripts.Clear();
    return 0;
}
