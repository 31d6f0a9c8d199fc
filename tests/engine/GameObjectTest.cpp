/*
 * Tests CGameObject: how its action clock advances, what Init builds and destruction releases,
 * when action and attached effects switch on, effect detaching, freezing, bare models, rendering,
 * and walk-grid marking. HeroWorld ties a model folder to bound effect and ribbon managers, so
 * each fixture or local HeroWorld starts with empty pools. Hero writes the glow effect file before
 * loading the hero model, which refers to it. RunningHero calls Init, then one short Update, so
 * tests begin with the action already running.
 */
#include "engine/render/GameObject.h"

#include <gtest/gtest.h>

#include "engine/effects/EffectManager.h"
#include "engine/render/WalkGridView.h"
#include "engine/effects/RibbonManager.h"
#include "tests/fixtures/EffectWorld.h"
#include "tests/fixtures/ModelFolder.h"
#include "tests/fixtures/TestMatch.h"
#include "tools/EffectFileWriter.h"
#include "world/PathFinder.h"
#include "world/WalkGrid.h"

using namespace platform;

namespace {

// The hero's effect: one layer that emits for glowSeconds (0: for ever).
void WriteGlow(ModelFolder& models, float glowSeconds) {
    EffectFileLayer layer = BillboardLayer("");
    layer.values.emissionDuration = glowSeconds;
    layer.values.particleLife = 1.0f;
    layer.values.emissionInterval = 0.1f;
    models.folder.WriteLoose("GLOW.DRE", WriteEffectFile(MakeEffectFile({layer})));
}

struct HeroWorld {
    ModelFolder models;
    CBound<CEffectManager> effects;
    CBound<CRibbonManager> ribbons;
    float glowSeconds = 5;
    bool glowWritten = false;

    // The glow file is written on the first call only, so glowSeconds must be set before Hero or
    // RunningHero is first called on this world.
    CModelResource* Hero() {
        if (!glowWritten) WriteGlow(models, glowSeconds);
        glowWritten = true;
        CModelResource* model = models.Load(HeroModelFile(), "HERO.DRC");
        EXPECT_NE(model, nullptr) << models.folder.report.Text();
        if (model) model->AddRef();  // the object's own reference
        return model;
    }
    // A hero whose action runs: the first update only clears the start.
    std::unique_ptr<CGameObject> RunningHero() {
        auto object = std::make_unique<CGameObject>();
        object->Init(7, Vec3(), nullptr, Hero(), 0, 0, 1.0f);
        object->Update(0.01f);
        return object;
    }
};

// Each TEST_F gets a fresh HeroWorld, so effect and ribbon counts start at zero.
struct GameObjectFixture : ::testing::Test, HeroWorld {};

}  // namespace

