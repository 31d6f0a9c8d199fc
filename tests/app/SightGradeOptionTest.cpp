// The player's sight grade reaches the world object manager of the
// application's match.
#include "tests/app/AppFixture.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

TEST_F(AppFixture, TheSightGradeOptionReachesTheWorldObjectManager) {
    MakeApp();
    const CWorldObjectManager& manager = app->MatchMap().objects;
    struct Case {
        int grade;
        float threshold;
        uint32_t flag;
    };
    for (const Case& c : {Case{2, 10.0f, 1}, Case{0, 30.0f, 0}, Case{1, 20.0f, 1}}) {
        app->Options().sightGrade = c.grade;
        app->ApplyOptions();
        EXPECT_EQ(manager.sightMoveThreshold, c.threshold) << c.grade;
        EXPECT_EQ(manager.sightGradeFlag, c.flag) << c.grade;
    }
}
