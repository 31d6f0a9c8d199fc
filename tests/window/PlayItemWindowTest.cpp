// An item carried on the pointer in the sample match, in a real window (under
// the test program's own Xvfb), from both sides: a right click on a storage
// place picks the potion up, and its icon then shows at the pointer over the
// ground, over the main panel's places it can be put down on and over the
// shop, whatever window the player clicked last. QOR_KEEP_SHOTS names a
// folder to keep the shots in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "platform/Input.h"
#include "screens/game/ItemShopWindow.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "tests/window/SampleMatchWindow.h"
#include "ui/UiButton.h"
#include "ui/UiFramedWindow.h"
#include "world/GameDataRegistry.h"
#include "world/InventoryItem.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {

class PlayItemWindow : public SampleMatchWindow, public ::testing::WithParamInterface<int32_t> {
protected:
    PlayItemWindow() { localSlot = GetParam(); }

    static UiPoint Middle(CUiObject& control) {
        const UiPoint at = control.GetAbsolutePos();
        return {at.x + control.Size().x / 2, at.y + control.Size().y / 2};
    }
    void ClickOn(int button, CUiObject& control) {
        const UiPoint m = Middle(control);
        Click(button, static_cast<int32_t>(m.x), static_cast<int32_t>(m.y));
    }
    // The square around the pointer that the carried icon covers, once the
    // pointer has rested there.
    std::vector<uint32_t> UnderPointer(int32_t x, int32_t y, const char* shot) {
        input->SetCursor(x, y);
        Frames(3);
        const std::vector<uint32_t> px = Screenshot();
        const uint32_t width = app->BackBufferWidth(), height = app->BackBufferHeight();
        Keep(px, width, height, shot);
        std::vector<uint32_t> square;
        if (px.size() != static_cast<size_t>(width) * height) return square;
        for (int32_t dy = -kHalf; dy < kHalf; ++dy)
            for (int32_t dx = -kHalf; dx < kHalf; ++dx)
                square.push_back(px[static_cast<size_t>(y + dy) * width + static_cast<size_t>(x + dx)] & 0xFFFFFF);
        return square;
    }
    // The match started and the local hero placed on open ground and selected.
    void StartWithTheHeroSelected(CPlayScreen** play, CUnit** hero) {
        *play = StartMatch();
        ASSERT_NE(*play, nullptr) << ErrorReport().Text();
        *hero = PlaceHero(Vec3(160, 0, 160));
        ASSERT_NE(*hero, nullptr);
        (*play)->Selection().selected = {(*hero)->id};
    }
    // Inside the icon's 38 pixels, clear of its edges.
    static constexpr int32_t kHalf = 15;
};

// How many pixels of two squares are the same colour, give or take the
// rounding of a blend.
int Alike(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int alike = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF));
        alike += d < 24;
    }
    return alike;
}

}  // namespace

TEST_P(PlayItemWindow, ACarriedItemShowsAtThePointerOverThePanelAndTheShop) {
    CPlayScreen* play = nullptr;
    CUnit* hero = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithTheHeroSelected(&play, &hero));
    play->Input().RefreshHud();
    CPlayMainPanel& panel = *play->Hud().MainPanel();
    CWorldObjectManager& world = app->Match().World();
    CInventoryItem* potion = world.CreateInventoryItem(FindGameRecord(CAT_ITEM, NameHash("Potion")), 0, 1);
    ASSERT_NE(potion, nullptr);
    play->Input().SetArmyItem(localSlot, 1, 0, potion);
    panel.RefreshStorage();
    Frames(2);

    // The player has clicked the panel (an empty storage place: nothing
    // happens but the panel coming to the front) and opened the shop.
    ClickOn(0, *panel.storage[5]);
    Tap(DIK_V);
    CItemShopWindow* shop = play->Hud().ShopWindow();
    ASSERT_TRUE(shop && !shop->HasFlags(UI_HIDDEN));

    ClickOn(1, *panel.storage[0]);
    ASSERT_EQ(play->Input().InputMode(), CPlayInput::INPUT_ITEM);
    ASSERT_EQ(panel.Held().item, potion);

    // Over the ground the icon shows as it is; the same picture shows over
    // the hero's empty item place and over the shop's free ground.
    const std::vector<uint32_t> icon = UnderPointer(300, 300, "carried-over-ground.jpg");
    ASSERT_EQ(icon.size(), static_cast<size_t>(4 * kHalf * kHalf));
    const int all = static_cast<int>(icon.size());
    const UiPoint slot = Middle(*panel.item[1]);
    const UiPoint shopAt = shop->GetAbsolutePos();
    const struct {
        const char* place;
        int32_t x, y;
    } places[] = {
        {"item place", static_cast<int32_t>(slot.x), static_cast<int32_t>(slot.y)},
        {"shop", static_cast<int32_t>(shopAt.x + 150), static_cast<int32_t>(shopAt.y + 200)},
    };
    for (const auto& p : places) {
        const std::vector<uint32_t> seen = UnderPointer(p.x, p.y, (std::string("carried-over-") + p.place + ".jpg").c_str());
        EXPECT_GT(Alike(icon, seen), all * 9 / 10) << "over the " << p.place;
    }
    // Still carried: the looks changed nothing.
    EXPECT_EQ(play->Input().InputMode(), CPlayInput::INPUT_ITEM);
}