TEST(GameObjectTime, HoldsOrWraps) {
    // AdvanceTime gets an action length of 1. Holding, 0.5 + 0.7 stops just under 1 and sets
    // finished. Wrapping, 0.5 + 0.7 = 1.2 becomes 0.2, and 0.5 + 2.7 = 3.2 also becomes 0.2, so
    // wrapping is modulo; either way restarted is set once.
    struct Case {
        uint32_t hold;
        float start, dt, expectTime;
        uint32_t finished, restarted;
    } cases[] = {
        {1, 0.5f, 0.7f, 1.0f - 0.000001f, 1, 0},
        {0, 0.5f, 0.7f, 0.2f, 0, 1},
        {0, 0.5f, 2.7f, 0.2f, 0, 1},
        {0, 0.5f, 0.5f, 1.0f, 0, 0},  // exactly the length is not past it
        {1, 0.2f, 0.3f, 0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        CGameObject object;
        object.holdAtEnd = c.hold;
        object.time = c.start;
        // Cleared so the check sees only what this AdvanceTime call sets.
        object.restarted = 0;
        object.AdvanceTime(c.dt, 1.0f);
        EXPECT_NEAR(object.time, c.expectTime, 1e-5f) << c.start << "+" << c.dt;
        EXPECT_EQ(object.finished, c.finished);
        EXPECT_EQ(object.restarted, c.restarted);
    }
}

TEST_F(GameObjectFixture, InitBuildsChildrenAttachedEffectsAndTrail) {
    auto hero = RunningHero();
    EXPECT_EQ(hero->Children().size(), 1u);
    EXPECT_EQ(hero->AttachedEffects().size(), 1u);
    EXPECT_EQ(hero->bones.size(), 2u);
    ASSERT_NE(hero->ribbon, nullptr);
    EXPECT_EQ(ribbons.Count(), 2u);  // the sub-model's mesh has the ribbon frames too
    EXPECT_EQ(hero->Action().name, "WALK");
    // Destroying the object releases every ribbon and effect instance it created.
    hero.reset();
    EXPECT_EQ(ribbons.Count(), 0u);
    EXPECT_EQ(effects.LiveCount(), 0u);
}

TEST(GameObjectEvents, EventWindows) {
    struct Case {
        float layerDuration, at;
        bool oneShotStarted, attachedLit;
    } cases[] = {
        {5, 0.35f, false, true},  {5, 0.45f, true, true},  {5, 0.55f, true, false},
        {5, 0.65f, false, false}, {0, 0.65f, true, false},  // an endless effect has no window
    };
    for (const Case& c : cases) {
        // A fresh world per case, since glowSeconds is read only when the glow file is first
        // written.
        HeroWorld f;
        f.glowSeconds = c.layerDuration;
        auto hero = f.RunningHero();
        // Steps from the time left by RunningHero to exactly c.at.
        hero->Update(c.at - hero->time);
        EXPECT_EQ(hero->ActionEffects().size(), c.oneShotStarted ? 1u : 0u) << c.at;
        EXPECT_EQ(hero->AttachedEnabled()[0], c.attachedLit ? 1u : 0u) << c.at;
        hero->Update(0.01f);  // still inside: started once only
        EXPECT_LE(hero->ActionEffects().size(), 1u);
    }
}

TEST_F(GameObjectFixture, WrapRestartsOneShotsAndStartsThemAgain) {
    auto hero = RunningHero();
    // 0.01 + 0.44 = 0.45, inside the one-shot's window.
    hero->Update(0.44f);
    ASSERT_EQ(hero->ActionEffects().size(), 1u);
    CEffectInstance* first = hero->ActionEffects().front();
    hero->Update(0.3f);
    float before = first->elapsed;
    // 0.45 + 0.3 + 0.3 = 1.05, past the length of 1.
    hero->Update(0.3f);  // wraps to about 0.05
    EXPECT_EQ(hero->restarted, 1u);
    // 0.05 + 0.4 = 0.45: the first one-shot was restarted, and the window opens again, adding a
    // second.
    hero->Update(0.4f);  // restart handled, then into the window again
    EXPECT_LT(first->elapsed, before);
    EXPECT_EQ(hero->ActionEffects().size(), 2u);
}

TEST_F(GameObjectFixture, DetachedEffectsGoBackToTheirOwnPools) {
    auto hero = RunningHero();
    hero->Update(0.44f);
    NoObjects none;
    hero->ExtraEffects().push_back(effects.CreateLinkEffect(none, -1, -1, nullptr, 0));
    ASSERT_EQ(effects.LiveCount(), 3u);
    CResource* glow = hero->GetModel()->Effects()[0].effect;
    int32_t refs = glow->RefCount();
    hero->DetachEffects();
    EXPECT_EQ(effects.LiveCount(), 0u);
    // After detaching, every instance block of the pool's chunk is free again.
    EXPECT_EQ(effects.FreeInstances(), effects.InstancePool().BlocksPerChunk());
    EXPECT_EQ(effects.FreeLinks(), 20u);
    EXPECT_EQ(glow->RefCount(), refs - 2);
    EXPECT_TRUE(hero->Children().empty());
}

TEST_F(GameObjectFixture, FrozenObjectEndsWithItsEffectsUnlessHeld) {
    auto hero = RunningHero();
    hero->DetachEffects();
    hero->flags |= SO_FROZEN;
    EXPECT_EQ(hero->Update(0.1f), 0);
    // A second reference keeps a frozen object alive; Update returns 1 instead of 0.
    hero->refCount = 2;
    EXPECT_EQ(hero->Update(0.1f), 1);
}

TEST_F(GameObjectFixture, ModelWithoutActionsIsSkipped) {
    ModelFile f = HeroModelFile();
    // With no actions or sub-models, Update and Render must still run without an action to play.
    f.actions.clear();
    f.subModels.clear();
    CModelResource* model = models.Load(f, "BARE.DRC");
    ASSERT_NE(model, nullptr);
    model->AddRef();
    CGameObject object;
    object.Init(0, Vec3(), nullptr, model, 0, 0, 1.0f);
    EXPECT_FALSE(object.HasAction());
    EXPECT_EQ(object.Update(0.5f), 1);
    object.Render();
}

TEST_F(GameObjectFixture, RenderDrawsTheModelAndItsChild) {
    auto hero = RunningHero();
    hero->flags |= SO_VISIBLE;
    models.device.ClearLog();
    hero->Render();
    EXPECT_GE(models.device.DrawCount(), 2u);
    Matrix set;
    models.device.GetTransform(TS_WORLD, &set);
    // The last world transform set is the child's, so the child is drawn after the model.
    EXPECT_EQ(set(3, 0), hero->Children().front()->world(3, 0));
}

TEST(GridCellWord, MarkAndUnmarkKeepTheGridFlags) {
    struct Case {
        uint32_t before, marked, unmarked;
    } cases[] = {
        {0, 0x10, 0},
        {0x10, 0x30, 0},
        {0x30, 0x50, 0x10},
        {0x10000000, 0x10000010, 0x10000000},
        {0x10000030, 0x10000050, 0x10000010},  // a flagged cell keeps its other occupant
        {0x0FFFFFF0, 0x0FFFFFF0, 0x0FFFFFD0},  // a full count stays full
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MarkCellWord(c.before), c.marked) << std::hex << c.before;
        EXPECT_EQ(UnmarkCellWord(c.before), c.unmarked) << std::hex << c.before;
    }
    // Traced from the cases: 0 marks to 0x10, then 0x30, and unmarks back through 0x10 to 0. Two
    // marks and two unmarks always return to the start, and the bits from 0x10000000 upward are
    // left as they were.
    for (uint32_t word : {0u, 0x10u, 0x30u, 0x10000000u, 0x30000010u})
        EXPECT_EQ(UnmarkCellWord(UnmarkCellWord(MarkCellWord(MarkCellWord(word)))), word) << std::hex << word;
}

