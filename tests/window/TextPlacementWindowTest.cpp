// Texts on the sample folder's screens as the client draws them in a real
// window (under the test program's own Xvfb) with its own fonts: over a table
// of controls, every pixel a text's glyphs ink is drawn (no row or column
// lost to the sampling of the glyph pictures: a dot, a comma's tail, a
// descender), and the text lies whole inside its control's box. A text is
// found as the pixels that change when it is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/core/NameHash.h"
#include "engine/resource/ResourceManager.h"
#include "engine/text/FontList.h"
#include "engine/text/FreeTypeFont.h"
#include "screens/lobby/RankNames.h"
#include "tests/fixtures/HeadlessGl.h"
#include "tests/screens/lobby/LobbyFlow.h"
#include "tests/window/RealWindowFixture.h"
#include "ui/UiListBox.h"
#include "ui/UiStatic.h"

namespace {

// The largest difference of one channel between two pixels.
int Difference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
    return d;
}

// The glyph pixels that the font inks more than half (0x90 of 0xFF; the
// screen counts from 45 %, below the rounding of the blend), per row of a
// one-line text, the line's top row first.
std::vector<int> SolidGlyphRows(CFreeTypeFont& font, const std::string& text) {
    std::vector<int> rows(static_cast<size_t>(font.LineHeight()) + 8, 0);
    for (char c : text) {
        if (c == ' ') continue;
        const CFreeTypeFont::GlyphEntry* g = font.Glyph(static_cast<uint8_t>(c));
        if (!g) continue;
        for (int32_t r = 0; r < g->height; ++r)
            for (int32_t x = 0; x < g->width; ++x) {
                const uint32_t p = g->pixels[static_cast<size_t>(r * g->width + x)];
                if ((p & 0xFFFFFFu) == 0xFFFFFFu && (p >> 24) >= 0x90 && static_cast<size_t>(g->top + r) < rows.size())
                    ++rows[static_cast<size_t>(g->top + r)];
            }
    }
    return rows;
}

class TextPlacementWindow : public LobbyScreenFlow {
protected:
    TextPlacementWindow() {
        KeepVideoOpen();
        realWindow = true;
    }

    std::vector<uint32_t> Shot() {
        Frames(2);
        platform::CGfxDevice* device = GetDevice();
        return device ? ReadBackBuffer(*device) : std::vector<uint32_t>();
    }

    // A sample layout in a window of its own over the lobby.
    CUiWindow* Open(const char* layout) {
        auto* window = new CUiWindow();
        CResource* res = g_pResourceManager->GetResource(layout, RES_LAYOUT, window, 1);
        if (!res) {
            ADD_FAILURE() << layout << ": " << ErrorReport().Text();
            return nullptr;
        }
        m_layouts.push_back(res);
        return window;
    }
    void TearDown() override {
        for (CResource* res : m_layouts) g_pResourceManager->ReleaseResource(res);
        m_layouts.clear();
        LobbyScreenFlow::TearDown();
    }

private:
    std::vector<CResource*> m_layouts;
};

}  // namespace

