// The sample game folder in a temp folder with its data loaded headless (see
// CHeadlessGameData), for the link tests of the game data.
#pragma once

#include "engine/core/ErrorReport.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/HeadlessGameData.h"
#include "tools/SampleGameFolder.h"

// Written before the data on it is opened; its report is bound before either.
struct WrittenSampleFolder {
    WrittenSampleFolder() : made(MakeSampleGameFolder(tmp.path()) != 0) {}
    CBound<CErrorReport> report;
    TempFolder tmp;
    bool made = false;
};

struct GameDataFolder : WrittenSampleFolder, CHeadlessGameData {
    GameDataFolder() : CHeadlessGameData(tmp.path()) {}
};
