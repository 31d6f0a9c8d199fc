// The result table of our layout drawn by the GL device in a real window: the
// victory caption stands where the layout puts it, its word in the middle, a
// Light row shows the Light background and a Darkness row the Darkness one,
// the numbers' columns carry heads, and the rows' texts read on their grounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "platform/GfxSystem.h"
#include "screens/game/ResultWindow.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/window/KoreanUi.h"
#include "tests/window/RealWindowFixture.h"
#include "tools/LayoutWriter.h"
#include "tools/ResultLayouts.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"

using namespace platform;

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// The mean colour of a rectangle of the frame, per channel.
struct Mean {
    int r = 0, g = 0, b = 0;
};
Mean MeanOf(const std::vector<uint32_t>& px, int x0, int y0, int x1, int y1) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = px[static_cast<size_t>(y * kWidth + x)];
            r += (c >> 16) & 0xFF, g += (c >> 8) & 0xFF, b += c & 0xFF, ++n;
        }
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// Relative luminance of an RGB colour, and the contrast of two of them.
double Luminance(int r, int g, int b) {
    auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The columns of pixels within a rectangle that differ from a ground colour
// by more than a little: where a text is drawn.
bool Inked(uint32_t c, const Mean& ground) {
    return std::abs(static_cast<int>((c >> 16) & 0xFF) - ground.r) + std::abs(static_cast<int>((c >> 8) & 0xFF) - ground.g) +
               std::abs(static_cast<int>(c & 0xFF) - ground.b) >
           90;
}

}  // namespace

class ResultWindowShown : public RealWindowFixture {};

TEST_F(ResultWindowShown, VictoryCaptionAndBothTeamsRowBackgrounds) {
    ASSERT_NO_FATAL_FAILURE(OpenDevice(kWidth, kHeight, false));
    CGfxDevice* device = &Device();
    device->SetRenderState(RS_LIGHTING, 0);
    device->SetRenderState(RS_ZENABLE, 0);
    KoreanUi korean(*device);
    ASSERT_TRUE(korean.Ok()) << ErrorReport().Text();
    CUiManager& ui = korean.Ui();
    TempFolder tmp;
    const std::string path = tmp.Path("RESULT.DUI");
    ASSERT_EQ(WriteLayoutFile(path.c_str(), ResultLayout()), 1);
    auto* window = new CResultWindow();
    ASSERT_EQ(window->LoadLayout(path.c_str(), 0), 1) << ErrorReport().Text();
    ui.AddLowerWindow(window);
    window->SetPosition(0, 0);
    // As the screen shows a won match: row 1 a Light player, row 2 a Darkness one, the rest empty.
    window->lose->AddFlags(UI_HIDDEN);
    for (int r = 0; r < CResultWindow::kRows; ++r) {
        CResultWindow::Row& row = window->rows[static_cast<size_t>(r)];
        if (r != 0) row.lightBack->AddFlags(UI_HIDDEN);
        if (r != 1) row.darkBack->AddFlags(UI_HIDDEN);
    }
    // The texts as the screen sets them: row 1 a Light player who left (the
    // screen's grey), row 2 a Darkness player whose points carry no colour.
    window->rows[0].level->SetText("</C=888888>7");
    window->rows[1].winPoints->SetText("100");

    const std::vector<uint32_t> px = DrawWindows(ui);
    ASSERT_EQ(px.size(), static_cast<size_t>(kWidth * kHeight));

    // Caption (gold), row 1 (blue), row 2 (red), row 3 (the window's grey): inner parts, clear of texts.
    const UiPoint caption = window->win->GetAbsolutePos();
    const Mean gold = MeanOf(px, static_cast<int>(caption.x) + 4, static_cast<int>(caption.y) + 4,
                             static_cast<int>(caption.x) + 60, static_cast<int>(caption.y) + 12);
    EXPECT_GT(gold.r, 200);
    EXPECT_GT(gold.g, 170);
    EXPECT_LT(gold.b, 80);
    auto rowMean = [&](int r) {
        const UiPoint at = window->rows[static_cast<size_t>(r)].lightBack->GetAbsolutePos();
        return MeanOf(px, static_cast<int>(at.x) + 4, static_cast<int>(at.y) + 1, static_cast<int>(at.x) + 20,
                      static_cast<int>(at.y) + 6);
    };
    const Mean light = rowMean(0), dark = rowMean(1), empty = rowMean(2);
    EXPECT_GT(light.b, 80);
    EXPECT_LT(light.r, 40);
    EXPECT_GT(dark.r, 80);
    EXPECT_LT(dark.b, 40);
    EXPECT_GT(empty.r, 180);  // no background: the grey window
    EXPECT_GT(empty.b, 180);

    // The word stands in the middle of its box, clear of both its edges.
    const int top = static_cast<int>(caption.y), left = static_cast<int>(caption.x);
    const int right = left + static_cast<int>(window->win->Size().x), bottom = top + static_cast<int>(window->win->Size().y);
    int first = right, last = left;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (Inked(px[static_cast<size_t>(y * kWidth + x)], gold)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    ASSERT_LT(first, last) << "no word in the caption";
    EXPECT_GT(first - left, 20) << "left " << first - left << ", right " << right - last;
    EXPECT_GT(right - last, 20) << "left " << first - left << ", right " << right - last;

    // Every number column has a head above the first row.
    for (const char* head : {"ID_STATIC_HEAD_Level", "ID_STATIC_HEAD_Kills", "ID_STATIC_HEAD_Deaths",
                             "ID_STATIC_HEAD_Towers", "ID_STATIC_HEAD_Score", "ID_STATIC_HEAD_Money",
                             "ID_STATIC_HEAD_Earned", "ID_STATIC_HEAD_Points"}) {
        auto* label = dynamic_cast<CUiStatic*>(window->FindChild(NameHash(head)));
        ASSERT_NE(label, nullptr) << head;
        EXPECT_FALSE(label->HasFlags(UI_HIDDEN)) << head;
        EXPECT_NE(std::string(label->GetText()), "") << head;
        EXPECT_LT(label->GetAbsolutePos().y + label->Size().y,
                  window->rows[0].lightBack->GetAbsolutePos().y + 1) << head;
        // Neither plate lies over a head.
        for (CUiObject* plate : {static_cast<CUiObject*>(window->win), static_cast<CUiObject*>(window->lose)})
            EXPECT_LE(plate->GetAbsolutePos().y + plate->Size().y, label->GetAbsolutePos().y) << head;
    }

    // A row's text reads on its ground: the strongest ink of the cell
    // against the row's colour, at least 3 to 1.
    auto inkContrast = [&](CUiObject* cell, const Mean& ground) {
        const UiPoint at = cell->GetAbsolutePos();
        double best = 1.0;
        const double groundLum = Luminance(ground.r, ground.g, ground.b);
        for (int y = static_cast<int>(at.y); y < static_cast<int>(at.y + cell->Size().y); ++y)
            for (int x = static_cast<int>(at.x); x < static_cast<int>(at.x + cell->Size().x); ++x) {
                const uint32_t c = px[static_cast<size_t>(y * kWidth + x)];
                best = std::max(best, Contrast(Luminance((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF), groundLum));
            }
        return best;
    };
    EXPECT_GE(inkContrast(window->rows[0].level, light), 3.0) << "grey on the Light row";
    EXPECT_GE(inkContrast(window->rows[1].winPoints, dark), 3.0) << "plain text on the Darkness row";
}