// The pointer rests on the potion in the hero's first item place and its tip
// shows; a click drinks it, and the tip goes with it instead of standing
// over the empty place.
TEST_P(PlayItemWindow, APotionsTipGoesWhenThePotionUnderThePointerIsDrunk) {
    CPlayScreen* play = nullptr;
    CUnit* hero = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithTheHeroSelected(&play, &hero));
    CInventoryItem* potion =
        app->Match().World().CreateInventoryItem(FindGameRecord(CAT_ITEM, NameHash("Potion")), 0, 1);
    ASSERT_NE(potion, nullptr);
    hero->SetInventoryItem(0, potion);
    play->Input().RefreshHud();
    CUiButton& place = *play->Hud().MainPanel()->item[0];
    auto* tip = dynamic_cast<CUiFramedWindow*>(app->Ui().Tooltip());
    ASSERT_NE(tip, nullptr);

    const UiPoint m = Middle(place);
    input->SetCursor(static_cast<int32_t>(m.x), static_cast<int32_t>(m.y));
    ASSERT_TRUE(RunUntil([&] { return tip->Drawn(); }, 60)) << "no tip over the potion";
    EXPECT_EQ(tip->ShownElement(), &place);
    EXPECT_FALSE(tip->TextStatic()->GetText().empty());

    ClickOn(0, place);
    ASSERT_TRUE(RunUntil([&] { return hero->Item(0) == nullptr; }, 300)) << "the potion was not drunk";
    Frames(3);
    EXPECT_TRUE(place.Text().empty());
    EXPECT_FALSE(tip->Drawn()) << "the tip still reads: " << tip->TextStatic()->GetText();
}

// The tip of an item at the screen's right edge (the shop's last column)
// or at its foot (the panel's storage) shows whole on the screen, wherever
// on the item the pointer rests.
TEST_P(PlayItemWindow, AnItemsTipStaysWholeOnTheScreenAtItsEdges) {
    CPlayScreen* play = nullptr;
    CUnit* hero = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithTheHeroSelected(&play, &hero));
    CPlayMainPanel& panel = *play->Hud().MainPanel();
    for (size_t i = 0; i < panel.storage.size(); ++i) {
        CInventoryItem* potion =
            app->Match().World().CreateInventoryItem(FindGameRecord(CAT_ITEM, NameHash("Potion")), 0, 1);
        ASSERT_NE(potion, nullptr);
        play->Input().SetArmyItem(localSlot, 1, static_cast<int32_t>(i), potion);
    }
    panel.RefreshStorage();
    Tap(DIK_V);
    CItemShopWindow* shop = play->Hud().ShopWindow();
    ASSERT_TRUE(shop && !shop->HasFlags(UI_HIDDEN));
    auto* tip = dynamic_cast<CUiFramedWindow*>(app->Ui().Tooltip());
    ASSERT_NE(tip, nullptr);
    // The right-most, and then the lowest, of a row of places with a tip.
    auto rightMost = [](auto& places) {
        CUiObject* found = nullptr;
        for (CUiObject* p : places)
            if (p && !p->Text().empty() && (!found || p->GetAbsolutePos().x > found->GetAbsolutePos().x)) found = p;
        return found;
    };
    struct Place {
        const char* what;
        CUiObject* control;
    } places[] = {{"the shop's right-most item", rightMost(shop->items)},
                  {"the panel's right-most storage place", rightMost(panel.storage)}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        ASSERT_NE(place.control, nullptr);
        const UiPoint at = place.control->GetAbsolutePos(), size = place.control->Size();
        const int32_t corners[][2] = {{static_cast<int32_t>(at.x + size.x) - 2, static_cast<int32_t>(at.y + size.y) - 2},
                                      {static_cast<int32_t>(at.x) + 2, static_cast<int32_t>(at.y) + 2}};
        for (const auto& corner : corners) {
            input->SetCursor(0, 0);
            Frames(2);
            input->SetCursor(corner[0], corner[1]);
            ASSERT_TRUE(RunUntil([&] { return tip->Drawn() && tip->ShownElement() == place.control; }, 60))
                << "no tip at " << corner[0] << "," << corner[1];
            Frames(1);
            const UiPoint tipAt = tip->GetAbsolutePos(), tipSize = tip->Size();
            EXPECT_GE(tipAt.x, 0.0f);
            EXPECT_GE(tipAt.y, 0.0f);
            EXPECT_LE(tipAt.x + tipSize.x, static_cast<float>(app->Ui().kScreenWidth))
                << "the tip runs off the right edge from " << corner[0] << "," << corner[1];
            EXPECT_LE(tipAt.y + tipSize.y, static_cast<float>(app->Ui().kScreenHeight))
                << "the tip runs off the foot from " << corner[0] << "," << corner[1];
        }
    }
}

// The Light's first place and the Darkness's first place.
INSTANTIATE_TEST_SUITE_P(BothSides, PlayItemWindow, ::testing::Values(0, 6));