TEST_F(TextPlacementWindow, EveryGlyphPixelIsDrawnInsideTheControlsBox) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    const struct Case {
        const char* layout;
        const char* control;
        const char* text;
    } cases[] = {
        {"PLAY_UPPER.DUI", "ID_STATIC_CLOCK", "27 s"},
        {"PLAY_UPPER.DUI", "ID_STATIC_NAME_1", "Queen, jumpy."},
        {"PLAY_UPPER.DUI", "ID_STATIC_LIGHT_GUARDIAN_LV", "17"},
        {"PLAY_HELP.DUI", "ID_STATIC_TEXT1", "Q, W, E: skills; F1, F2: items."},
        {"LOBBY2.DUI", "ID_STATIC_ROOMNAME_1", "Empty"},
        {"LOBBY2.DUI", "ID_STATIC_PAGE", "1/1"},
        {"LOBBY2.DUI", "ID_LIST_CONNECTER", "Quigley, jumpy."},
        {"REPLAY_LIST.DUI", "ID_LIST_MAIN", "DUEL.SRD"},
        {"SELECT_CHANNEL.DUI", "ID_STATIC_CHANNEL1", "Channel 1, gypsy."},
        {"WAITROOM.DUI", "ID_STATIC_NICK_1", "Quigley, jumpy."},
    };
    CUiWindow* lobby = Lobby()->Window();
    lobby->AddFlags(UI_HIDDEN);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.control + " \"" + c.text + "\"");
        CUiWindow* window = Open(c.layout);
        ASSERT_NE(window, nullptr);
        CUiObject* control = window->FindChild(NameHash(c.control));
        ASSERT_NE(control, nullptr);
        CFreeTypeFont* font = g_pFontList->Get(static_cast<int>(control->FontIndex()));
        ASSERT_NE(font, nullptr);
        // The box the text belongs in: the static, or a list's first row.
        const UiPoint at = control->GetAbsolutePos();
        float boxHeight = control->Size().y;
        std::function<void(const std::string&)> set;
        if (auto* list = dynamic_cast<CUiListBox*>(control)) {
            boxHeight = list->RowHeight();
            set = [list](const std::string& text) {
                list->Clear();
                if (!text.empty()) list->AddItem(text, {1, 1, 1, 0.95f});
            };
        } else {
            auto* label = dynamic_cast<CUiStatic*>(control);
            ASSERT_NE(label, nullptr);
            set = [label](const std::string& text) { label->SetText(text); };
        }
        set("");
        const std::vector<uint32_t> without = Shot();
        set(c.text);
        const std::vector<uint32_t> with = Shot();
        const int width = static_cast<int>(app->BackBufferWidth());
        ASSERT_EQ(with.size(), without.size());
        ASSERT_EQ(with.size(), static_cast<size_t>(width) * app->BackBufferHeight());

        // The text's pixels in a band around the box, against its strongest one.
        const int left = static_cast<int>(at.x), top = static_cast<int>(at.y);
        const int right = static_cast<int>(at.x + control->Size().x), bottom = static_cast<int>(at.y + boxHeight);
        std::vector<std::pair<int, int>> changed;
        int strongest = 0;
        for (int y = std::max(0, top - 20); y < std::min(bottom + 20, static_cast<int>(app->BackBufferHeight())); ++y)
            for (int x = std::max(0, left - 20); x < std::min(right + 20, width); ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                const int d = Difference(with[i], without[i]);
                if (d == 0) continue;
                strongest = std::max(strongest, d);
                changed.push_back({x, y});
            }
        ASSERT_GT(strongest, 96) << "the text does not stand out from its ground";
        // Rows of the screen with the pixels inked at least nearly half.
        std::vector<int> solid(app->BackBufferHeight(), 0);
        int outside = 0, inkTop = bottom, inkBottom = top;
        for (auto [x, y] : changed) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const int d = Difference(with[i], without[i]);
            if (d * 100 >= strongest * 45) ++solid[static_cast<size_t>(y)];
            if (d * 4 < strongest) continue;
            inkTop = std::min(inkTop, y);
            inkBottom = std::max(inkBottom, y + 1);
            outside += !(x >= left && x < right && y >= top && y < bottom);
        }
        EXPECT_EQ(outside, 0) << "ink rows " << inkTop << " to " << inkBottom << ", the box's " << top << " to "
                              << bottom;
        // Every row of the glyphs shows whole on the screen, wherever the line lies.
        const std::vector<int> glyphRows = SolidGlyphRows(*font, c.text);
        bool whole = false;
        for (int lineTop = top - 20; lineTop < bottom && !whole; ++lineTop) {
            whole = true;
            for (size_t r = 0; r < glyphRows.size() && whole; ++r) {
                const int y = lineTop + static_cast<int>(r);
                const int shown = y >= 0 && y < static_cast<int>(solid.size()) ? solid[static_cast<size_t>(y)] : 0;
                whole = shown >= glyphRows[r];
            }
        }
        EXPECT_TRUE(whole) << "a row of the glyphs is lost on the way to the screen";
        set("");
        window->AddFlags(UI_HIDDEN);
    }
}

