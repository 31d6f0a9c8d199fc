// The application owns the one command manager its match records through.
#include "tests/app/AppFixture.h"

#include "commands/GameCommandManager.h"

TEST_F(AppFixture, TheApplicationOwnsTheCommandManager) {
    MakeApp();
    EXPECT_NE(app->Match().Commands().CreateCommand(CMD_UNIT_STOP), nullptr);
}
