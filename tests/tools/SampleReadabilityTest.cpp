// What a newcomer reads on the sample folder's screens: every text the
// client writes stands in colours that read on the ground under it (the
// ground the layout gives the control itself, a control under it, or its
// window), the marked-up colours the client puts into it included; tabs and
// cards carry words; a static the client only shows carries its own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/NameHash.h"
#include "tools/ChatLayouts.h"
#include "tools/CommunityLayouts.h"
#include "tools/HudLayouts.h"
#include "tools/LobbyLayouts.h"
#include "tools/LoginLayouts.h"
#include "tools/MainPanelLayouts.h"
#include "tools/MarketLayouts.h"
#include "tools/MenuLayouts.h"
#include "tools/PlayInputLayouts.h"
#include "tools/PlayLayouts.h"
#include "tools/ResultLayouts.h"
#include "tools/SamplePlayResources.h"
#include "tools/RoomLayouts.h"
#include "tools/SampleGameData.h"
#include "tools/ShopLayouts.h"
#include "tools/StatusPanelLayouts.h"
#include "tools/UiLayouts.h"
#include "world/GameDataRegistry.h"
#include "world/UnitData.h"
#include "world/WorldObject.h"

namespace {

struct Rgb {
    float r, g, b;
};

Rgb FromHex(uint32_t rgb) {
    return {static_cast<float>(rgb >> 16 & 0xFF) / 255.0f, static_cast<float>(rgb >> 8 & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f};
}

// The contrast of two colours as screen readers of text weigh it: 1 for the
// same colour, 21 for black on white; 3 is the least for large, plain text.
double Contrast(Rgb a, Rgb b) {
    auto channel = [](float c) { return c <= 0.03928f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    auto luminance = [&](Rgb c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
constexpr double kReadable = 3.0;

const LayoutRecordSpec* Find(const LayoutFileSpec& layout, const std::string& name) {
    for (const LayoutRecordSpec& c : layout.children)
        if (c.name == name) return &c;
    return nullptr;
}

// The caption of a button or check button record: the string after the
// state pictures of its part.
std::string ButtonCaption(const LayoutRecordSpec& record) {
    size_t at = 24;
    for (int image = 0; image < 3 && at < record.part.size(); ++image) {
        const uint32_t* present = std::get_if<uint32_t>(&record.part[at].value);
        at += present && *present ? 3 : 1;
    }
    const std::string* caption = at < record.part.size() ? std::get_if<std::string>(&record.part[at].value) : nullptr;
    return caption ? *caption : std::string();
}

// The client draws a static's text in the layout's colour, and a combo box's
// chosen item in a static of its own in the default dark letters.
constexpr uint32_t kDefaultInk = 0x000000;
// The yellow the client writes a hero's level and a tooltip's title in, the
// players list's own name, and the colours of the other names there.
constexpr uint32_t kLevelYellow = 0xFFFF00, kOwnName = 0xFFCC00, kStaffName = 0xFF00FF, kAllyName = 0x00FF00,
                   kFoeName = 0xFF0000, kGoneName = 0x888888;
// The chat's addressee label in team, whisper and guild chat.
constexpr uint32_t kTeam = 0xFFFF00, kWhisper = 0xFF5093, kGuild = 0xFF8800;
// The colour the room writes its team captions in.
constexpr uint32_t kCampGold = 0xE6D599;

TEST(SampleReadability, TextsReadOnTheirGround) {
    const struct Case {
        std::function<LayoutFileSpec()> layout;
        const char* control;
        const char* under;  // the control under it; null: its own ground, else its window
        std::vector<uint32_t> markedUp;
    } cases[] = {
        // The guardians' names and levels and the clock on the top bar's strip.
        {TopBarLayout, "ID_STATIC_NAME_1", "ID_STATIC_UP_PLAYUI", {}},
        {TopBarLayout, "ID_STATIC_NAME_2", "ID_STATIC_UP_PLAYUI", {}},
        {TopBarLayout, "ID_STATIC_LIGHT_GUARDIAN_LV", "ID_STATIC_UP_PLAYUI", {}},
        {TopBarLayout, "ID_STATIC_DARKNESS_GUARDIAN_LV", "ID_STATIC_UP_PLAYUI", {}},
        {TopBarLayout, "ID_STATIC_CLOCK", "ID_STATIC_UP_PLAYUI", {}},
        // The shown unit's name after its level.
        {MainPanelLayout, "ID_STATIC_CHARNAME", nullptr, {kLevelYellow}},
        {UnitInfoLayout, "ID_STATIC_CHARNAME", nullptr, {kLevelYellow}},
        // The players list's names in their colours, kills and revivals.
        {PlayerRankLayout, "ID_HERO_NAME", nullptr, {kOwnName, kStaffName, kAllyName, kFoeName, kGoneName}},
        {PlayerRankLayout, "ID_HERO_KILL", nullptr, {}},
        {PlayerRankLayout, "ID_HERO_RESURRECTION", nullptr, {}},
        {PlayerRankLayout, "ID_STATIC_TITLE", nullptr, {}},
        // Hero select's player rows: the own nickname, an operator's; the
        // room's win points, the own in yellow and red.
        {HeroSelectLayout, "ID_STATIC_NICK_0", "ID_STATIC_PLAYERS_GROUND", {kOwnName, kStaffName}},
        {WaitRoomLayout, "ID_STATIC_WINPOINT_1", nullptr, {kLevelYellow, 0xFF5555, kGoneName}},
        // The chat's addressees: the team's in yellow, a whisper's, the guild's.
        {LobbyLayout, "ID_STATIC_MESSAGE", nullptr, {kTeam, kWhisper, kGuild}},
        {WaitRoomLayout, "ID_STATIC_MESSAGE", nullptr, {kTeam, kWhisper, kGuild}},
        {HeroSelectLayout, "ID_STATIC_MESSAGE", nullptr, {kTeam, kWhisper, kGuild}},
        {ShopLayout, "ID_STATIC_MESSAGE_TO", nullptr, {kTeam, kWhisper, kGuild}},
        {MyInfoLayout, "ID_STATIC_MESSAGE_TO", nullptr, {kTeam, kWhisper, kGuild}},
        {LoadingLayout, "ID_STATIC_MESSAGETO", nullptr, {kTeam, kWhisper, kGuild}},
        {PlayChatBoxLayout, "ID_STATIC_TO", "ID_STATIC_MAIN", {kTeam}},
        // The room's nicknames: the own (the host's too) in yellow, an operator's.
        {WaitRoomLayout, "ID_STATIC_NICK_1", nullptr, {kOwnName, kStaffName}},
        // The room's team captions, Darkness and Light, in their pale gold.
        {WaitRoomLayout, "ID_STATIC_D_ALLY1", nullptr, {kCampGold}},
        {WaitRoomLayout, "ID_STATIC_L_ALLY2", nullptr, {kCampGold}},
        {WaitRoomLayout, "ID_STATIC_NAME_ALLY1", nullptr, {kCampGold}},
        // A tooltip's title in yellow, a price the player cannot pay in red.
        {TooltipLayout, "ID_STT_STRING", nullptr, {kLevelYellow, kFoeName}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const LayoutFileSpec layout = c.layout();
        const LayoutRecordSpec* record = Find(layout, c.control);
        ASSERT_NE(record, nullptr);
        const LayoutRecordSpec* ground = &layout.window;
        if (record->colour[3] > 0.0f)
            ground = record;
        else if (c.under)
            ground = Find(layout, c.under);
        ASSERT_NE(ground, nullptr);
        ASSERT_GT(ground->colour[3], 0.5f) << "no ground under the text";
        const Rgb back{ground->colour[0], ground->colour[1], ground->colour[2]};
        float ink[4];
        ASSERT_TRUE(StaticTextColour(*record, ink));
        EXPECT_GE(Contrast(Rgb{ink[0], ink[1], ink[2]}, back), kReadable) << "its own letters";
        for (uint32_t colour : c.markedUp)
            EXPECT_GE(Contrast(FromHex(colour), back), kReadable) << std::hex << colour;
    }
}

// The layouts of the screens and windows the client shows (the result
// screen's looks are another change's).
std::vector<std::function<LayoutFileSpec()>> ScreenLayouts() {
    return {AddFriendLayout,      CombineLayout,       CombineListLayout,   CommunityLayout,     CreateGuildLayout,
            CreateNicknameLayout, GameMenuLayout,      GuildDataLayout,     GuildWaitListLayout, HeroSelectLayout,
            ImageBoxLayout,       IsolationLayout,     ItemShopLayout,      JoinGuildLayout,     LoadingLayout,
            LobbyLayout,          LobbyOptionBackLayout, LoginLayout,       MainPanelLayout,     MakeRoomLayout,
            MarketLayout,         MessageBoxLayout,    MyInfoLayout,        OptionsLayout,       PlayChatBoxLayout,
            PlayHelpLayout,       PlayerRankLayout,    QuickJoinLayout,     ReplayControlLayout, ReplayListLayout,
            RoomPasswordLayout,  SearchLayout,        SelectChannelLayout, SelectNicknameLayout,
            ShopLayout,           StatusPanelLayout,   TooltipLayout,       TopBarLayout,        UnitInfoLayout,
            UnitTooltipLayout,    WaitRoomLayout};
}

constexpr uint32_t kCheckButton = 0x10000009, kStaticType = 0x10000008;
constexpr uint32_t kCaptionCentred = 0x40000000, kTextCentred = 0x100, kTextRight = 0x200;

// The small font of the sample leaves no margin beside a text: a caption
// drawn beside its check box starts on the box's edge, and a label drawn from
// the left of a ground of its own starts on the ground's edge. So check
// boxes carry no caption beside them (a label of their own stands clear of
// them), and a label drawn from the left has no ground that stands out from
// its window's.
TEST(SampleReadability, LabelsStandClearOfTheEdgesOfTheirBoxes) {
    for (const auto& make : ScreenLayouts()) {
        const LayoutFileSpec layout = make();
        const float* window = layout.window.colour;
        for (const LayoutRecordSpec& c : layout.children) {
            SCOPED_TRACE(layout.window.name + " " + c.name);
            if (c.type == kCheckButton && !(c.flags & kCaptionCentred)) {
                EXPECT_EQ(ButtonCaption(c), "") << "a caption on the check box's edge";
            }
            if (c.type != kStaticType || c.part.empty() || (c.flags & (kTextCentred | kTextRight))) continue;
            const std::string* text = std::get_if<std::string>(&c.part.front().value);
            if (!text || text->empty()) continue;
            if (!(c.colour[3] > 0.0f)) {
                // On the window's ground, or on a control under it that the table above names.
                float ink[4];
                if (window[3] > 0.5f && StaticTextColour(c, ink)) {
                    EXPECT_GE(Contrast(Rgb{ink[0], ink[1], ink[2]}, Rgb{window[0], window[1], window[2]}), kReadable)
                        << "\"" << *text << "\" on its window";
                }
                continue;
            }
            const bool windowGround = window[3] > 0.0f && std::equal(c.colour, c.colour + 3, window);
            EXPECT_TRUE(windowGround) << "\"" << *text << "\" on the left edge of a ground of its own";
        }
    }
}

TEST(SampleReadability, ChosenItemsOfTheRoomsCombosRead) {
    const LayoutFileSpec room = WaitRoomLayout();
    for (const char* combo : {"ID_COMBO_MAP", "ID_COMBO_GUARDIAN"}) {
        SCOPED_TRACE(combo);
        const LayoutRecordSpec* record = Find(room, combo);
        ASSERT_NE(record, nullptr);
        EXPECT_GE(Contrast(FromHex(kDefaultInk), Rgb{record->colour[0], record->colour[1], record->colour[2]}),
                  kReadable);
    }
}

// The statistics' values are written in white when unchanged, green or red
// otherwise, over the statistics' picture: they draw no ground of their own
// and the picture under each is dark.
TEST(SampleReadability, StatisticValuesReadOnTheirPicture) {
    const LayoutFileSpec panel = MainPanelLayout();
    const LayoutRecordSpec* picture = Find(panel, "ID_STATIC_ALL");
    ASSERT_NE(picture, nullptr);
    const std::vector<uint32_t> texels = StatisticsPictureTexels();
    ASSERT_EQ(texels.size(), static_cast<size_t>(kStatisticsWidth) * kStatisticsHeight);
    for (const char* value : {"ID_STATIC_ATTACK", "ID_STATIC_DEFENCE", "ID_STATIC_MOVE", "ID_STATIC_ATTACKSPEED",
                              "ID_STATIC_ATTACKRATE", "ID_STATIC_EVADERATE", "ID_STATIC_ATTACK_PLUS",
                              "ID_STATIC_DEFENCE_PLUS", "ID_STATIC_MOVE_PLUS"}) {
        SCOPED_TRACE(value);
        const LayoutRecordSpec* record = Find(panel, value);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->colour[3], 0.0f) << "a ground of its own over the picture";
        const int x = static_cast<int>(record->rect[0] + record->rect[2] / 2 - picture->rect[0]),
                  y = static_cast<int>(record->rect[1] + record->rect[3] / 2 - picture->rect[1]);
        ASSERT_TRUE(x >= 0 && y >= 0 && x < static_cast<int>(kStatisticsWidth) &&
                    y < static_cast<int>(kStatisticsHeight));
        const Rgb under = FromHex(texels[static_cast<size_t>(y) * kStatisticsWidth + static_cast<size_t>(x)]);
        for (uint32_t ink : {0xFFFFFFu, 0x00FF00u, 0xFF0000u})
            EXPECT_GE(Contrast(FromHex(ink), under), kReadable) << std::hex << ink;
        float own[4];
        ASSERT_TRUE(StaticTextColour(*record, own));
        EXPECT_GE(Contrast(Rgb{own[0], own[1], own[2]}, under), kReadable) << "its own letters";
    }
}

// The nickname screen writes the player's leave grade over the grade's
// plate: each of the seven grades has a name, and the static's letters
// read on every plate.
TEST(SampleReadability, LeaveGradesReadOnTheirPlates) {
    std::vector<std::string> names;
    for (const SampleTextList& list : SamplePlayTextLists())
        if (std::string(list.name) == "BADRANKNAME.DAT") names = list.lines;
    EXPECT_EQ(names.size(), 7u);
    const LayoutFileSpec screen = SelectNicknameLayout();
    const LayoutRecordSpec* record = Find(screen, "ID_STATIC_DISGRACE");
    ASSERT_NE(record, nullptr);
    float ink[4];
    ASSERT_TRUE(StaticTextColour(*record, ink));
    for (uint32_t grade = 0; grade <= 6; ++grade)
        EXPECT_GE(Contrast(Rgb{ink[0], ink[1], ink[2]}, FromHex(LeaveGradeTint(grade) & 0xFFFFFF)), kReadable)
            << "grade " << grade;
}

// What the match lays over a slot leaves the slot's icon to be seen: the
// key tags on the corners of the skill and item slots name their keys on a
// small tag and are clear elsewhere, and the shop's hover picture is a rim.
TEST(SampleReadability, SlotOverlaysLeaveTheIconsToBeSeen) {
    for (bool items : {false, true}) {
        SCOPED_TRACE(items ? "item keys" : "skill keys");
        const std::vector<uint32_t> strip = KeyStripTexels(items);
        const uint32_t cells = items ? 8 : 5, width = kKeyCell * cells;
        ASSERT_EQ(strip.size(), static_cast<size_t>(width) * kKeyCell);
        for (uint32_t cell = 0; cell < cells; ++cell) {
            int clear = 0, letters = 0, tag = 0;
            for (uint32_t y = 0; y < kKeyCell; ++y)
                for (uint32_t x = cell * kKeyCell; x < (cell + 1) * kKeyCell; ++x) {
                    const uint32_t t = strip[static_cast<size_t>(y) * width + x];
                    if (t >> 24 == 0) {
                        ++clear;
                        continue;
                    }
                    (Contrast(FromHex(t & 0xFFFFFF), FromHex(0x182030)) >= kReadable ? letters : tag) += 1;
                }
            EXPECT_GE(clear * 2, static_cast<int>(kKeyCell * kKeyCell)) << "cell " << cell << " covers its slot";
            EXPECT_GT(letters, 4) << "cell " << cell << " names no key";
            EXPECT_GT(tag, letters) << "cell " << cell << ": its letters stand on no tag";
        }
    }
    const std::vector<uint32_t> hover = HoverFramePicture();
    ASSERT_EQ(hover.size(), static_cast<size_t>(kHoverFrameSide) * kHoverFrameSide);
    int clearMiddle = 0, middle = 0;
    for (uint32_t y = kHoverFrameSide / 4; y < kHoverFrameSide * 3 / 4; ++y)
        for (uint32_t x = kHoverFrameSide / 4; x < kHoverFrameSide * 3 / 4; ++x, ++middle)
            clearMiddle += hover[static_cast<size_t>(y) * kHoverFrameSide + x] >> 24 == 0;
    EXPECT_EQ(clearMiddle, middle) << "the hover picture hides the item's icon";
    EXPECT_EQ(hover.front() >> 24, 0xFFu) << "no rim";
}

// Tabs name what they show in words, and the stroke between hero select's
// hit points and mana, which the screen only shows, is the layout's own.
TEST(SampleReadability, TabsCarryWordsAndShownStaticsTheirText) {
    const struct {
        std::function<LayoutFileSpec()> layout;
        const char* tab;
    } tabs[] = {
        {ItemShopLayout, "ID_CHECKBUTTON_CATEGORY1"}, {ItemShopLayout, "ID_CHECKBUTTON_CATEGORY2"},
        {ItemShopLayout, "ID_CHECKBUTTON_CATEGORY3"}, {ItemShopLayout, "ID_CHECKBUTTON_CATEGORY4"},
        {ItemShopLayout, "ID_CHECKBUTTON_CATEGORY5"}, {MyInfoLayout, "ID_CHECKBUTTON_TAB_L"},
        {MyInfoLayout, "ID_CHECKBUTTON_TAB_D"},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.tab);
        const LayoutFileSpec layout = t.layout();
        const LayoutRecordSpec* record = Find(layout, t.tab);
        ASSERT_NE(record, nullptr);
        EXPECT_GE(ButtonCaption(*record).size(), 3u) << "\"" << ButtonCaption(*record) << "\"";
    }
    const LayoutFileSpec hero = HeroSelectLayout();
    const LayoutRecordSpec* stroke = Find(hero, "ID_STATIC_HPMP");
    ASSERT_NE(stroke, nullptr);
    ASSERT_FALSE(stroke->part.empty());
    EXPECT_EQ(std::get<std::string>(stroke->part.front().value), "/");
}

// Every hero's card in hero select and my-info is a portrait of its own that
// names it; the tutorial's Knight is no green column on the green map.
TEST(SampleReadability, HeroesHaveOwnPortraitsAndTheKnightStandsOut) {
    CGameDataRegistry registry;
    BuildSampleGameData(registry);
    int heroes = 0;
    std::vector<std::string> icons;
    for (const CGameDataRecord* record : registry.Records(CAT_UNIT).Records()) {
        const auto* unit = static_cast<const CUnitData*>(record);
        if (!(unit->flags & UF_HERO)) continue;
        SCOPED_TRACE(unit->name);
        ++heroes;
        EXPECT_EQ(unit->icon.rfind("ICON_HERO_", 0), 0u) << unit->icon;
        icons.push_back(unit->icon);
        // White letters on the portrait's ground.
        EXPECT_GE(Contrast(FromHex(0xFFFFFF), FromHex(SampleHeroPortraitGround(unit->flags))), kReadable);
    }
    EXPECT_GT(heroes, 0);
    // My-info's hero buttons show the portraits in their own colours.
    const LayoutFileSpec myInfo = MyInfoLayout();
    for (const char* button : {"ID_BUTTON_CHA_0", "ID_BUTTON_HIDDENCHA_0"}) {
        const LayoutRecordSpec* record = Find(myInfo, button);
        ASSERT_NE(record, nullptr) << button;
        EXPECT_EQ(std::vector<float>(record->colour, record->colour + 4), std::vector<float>({1, 1, 1, 1})) << button;
    }
    std::sort(icons.begin(), icons.end());
    EXPECT_EQ(std::adjacent_find(icons.begin(), icons.end()), icons.end()) << "two heroes share a portrait";
    const auto* knight = static_cast<const CUnitData*>(registry.FindRecord(CAT_UNIT, NameHash("Knight")));
    ASSERT_NE(knight, nullptr);
    EXPECT_NE(knight->model, "SAMPLE.DRC");
}

}  // namespace

// Numbers the client writes bare have a heading: the nickname screen's wins
// and losses of each nickname and the account's leaves and leave points each
// stand under a label of their column; hero select, which shows a hero's
// figures at level 20, says so and that a match starts lower.
TEST(SampleReadability, BareNumbersHaveHeadings) {
    const LayoutFileSpec screen = SelectNicknameLayout();
    for (const char* column : {"ID_STATIC_WIN1", "ID_STATIC_LOSE1", "ID_STATIC_DISCOUNT", "ID_STATIC_DISPOINT"}) {
        SCOPED_TRACE(column);
        const LayoutRecordSpec* numbers = Find(screen, column);
        ASSERT_NE(numbers, nullptr);
        const float* box = numbers->rect;
        bool headed = false;
        for (const LayoutRecordSpec& c : screen.children) {
            if (c.type != kStaticType || c.part.empty()) continue;
            const std::string* text = std::get_if<std::string>(&c.part.front().value);
            const float* at = c.rect;
            // Above the column, over the same place, with nothing between.
            headed = headed || (text && text->size() >= 3 && at[1] + at[3] <= box[1] && at[1] + at[3] >= box[1] - 24 &&
                                at[0] < box[0] + box[2] && at[0] + at[2] > box[0]);
        }
        EXPECT_TRUE(headed) << "no heading over the column";
    }
    bool levelSaid = false;
    for (const LayoutRecordSpec& c : HeroSelectLayout().children) {
        const std::string* text = c.part.empty() ? nullptr : std::get_if<std::string>(&c.part.front().value);
        levelSaid = levelSaid || (c.type == kStaticType && text && text->find("level 20") != std::string::npos &&
                                  text->find("level 1") != std::string::npos);
    }
    EXPECT_TRUE(levelSaid) << "hero select does not say at which level its figures are";
}

namespace {

bool AnswersThePointer(const LayoutRecordSpec& c) {
    constexpr uint32_t kTakesNoInput = 0x8, kGauge = 0x10000004;
    return !(c.flags & kTakesNoInput) && c.type != kGauge;
}

// Buttons, check buttons, combo boxes, lists, sliders, scroll bars and edit boxes.
bool Clickable(const LayoutRecordSpec& c) {
    return c.type != kStaticType && c.type != 0x10000004 && c.type > 0x10000000 && c.type <= kCheckButton;
}

bool Overlap(const LayoutRecordSpec& a, const LayoutRecordSpec& b) {
    return a.rect[0] < b.rect[0] + b.rect[2] && b.rect[0] < a.rect[0] + a.rect[2] && a.rect[1] < b.rect[1] + b.rect[3] &&
           b.rect[1] < a.rect[1] + a.rect[3];
}

bool SamePlace(const LayoutRecordSpec& a, const LayoutRecordSpec& b) { return std::equal(a.rect, a.rect + 4, b.rect); }

bool Within(const LayoutRecordSpec& inner, const LayoutRecordSpec& outer) {
    return inner.rect[0] >= outer.rect[0] && inner.rect[1] >= outer.rect[1] &&
           inner.rect[0] + inner.rect[2] <= outer.rect[0] + outer.rect[2] &&
           inner.rect[1] + inner.rect[3] <= outer.rect[1] + outer.rect[3];
}

}  // namespace

// A click lands on the control it is aimed at: no two controls that take
// clicks overlap (but those sharing one place, of which the screen shows
// one, and a mark lying on its row), and nothing that takes the pointer lies
// over a part of one, as the pointer reaches the last drawn first.
TEST(SampleLayouts, NoControlLiesOverAnotherThatTakesClicks) {
    std::vector<std::function<LayoutFileSpec()>> layouts = ScreenLayouts();
    layouts.push_back(ResultLayout);
    for (const auto& make : layouts) {
        const LayoutFileSpec layout = make();
        const auto& c = layout.children;
        for (size_t under = 0; under < c.size(); ++under) {
            if (!Clickable(c[under])) continue;
            for (size_t over = under + 1; over < c.size(); ++over) {
                if (!Overlap(c[under], c[over]) || SamePlace(c[under], c[over])) continue;
                const bool clash = Clickable(c[over]) ? !Within(c[over], c[under]) : AnswersThePointer(c[over]);
                EXPECT_FALSE(clash) << layout.window.name << ": " << c[over].name << " over " << c[under].name;
            }
        }
    }
}
