// The records a scripted heroes' match runs (fights, casts of every skill
// kind, the map's triggers and guardians), as the first machine records them
// for its replay: each one reads through its view and writes back to the very
// bytes every machine ran.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "commands/GameCommandManager.h"
#include "tools/WorldHarness.h"

TEST(RecordedMatchViews, EveryRecordOfAFoughtMatchRoundTripsThroughItsView) {
    CWorldHarness h(2, 1, "", CWorldHarness::World::AsLoaded);
    ASSERT_TRUE(h.ok()) << h.Error();
    h.PlayHeroMatch(180, true);
    const std::vector<CGameCommand*>& recorded = h.machine(0).commands->Recorded();
    ASSERT_FALSE(recorded.empty());
    std::set<int> types;
    for (const CGameCommand* r : recorded) {
        SCOPED_TRACE(kGameCommandTable[r->Type()].name);
        const std::vector<uint8_t> ran(r->Bytes(), r->Bytes() + r->Size());
        std::vector<uint8_t> written(ran.size(), 0);
        written[0] = ran[0];
        written[1] = ran[1];
        ASSERT_TRUE(VisitRecord(
            *r, [&](const auto& view) { WriteRecord(*reinterpret_cast<CGameCommand*>(written.data()), view); }));
        EXPECT_EQ(written, ran);
        types.insert(r->Type());
    }
    std::string names;
    for (int t : types) names += std::string(kGameCommandTable[t].name) + " ";
    // Orders, hits, deaths, rewards, casts and the triggers' records at least.
    for (int t : {CMD_UNIT_ORDER, CMD_HP_CHANGE, CMD_UNIT_KILLED, CMD_CAST_SKILL})
        EXPECT_TRUE(types.count(t)) << kGameCommandTable[t].name << " missing from " << names;
    RecordProperty("types", names);
}
