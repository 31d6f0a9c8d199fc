// A right-click move in the sample match, in a real window (under the test
// program's own Xvfb): the selected hero walks to the clicked
// ground, the move marker plays there, and the main panel stands at the
// bottom of the screen; an aimed area skill lays its ring on the ground
// under the pointer, and a skill button's tip goes when the pointer leaves
// the button for the ground; a walking hero shows, with its bar, in every
// frame of its walk. QOR_KEEP_SHOTS names a folder to keep the shots in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "platform/Input.h"
#include "screens/game/MiniMap.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "ui/UiButton.h"
#include "ui/UiFramedWindow.h"
#include "ui/UiManager.h"
#include "tests/window/SampleMatchWindow.h"
#include "tools/SampleHeroModels.h"
#include "world/GameDataRecord.h"
#include "world/SkillInstance.h"
#include "world/SkillLevelRecord.h"
#include "world/SkillRecord.h"
#include "world/SightGrid.h"
#include "world/TerrainEngine.h"
#include "world/UnitActions.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {

class PlayOrderWindow : public SampleMatchWindow {
protected:
    // The hero placed in view and selected, its first skill learned and
    // aimed at a ground area of 40 units, with the mana to cast it; null
    // when the sample hero has no skill.
    CUnit* HeroWithAnAreaSkill(CPlayScreen* play) {
        CUnit* hero = PlaceHero(Vec3(160, 0, 160));
        if (!hero || hero->skills.empty()) return nullptr;
        const Vec3 start = hero->position;
        play->Camera()->SetLookAt(start + Vec3(0, 260, -220), start, 0.785398f);
        play->Selection().selected = {hero->id};
        CSkillInstance& skill = *hero->skills[0];
        skill.level = 1;
        skill.record->flags = 0x10;
        skill.record->skillWord2 = 3;
        skill.record->levels[0]->amount[3] = ::FloatBits(40.0f);
        hero->stats.final[STAT_MAX_MANA] = 1000;
        hero->mana = 1000;
        play->Input().RefreshHud();
        return hero;
    }
};

bool Grey(uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r > 90 && std::abs(r - g) < 40 && std::abs(g - b) < 40;
}

int ColourDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
    return d;
}

// The sample ring's light blue, through the map's light and haze.
bool RingBlue(uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return b > 150 && b > r + 60 && g > r;
}

}  // namespace

TEST_F(PlayOrderWindow, ARightClickWalksTheHeroUnderTheMainPanel) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr) << ErrorReport().Text();
    CWorldObject* hero = PlaceHero(Vec3(160, 0, 160));
    ASSERT_NE(hero, nullptr);
    const Vec3 start = hero->position;
    play->Camera()->SetLookAt(start + Vec3(0, 260, -220), start, 0.785398f);
    Frames(3);

    // The hero selected, as Space does; the panel shows it.
    play->Selection().selected = {hero->id};
    play->Input().RefreshHud();
    Frames(2);
    ASSERT_EQ(play->Hud().MainPanel()->SelectedIndex(), hero->id);

    // A right click on the ground to its left: the hero walks there and the
    // move marker plays on the spot, drawn over the ground.
    const Vec3 goal = start + Vec3(-60, 0, 0);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(OnScreen(*play->Camera(), goal, &x, &y));
    const uint32_t width = app->BackBufferWidth(), height = app->BackBufferHeight();
    input->SetCursor(x, y);
    Frames(2);
    const std::vector<uint32_t> bare = Screenshot();
    input->SetButton(1, true);
    Frames(1);
    input->SetButton(1, false);
    Frames(1);
    ASSERT_NE(play->ClickMarkers().Active(), nullptr);
    EXPECT_LT(std::fabs(play->Input().ClickMarkerPoint().x - goal.x), 10.0f);
    const std::vector<uint32_t> marked = Screenshot();
    ASSERT_EQ(bare.size(), static_cast<size_t>(width) * height);
    ASSERT_EQ(marked.size(), bare.size());
    Keep(marked, width, height, "move-marker.jpg");
    int changed = 0;
    for (int32_t row = std::max(0, y - 24); row < std::min(static_cast<int32_t>(height), y + 24); ++row)
        for (int32_t column = std::max(0, x - 24); column < std::min(static_cast<int32_t>(width), x + 24); ++column) {
            const size_t at = static_cast<size_t>(row) * width + static_cast<size_t>(column);
            changed += ColourDistance(bare[at], marked[at]) > 60;
        }
    EXPECT_GT(changed, 100) << "the marker shows on " << changed << " pixels around the clicked spot";
    input->SetCursor(512, 300);
    ASSERT_TRUE(RunUntil([&] { return std::fabs(hero->position.x - start.x) > 30.0f; }, 600))
        << "the hero stays at " << hero->position.x;
    EXPECT_LT(hero->position.x, start.x);

    const std::vector<uint32_t> px = Screenshot();
    ASSERT_EQ(px.size(), static_cast<size_t>(width) * height);
    // The main panel's grey covers the bottom right of the screen, beside the minimap.
    int grey = 0, samples = 0;
    for (uint32_t y = 572; y < 760 && y < height; y += 8)
        for (uint32_t x = 560; x < 1016 && x < width; x += 8) {
            ++samples;
            grey += Grey(px[y * width + x]);
        }
    EXPECT_GT(grey, samples / 2) << grey << " of " << samples;
}