// An object that stands in a world marks the walk grid that world gives it.
class CGridObject : public CGameObject {
public:
    explicit CGridObject(CWalkGridView& grid) : m_grid(grid) {}
    // The object marks the test's own grid, which must outlive it.
    CWalkGridView* FootprintGrid() const override { return &m_grid; }

private:
    CWalkGridView& m_grid;
};

TEST(GridFootprint, MarksOnlyCellsInsideTheGrid) {
    TestMatch match;
    CWalkGrid& walkGrid = match.map.terrain.PathFinder().walkGrid();
    ASSERT_EQ(walkGrid.Setup(4, 3, 10.9f), 1);  // whole cells of 10
    CWalkGridView& grid = *walkGrid.view();
    uint32_t* cells = grid.cells;
    cells[0] = 0x10000000;
    CGridObject object(grid);
    object.bounds.innerBox[3] = Vec3(-25, 0, -5);
    object.bounds.innerBox[1] = Vec3(15, 0, 45);
    object.OccupyGrid(1);
    // Without SO_OCCUPIES_GRID, OccupyGrid changes nothing.
    EXPECT_EQ(cells[1], 0u) << "needs the occupying flag";
    object.flags |= SO_OCCUPIES_GRID;
    object.OccupyGrid(1);
    object.OccupyGrid(1);  // already marked: nothing
    // The rect keeps the unclipped bounds: -25 / 10 truncates to -2, and 45 / 10 gives 4. Only the
    // cells in columns 0 to 1 and rows 0 to 2, inside the 4 x 3 grid, are marked. The repeated
    // call adds no second mark, so cells read 0x10 rather than 0x30.
    EXPECT_EQ(object.gridRect[0], -2);
    EXPECT_EQ(object.gridRect[3], 4);
    uint32_t expected[4 * 3] = {0x10000010, 0x10, 0, 0, 0x10, 0x10, 0, 0, 0x10, 0x10, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(cells[i], expected[i]) << i;
    object.VacateGrid(1);
    // A second vacate is a no-op, so the cells return to how they started, cell 0's high flag
    // included.
    object.VacateGrid(1);
    EXPECT_EQ(cells[0], 0x10000000u);
    for (int i = 1; i < 12; ++i) EXPECT_EQ(cells[i], 0u) << i;

    grid.cellSize = 0.5f;  // truncates to no cell at all
    object.OccupyGrid(1);
    for (int i = 1; i < 12; ++i) EXPECT_EQ(cells[i], 0u) << i;
}