// Texts on a ground of their own: the nickname screen's texts over the
// rank's icon and on the boxes of the nickname and the numbers stand clear of
// the edges, and the chosen replay's name stands out from the grey the list
// marks the chosen row with.
TEST_F(TextPlacementWindow, TextsOnGroundsOfTheirOwnStandClearAndRead) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    Lobby()->Window()->AddFlags(UI_HIDDEN);
    const int width = static_cast<int>(app->BackBufferWidth()), height = static_cast<int>(app->BackBufferHeight());
    struct Ink {
        int left = INT32_MAX, right = -1, strongest = 0;
    };
    // Where the text changes the screen inside its box, and by how much at most.
    auto inkOf = [&](int left, int top, int right, int bottom, const std::function<void(bool)>& set) {
        set(false);
        const std::vector<uint32_t> without = Shot();
        set(true);
        const std::vector<uint32_t> with = Shot();
        Ink ink;
        if (with.size() != static_cast<size_t>(width) * static_cast<size_t>(height) || with.size() != without.size())
            return ink;
        for (int pass = 0; pass < 2; ++pass)
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                    const int d = Difference(with[i], without[i]);
                    if (pass == 0) {
                        ink.strongest = std::max(ink.strongest, d);
                    } else if (d * 4 >= ink.strongest && d > 0) {
                        ink.left = std::min(ink.left, x);
                        ink.right = std::max(ink.right, x + 1);
                    }
                }
        return ink;
    };

    CUiWindow* nicknames = Open("SELECT_NICKNAME.DUI");
    ASSERT_NE(nicknames, nullptr);
    const std::string rankText = FormatText(GetMessageText(MSG_NICKNAME_RANK_INFO), 1, std::string(RankName(1)), 0);
    const struct {
        const char* control;
        std::string text;
        bool rankIcon;
    } nicknameRow[] = {{"ID_STATIC_CLASS1", rankText, true},
                       {"ID_STATIC_NICK1", "Hero", false},
                       {"ID_STATIC_WIN1", "0", false},
                       {"ID_STATIC_LOSE1", "0", false},
                       {"ID_STATIC_DISCOUNT", "0", false}};
    for (const auto& c : nicknameRow) {
        SCOPED_TRACE(std::string(c.control) + " \"" + c.text + "\"");
        auto* label = dynamic_cast<CUiStatic*>(nicknames->FindChild(NameHash(c.control)));
        ASSERT_NE(label, nullptr);
        if (c.rankIcon) label->SetImage(RankIcon(1), "");
        const UiPoint at = label->GetAbsolutePos();
        const int left = static_cast<int>(at.x), right = static_cast<int>(at.x + label->Size().x);
        const Ink ink = inkOf(left, static_cast<int>(at.y), right, static_cast<int>(at.y + label->Size().y),
                              [&](bool shown) { label->SetText(shown ? c.text : ""); });
        ASSERT_GT(ink.strongest, 96) << "the text does not stand out from its box";
        EXPECT_GE(ink.left, left + 3) << "on the box's left edge";
        EXPECT_LE(ink.right, right - 3) << "on the box's right edge";
    }
    nicknames->AddFlags(UI_HIDDEN);

    CUiWindow* replays = Open("REPLAY_LIST.DUI");
    ASSERT_NE(replays, nullptr);
    auto* list = dynamic_cast<CUiListBox*>(replays->FindChild(NameHash("ID_LIST_MAIN")));
    ASSERT_NE(list, nullptr);
    const UiPoint at = list->GetAbsolutePos();
    const Ink chosen = inkOf(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.x + list->Size().x),
                             static_cast<int>(at.y + list->RowHeight()), [&](bool shown) {
                                 list->Clear();
                                 list->AddItem(shown ? "DUEL.SRD" : "", {1, 1, 1, 0.95f});
                                 list->SetSelected(0);
                             });
    EXPECT_GT(chosen.strongest, 96) << "the chosen replay's name does not stand out from its row";
    replays->AddFlags(UI_HIDDEN);
}