TEST_F(PlayOrderWindow, AnAimedAreaSkillLaysItsRingOnTheGroundUnderThePointer) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr) << ErrorReport().Text();
    CUnit* hero = HeroWithAnAreaSkill(play);
    ASSERT_NE(hero, nullptr);
    const Vec3 start = hero->position;
    Frames(3);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(OnScreen(*play->Camera(), start + Vec3(70, 0, 0), &x, &y));
    input->SetCursor(x, y);
    Frames(2);

    // Blue pixels around the pointer, before and while the skill is aimed.
    const uint32_t width = app->BackBufferWidth(), height = app->BackBufferHeight();
    const int32_t left = std::max(0, x - 140), right = std::min(static_cast<int32_t>(width), x + 140);
    const int32_t top = std::max(0, y - 140), bottom = std::min(static_cast<int32_t>(height), y + 140);
    auto blueAround = [&](const std::vector<uint32_t>& px) {
        int n = 0;
        for (int32_t row = top; row < bottom; ++row)
            for (int32_t column = left; column < right; ++column)
                n += RingBlue(px[static_cast<size_t>(row) * width + static_cast<size_t>(column)]);
        return n;
    };
    const std::vector<uint32_t> plain = Screenshot();
    ASSERT_EQ(plain.size(), static_cast<size_t>(width) * height);
    ASSERT_EQ(play->Hud().MainPanel()->UseSlot(0, 0), 1);
    Frames(3);
    ASSERT_EQ(play->Input().InputMode(), CPlayInput::INPUT_SKILL);
    ASSERT_TRUE(app->Match().Terrain().GroundMarkerShown());
    const std::vector<uint32_t> aimed = Screenshot();
    Keep(aimed, width, height, "area-skill-ring.jpg");
    EXPECT_GT(blueAround(aimed), blueAround(plain) + 1000) << blueAround(aimed) << " against " << blueAround(plain);

    // Esc lets the ground go.
    Tap(DIK_ESCAPE);
    Frames(2);
    EXPECT_FALSE(app->Match().Terrain().GroundMarkerShown());
}

