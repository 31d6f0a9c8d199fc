// Kills, bounties and combat numbers on a small world: two heroes (or a
// hero and a creep) of the sample map, the play screen's bookkeeping run
// directly, and the messages from a fixture table.
#include <gtest/gtest.h>

#include <limits>

#include "tests/screens/game/PlayMatchFixture.h"

namespace {

using PlayKillsTest = PlayMatchTest;

// Each case sets both heroes' levels and records, lets the killer in slot 6 take down the victim
// in slot 0, and checks the gold, counters and respawn time the kill leaves behind.
TEST_F(PlayKillsTest, HeroBountiesStatisticsAndRespawnTimes) {
    struct Case {
        const char* what;
        int32_t killerLevel, victimLevel;
        int32_t killerStreak, victimStreak, victimKills, victimDeaths;
        int32_t matchKind;
        int32_t bounty;
        float respawn;
    };
    // Worked bounties from the rows: equal level 5 pays (5+10)*10 = 150; a victim three levels
    // above adds 2 per level gap, (8+6+10)*10 = 240; a victim on a streak of 2 with 4 kills and 1
    // death pays 210 scaled by 1.4, which is 294. Respawn rises 4 s per level in these rows (level
    // 1 waits 4 s, level 8 waits 32 s) and stops at 120.
    const Case cases[] = {
        {"equal levels, no history", 5, 5, 0, 0, 0, 0, 0, (5 + 10) * 10, 20.0f},
        {"level 1 pays 110", 1, 1, 0, 0, 0, 0, 0, 110, 4.0f},
        {"a killer on a streak of 10 earns the minimum", 5, 5, 10, 0, 0, 0, 0, 100, 20.0f},
        {"a level gap raises it", 5, 8, 0, 0, 0, 0, 0, (8 + 2 * 3 + 10) * 10, 32.0f},
        {"the victim's record and streak raise it", 5, 5, 0, 2, 4, 1, 0, static_cast<int32_t>(210 * 1.4), 20.0f},
        {"level 10 waits 40 s in a ranked match", 10, 10, 0, 0, 0, 0, 0, 200, 40.0f},
        {"level 40 waits at most 120 s", 40, 40, 0, 0, 0, 0, 0, 500, 120.0f},
        {"level 10 waits 35 s in other matches", 10, 10, 0, 0, 0, 0, 1, 200, 35.0f},
    };
    CUnit* killer = Hero(6, 1, "Wolf");
    CUnit* victim = Hero(0, 1, "Mage");
    CPlayerSlot& k = session.slots[6];
    CPlayerSlot& v = session.slots[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World().matchKind = c.matchKind;
        // The slots are reset each case so that streaks, kills and gold from the previous kill do
        // not carry over.
        k.Reset();
        v.Reset();
        killer->level = k.level = c.killerLevel;
        victim->level = v.level = c.victimLevel;
        // The previous case left the victim dead, so it is revived before the next kill.
        victim->alive = 1;
        k.streak = c.killerStreak;
        v.streak = c.victimStreak;
        v.heroKills = c.victimKills;
        v.deaths = c.victimDeaths;
        // 50 gold is less than the 100 that a death above level 10 costs, so those cases show the
        // loss capped at what the victim holds.
        v.gold = 50;
        // Not the first kill: the bonus stays out of the sums.
        presenter().ApplyKill(*victim, killer->id);
        // The first-kill bonus is paid once, in the first ranked case. A ranked case whose
        // earnings exceed its bounty is that one, so its 300 is taken off before the sums are
        // compared.
        const int32_t firstBonus = c.matchKind == 0 && k.goldEarned > c.bounty ? 300 : 0;
        EXPECT_EQ(k.gold - firstBonus, c.bounty);
        EXPECT_EQ(k.goldEarned - firstBonus, c.bounty);
        EXPECT_EQ(k.goldTally - firstBonus, c.bounty);
        EXPECT_EQ(k.heroKills, 1);
        EXPECT_EQ(k.streak, c.killerStreak + 1);
        EXPECT_EQ(v.deaths, c.victimDeaths + 1);
        EXPECT_EQ(v.streak, 0);
        // Above level 10 a death costs 100 gold, or all there is.
        EXPECT_EQ(v.gold, c.victimLevel > 10 ? 0 : 50);
        EXPECT_EQ(v.goldLost, c.victimLevel > 10 ? 50 : 0);
        EXPECT_FLOAT_EQ(victim->revivalTime, c.respawn);
        EXPECT_FALSE(victim->alive);
    }
    // Eight kills by the slot-6 hero, each adding 50 to team 1's score.
    EXPECT_EQ(presenter().TeamScore(1), 50 * 8);
}

// One kill by another player, then one by the local hero: the chat lines, the first-blood bonus,
// the team scores, and which side sees notices or floating numbers.
TEST_F(PlayKillsTest, FirstKillNoticeTeamScoreAndTheLocalNumbers) {
    CUnit* mage = Hero(0, 11, "Mage");
    CUnit* wolf = Hero(6, 11, "Wolf");
    CUnit* other = Hero(7, 3, "Bat");
    session.slots[0].gold = 500;
    presenter().ApplyKill(*mage, wolf->id);
    EXPECT_TRUE(presenter().FirstKillDone());
    ASSERT_EQ(screen->Hud().PlayChatLines().size(), 2u);
    EXPECT_EQ(screen->Hud().PlayChatLines()[0],
              "</C=ff0000>Wolf(nickWolf) killed </C=00ff00>[11]Mage(nickMage) +210 gold, streak 1");
    EXPECT_EQ(screen->Hud().PlayChatLines()[1], "First blood: nickWolf +300");
    // Equal levels of 11 pay (11+10)*10 = 210, plus 300 for the first kill.
    EXPECT_EQ(session.slots[6].gold, 210 + 300);
    // The level-11 victim loses 100 of its 500.
    EXPECT_EQ(session.slots[0].gold, 400);
    EXPECT_EQ(presenter().TeamScore(1), 50);
    EXPECT_EQ(presenter().TeamScore(0), 0);
    ASSERT_EQ(presenter().EventNotices().size(), 1u);  // the local hero lost gold
    EXPECT_EQ(presenter().EventNotices()[0].first, "You lost gold");
    EXPECT_TRUE(presenter().DamageNumbers().empty());  // the bounty floats only for its earner

    // The local player's kill: no second bonus, the bounty floats in yellow.
    presenter().ApplyKill(*other, mage->id);
    // Bat at level 3 pays (3+10)*10 = 130 to the level-11 mage; a victim below its killer adds no
    // level-gap term.
    EXPECT_EQ(session.slots[0].gold, 400 + 130);
    ASSERT_EQ(presenter().DamageNumbers().size(), 1u);
    EXPECT_EQ(presenter().DamageNumbers()[0].text, "130");
    EXPECT_EQ(presenter().DamageNumbers()[0].argb, 0xFFFFFF00u);
    EXPECT_EQ(presenter().TeamScore(0), 50);
}

TEST_F(PlayKillsTest, UnknownKillersPayNothingButTheVictimDies) {
    CUnit* mage = Hero(0, 5, "Mage");
    CUnit* wolf = Hero(6, 5, "Wolf");
    World().objectNames[static_cast<size_t>(wolf->id)].clear();
    // A negative id, a known object without a name, and ids past the object table all pay no one,
    // yet the victim still dies.
    for (int32_t killer : {-1, wolf->id, 32767, 1 << 30}) {
        mage->alive = 1;
        presenter().ApplyKill(*mage, killer);
        EXPECT_FALSE(mage->alive);
    }
    EXPECT_EQ(session.slots[6].gold, 0);
    EXPECT_EQ(session.slots[6].heroKills, 0);
    EXPECT_TRUE(screen->Hud().PlayChatLines().empty());
    EXPECT_FALSE(presenter().FirstKillDone());
    // One death for each of the four killers tried.
    EXPECT_EQ(session.slots[0].deaths, 4);

    // A team unit (owner 18) counts for slot 6; a creep pays its gold value.
    const int32_t creepId = harness.SpawnUnit("Creep", {300, 0, 300}, 24, 0);
    CUnit* creep = harness.Unit(0, creepId);
    creep->bountyGold = 37;
    const int32_t summonId = harness.SpawnUnit("Creep", {320, 0, 300}, 18, 1);
    World().objectNames[static_cast<size_t>(summonId)] = "Summon";
    World().objectOwners[static_cast<size_t>(summonId)] = 18;
    // The summon's kill is credited to slot 6 as gold and as a unit kill, paying the creep's
    // bountyGold of 37.
    presenter().ApplyKill(*creep, summonId);
    EXPECT_EQ(session.slots[6].gold, 37);
    EXPECT_EQ(session.slots[6].unitKills, 1);
}

TEST_F(PlayKillsTest, HpChangeNeverKillsAndNumbersHaveTheirLooks) {
    CUnit* mage = Hero(0, 5, "Mage");
    CUnit* wolf = Hero(6, 5, "Wolf");
    CGameCommandManager& commands = *harness.machine(0).commands;
    // Each call builds one CMD_HP_CHANGE record from the kind, keep flag and amount, passes it to
    // OnHpChange as a received record, then frees it.
    auto run = [&](uint32_t kind, uint32_t keep, float amount) {
        CGameCommand* r = commands.CreateCommand(CMD_HP_CHANGE);
        WriteRecord(*r,
                    HpChangeView{static_cast<uint8_t>(kind), static_cast<uint8_t>(keep), mage->id, wolf->id, amount});
        presenter().OnHpChange(*r);
        commands.FreeCommand(r);
    };
    mage->hitPoints = 100;
    run(2, 0, 30);
    EXPECT_FLOAT_EQ(mage->hitPoints, 70);
    // 500 damage against 70 HP stops at 1, so a change through this path leaves the unit alive.
    run(2, 0, 500);
    EXPECT_FLOAT_EQ(mage->hitPoints, 1.0f);
    run(0, 1, 50);  // keep-HP: only the effects hear of it
    EXPECT_FLOAT_EQ(mage->hitPoints, 1.0f);
    // Under kind 3 a negative amount raises hit points; -1e9 would pass the maximum, so it is
    // clamped there.
    run(3, 0, -1e9f);  // a heal stops at the maximum
    EXPECT_FLOAT_EQ(mage->hitPoints, mage->GetStat(STAT_MAX_HP));
    ASSERT_EQ(presenter().DamageNumbers().size(), 2u);  // kind 2 twice; kinds 0 and 3 float nothing
    EXPECT_EQ(presenter().DamageNumbers()[0].objectId, wolf->id);
    EXPECT_EQ(presenter().DamageNumbers()[0].text, "30");

    struct Look {
        int kind;
        float amount;
        const char* text;
        uint32_t argb;
    };
    // Kind 2 truncates 40.7 to "40". Kind 7 shows the magnitude and picks its colour by sign. Kind
    // 3 keeps the sign and turns red below zero.
    const Look looks[] = {
        {-1, 120, "120", 0xFFFFFF00u}, {1, 40, "miss", 0xFFFF0000u}, {2, 40.7f, "40", 0xFFFF0000u},
        {5, 12, "12", 0xFFBB5500u},    {7, -25, "25", 0xFF88FF88u},  {7, 25, "25", 0xFF5555FFu},
        {3, -4, "-4", 0xFFFF0000u},    {3, 4, "4", 0xFFFFFFFFu},
        // A record's amount may be anything: it shows bounded, never cast past an int.
        {3, 3e38f, "2000000000", 0xFFFFFFFFu}, {3, -3e38f, "-2000000000", 0xFFFF0000u},
        {7, -3e38f, "2000000000", 0xFF88FF88u}, {3, std::numeric_limits<float>::quiet_NaN(), "0", 0xFFFFFFFFu},
        {3, std::numeric_limits<float>::infinity(), "0", 0xFFFFFFFFu},
    };
    for (const Look& l : looks) {
        const CMatchPresenter::DamageNumber n = CMatchPresenter::DamageNumberLook(l.kind, l.amount);
        EXPECT_EQ(n.text, l.text) << l.kind;
        EXPECT_EQ(n.argb, l.argb) << l.kind;
    }
    // The bounty look, kind -1, is drawn at half scale.
    EXPECT_FLOAT_EQ(CMatchPresenter::DamageNumberLook(-1, 5).scale, 0.5f);
}

}  // namespace
