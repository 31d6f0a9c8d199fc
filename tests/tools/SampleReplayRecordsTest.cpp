// The sample game folder's replay, read back through the record views: every
// record the recorded match executed comes out of its view byte for byte.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/SampleGameFolder.h"
#include "tools/SampleReplay.h"

TEST(SampleReplayRecords, EveryRecordRoundTripsThroughItsView) {
    CBound<CErrorReport> report;
    TempFolder folder;
    ASSERT_EQ(MakeSampleGameFolder(folder.path()), 1) << report.GetText();
    ASSERT_EQ(WriteSampleReplay(folder.path()), 1) << report.GetText();
    // Bound once the folder's maker, which binds texts of its own, is done.
    CBound<CMessageTable> table;

    CGameCommandManager commands;
    ASSERT_EQ(commands.LoadReplay(0, folder.Path(kSampleReplay).c_str(), 0, nullptr, nullptr), 1) << report.GetText();
    ASSERT_FALSE(commands.Recorded().empty());
    std::set<int> types;
    for (const CGameCommand* r : commands.Recorded()) {
        SCOPED_TRACE(kGameCommandTable[r->Type()].name);
        const std::vector<uint8_t> stored(r->Bytes(), r->Bytes() + r->Size());
        std::vector<uint8_t> written;
        ASSERT_TRUE(VisitRecord(*r, [&](const auto& view) {
            written.assign(stored.size(), 0);
            written[0] = stored[0];
            written[1] = stored[1];
            WriteRecord(*reinterpret_cast<CGameCommand*>(written.data()), view);
        }));
        EXPECT_EQ(written, stored);
        types.insert(r->Type());
    }
    // The heroes' orders at least, and what they set going.
    EXPECT_GE(types.size(), 2u);
    EXPECT_TRUE(types.count(CMD_UNIT_ORDER));
}