// The tip of a skill's button shows while the pointer rests on the button and
// goes when the pointer leaves it for the ground, where the skill is aimed.
TEST_F(PlayOrderWindow, ASkillButtonsTipGoesWhenThePointerLeavesForTheGround) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr) << ErrorReport().Text();
    CUnit* hero = HeroWithAnAreaSkill(play);
    ASSERT_NE(hero, nullptr);
    const Vec3 start = hero->position;
    Frames(3);
    auto* tip = dynamic_cast<CUiFramedWindow*>(app->Ui().Tooltip());
    ASSERT_NE(tip, nullptr);
    CUiButton* button = play->Hud().MainPanel()->skill[0];
    ASSERT_TRUE(button && !button->HasFlags(UI_HIDDEN));
    ASSERT_FALSE(button->Text().empty());

    // Resting on the middle of the button, well past the tip's delay.
    const UiPoint at = button->GetAbsolutePos();
    input->SetCursor(static_cast<int32_t>(at.x + button->Size().x / 2),
                     static_cast<int32_t>(at.y + button->Size().y / 2));
    Frames(40);
    ASSERT_TRUE(tip->Drawn());
    EXPECT_EQ(tip->ShownElement(), button);

    // Aimed with its key, then the pointer goes out over the ground.
    ASSERT_EQ(play->Hud().MainPanel()->UseSlot(0, 0), 1);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(OnScreen(*play->Camera(), start + Vec3(70, 0, 0), &x, &y));
    input->SetCursor(x, y);
    Frames(3);
    ASSERT_EQ(play->Input().InputMode(), CPlayInput::INPUT_SKILL);
    EXPECT_FALSE(tip->Drawn());
    Frames(40);
    EXPECT_FALSE(tip->Drawn());
    // Let go with Esc: still no tip over the ground.
    Tap(DIK_ESCAPE);
    Frames(40);
    EXPECT_FALSE(tip->Drawn());
}

namespace {

// The Night Blade's crimson figure as the match lights it: red well above
// green and blue, which neither the ground's greens, browns and greys nor the
// HUD's colours reach.
bool Crimson(uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r >= 90 && r > 2 * g + 10 && r > 2 * b + 10;
}

// The fill of the local player's own unit bar, and the selection ring of
// an own unit (the sample ring picture tinted green).
constexpr uint32_t kOwnBarFill = 0xFFCC00, kOwnRing = 0x004000;

// A walk of the local hero of the given slot.
class PlayWalkWindow : public SampleMatchWindow, public ::testing::WithParamInterface<int32_t> {
protected:
    PlayWalkWindow() {
        localSlot = GetParam();
        heroName = "Night Blade";
    }
};

}  // namespace

// Each leg of the walk starts with a right click on the ground and a turn
// towards it: in every frame from the click until the hero stands at its
// goal, its figure shows around its place on the screen, on its ring and
// with its bar above, and once it stands it stands upright.
TEST_P(PlayWalkWindow, TheWalkingHeroIsDrawnInEveryFrameAndStandsUprightAfterItsTurns) {
    app->Options().showUnitHP = 1;
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr) << ErrorReport().Text();
    // Out of the creeps' reach, so that the walk is only a walk.
    CUnit* hero = PlaceHeroInView(*play, Vec3(160, 0, 200));
    ASSERT_NE(hero, nullptr);
    Frames(3);
    const uint32_t width = app->BackBufferWidth(), height = app->BackBufferHeight();

    // What the screen shows of the hero: figure pixels around its middle,
    // ring pixels around its feet and bar pixels above it.
    struct Seen {
        int figure = 0, ring = 0, bar = 0;
        bool Whole() const { return figure >= 150 && ring >= 100 && bar >= 20; }
    };
    auto look = [&](const char* name) {
        Seen seen;
        const std::vector<uint32_t> px = Screenshot();
        int32_t x = 0, y = 0;
        if (px.size() != static_cast<size_t>(width) * height ||
            !OnScreen(*play->Camera(), hero->position + Vec3(0, kSampleHeroHeight / 2, 0), &x, &y))
            return seen;
        for (int32_t row = std::max(0, y - 80); row < std::min(static_cast<int32_t>(height), y + 50); ++row)
            for (int32_t column = std::max(0, x - 50); column < std::min(static_cast<int32_t>(width), x + 50);
                 ++column) {
                const uint32_t p = px[static_cast<size_t>(row) * width + static_cast<size_t>(column)] & 0xFFFFFF;
                seen.figure += Crimson(p);
                seen.ring += p == kOwnRing;
                seen.bar += p == kOwnBarFill;
            }
        if (name) Keep(px, width, height, name);
        return seen;
    };
    const Seen standing = look("walk-standing.jpg");
    ASSERT_TRUE(standing.Whole()) << "the standing hero shows on " << standing.figure << " pixels, its ring on "
                                  << standing.ring << " and its bar on " << standing.bar;

    const struct {
        Vec3 offset;
        const char* name;
    } legs[] = {{{-60, 0, 0}, "left"}, {{50, 0, 45}, "right and away"}, {{10, 0, -45}, "towards the camera"}};
    for (const auto& leg : legs) {
        SCOPED_TRACE(leg.name);
        const Vec3 goal = hero->position + leg.offset;
        int32_t x = 0, y = 0;
        ASSERT_TRUE(OnScreen(*play->Camera(), goal, &x, &y));
        input->SetCursor(x, y);
        Frames(2);
        input->SetButton(1, true);
        int walked = 0;
        Vec3 last = hero->position;
        for (int frame = 0; frame < 900; ++frame) {
            app->RenderStep();
            if (frame == 0) input->SetButton(1, false);
            const bool moved = hero->position.x != last.x || hero->position.z != last.z;
            last = hero->position;
            if (!moved) {
                if (walked > 0 && hero->playedAction != kActionWalk) break;
                continue;
            }
            ++walked;
            const Seen seen = look(nullptr);
            if (!seen.Whole()) look("walk-lost.jpg");
            ASSERT_TRUE(seen.Whole()) << "walking frame " << walked << ": the figure shows on " << seen.figure
                                      << " pixels, the ring on " << seen.ring << " and the bar on " << seen.bar;
        }
        // A leg takes some thirty frames on a quiet machine; a loaded one
        // stretches each frame's step (the sound's and the network's threads
        // step the shared clock while a frame draws), so fewer frames cover
        // it. Enough of them must still have been looked at.
        EXPECT_GT(walked, 4) << "the hero hardly walked";
        // The walk ends on the walk grid's cell of the goal.
        EXPECT_LT(std::hypot(hero->position.x - goal.x, hero->position.z - goal.z), 8.0f)
            << "the hero stands at " << hero->position.x << ", " << hero->position.z;

        // Upright: the transform keeps the model's up on the world's up.
        Frames(2);
        const Vec3 up = Vec3Normalize(Vec3(hero->world(1, 0), hero->world(1, 1), hero->world(1, 2)));
        EXPECT_GT(up.y, 0.99f) << "the hero leans: its up is " << up.x << ", " << up.y << ", " << up.z;
        const Seen after = look("walk-arrived.jpg");
        EXPECT_GE(after.figure, 150) << "the hero at its goal shows on " << after.figure << " pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, PlayWalkWindow, ::testing::Values(0, 6),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param < 6 ? std::string("Light") : std::string("Darkness");
                         });

namespace {

// An area skill aimed from the given slot's hero.
class PlaySkillOnMinimapWindow : public PlayOrderWindow, public ::testing::WithParamInterface<int32_t> {
protected:
    PlaySkillOnMinimapWindow() { localSlot = GetParam(); }
};

}  // namespace

// While an area skill waits for its point, a click on the minimap names the
// map point under the pointer as the ground: the skill is cast there when the
// team sees it, and refused with a notice on the fog, as a click on the
// ground is.
TEST_P(PlaySkillOnMinimapWindow, AClickOnTheMinimapCastsTheAimedSkillOnSeenGroundOnly) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr) << ErrorReport().Text();
    CUnit* hero = HeroWithAnAreaSkill(play);
    ASSERT_NE(hero, nullptr);
    CSkillInstance& skill = *hero->skills[0];
    Frames(3);
    const CMiniMap minimap = CMiniMap(play->Match().Map().minimapRect());
    // A corner of the map that the team does not see.
    const CSightGrid* sight = app->Match().World().sightGrid;
    ASSERT_NE(sight, nullptr);
    const float w = app->Match().Terrain().worldWidth(), d = app->Match().Terrain().worldDepth();
    Vec3 fog(-1, 0, -1);
    for (const Vec3& corner : {Vec3(30, 0, d - 30), Vec3(w - 30, 0, 30), Vec3(30, 0, 30), Vec3(w - 30, 0, d - 30)})
        if (fog.x < 0 && sight->GetCell(corner, -1) <= 0) fog = corner;
    ASSERT_GE(fog.x, 0.0f) << "the team sees every corner of the map";
    const struct {
        Vec3 point;
        bool seen;
    } cases[] = {{fog, false}, {hero->position + Vec3(30, 0, 0), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen ? "seen ground" : "fog");
        int32_t x = 0, y = 0;
        ASSERT_TRUE(minimap.MapToScreen(c.point.x, c.point.z, &x, &y));
        ASSERT_EQ(play->Hud().MainPanel()->UseSlot(0, 0), 1);
        Frames(2);
        ASSERT_EQ(play->Input().InputMode(), CPlayInput::INPUT_SKILL);
        const Vec3 start = hero->position;
        Click(0, x, y);
        Frames(30);
        if (c.seen) {
            // Cast: its cooldown runs, and the hero stepped towards the spot.
            EXPECT_FALSE(skill.IsReady()) << "the skill was not cast";
            EXPECT_GT(hero->position.x, start.x);
        } else {
            EXPECT_TRUE(skill.IsReady());
            EXPECT_EQ(play->Input().InputMode(), CPlayInput::INPUT_SKILL) << "a refused point keeps the skill aimed";
            Tap(DIK_ESCAPE);
            Frames(2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, PlaySkillOnMinimapWindow, ::testing::Values(0, 6),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param < 6 ? std::string("Light") : std::string("Darkness");
                         });

namespace {

// The sample's practice hero of a side, as the loading screen makes it.
class PlayFirstSkillWindow : public PlayOrderWindow, public ::testing::WithParamInterface<int32_t> {
protected:
    PlayFirstSkillWindow() {
        localSlot = GetParam();
        heroName = localSlot < 6 ? "Night Blade" : "Silver Hunter";
    }
};

}  // namespace

// A match's hero starts with a point and its first skill unlearned: Alt+Q
// learns it (its point button goes), and Q uses it at once: its glow shows
// on the hero, its mana drops by the level's cost and its hit points grow.
TEST_P(PlayFirstSkillWindow, AltQLearnsTheFirstSkillAndQUsesIt) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr) << ErrorReport().Text();
    CUnit* hero = PlaceHeroInView(*play, Vec3(160, 0, 160));
    ASSERT_NE(hero, nullptr);
    ASSERT_FALSE(hero->skills.empty());
    CSkillInstance& skill = *hero->skills[0];
    ASSERT_EQ(skill.level, 0) << "learned before its point was spent";
    CUiButton* learn = play->Hud().MainPanel()->skillPoint[0];
    ASSERT_NE(learn, nullptr);
    Frames(3);
    EXPECT_FALSE(learn->HasFlags(UI_HIDDEN)) << "no point to spend shows";

    input->SetKey(DIK_LMENU, true);
    Tap(DIK_Q);
    input->SetKey(DIK_LMENU, false);
    Frames(2);
    ASSERT_EQ(skill.level, 1) << "Alt+Q learned nothing";
    EXPECT_TRUE(learn->HasFlags(UI_HIDDEN)) << "the spent point's button stays";

    const CSkillLevelRecord* level = skill.LevelRecord();
    ASSERT_NE(level, nullptr);
    const float mana = hero->mana, hitPoints = hero->hitPoints;
    const size_t shown = hero->ExtraEffects().size();
    size_t most = shown;
    float lowest = mana;
    Tap(DIK_Q);
    RunUntil([&] {
        most = std::max(most, hero->ExtraEffects().size());
        lowest = std::min(lowest, hero->mana);
        return hero->hitPoints > hitPoints + 50.0f && most > shown;
    }, 600);
    EXPECT_GT(most, shown) << "the use shows nothing on the hero";
    EXPECT_GT(hero->hitPoints, hitPoints + 50.0f) << "the use healed nothing";
    // The hero's mana flows back between the frames that look: on a loaded
    // machine a frame's worth may come before the first look after the use.
    EXPECT_LT(lowest, mana - level->manaCost / 2) << "the use cost no mana";
    EXPECT_GE(lowest, mana - level->manaCost - 1.0f) << "the use cost more than its mana";
}

INSTANTIATE_TEST_SUITE_P(Sides, PlayFirstSkillWindow, ::testing::Values(0, 6),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param < 6 ? std::string("Light") : std::string("Darkness");
                         });
