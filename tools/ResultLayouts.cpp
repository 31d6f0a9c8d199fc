/*
 * Defines the result screen and two picture message boxes as layout specs and adds them to a
 * layouts package; it also adds the result screen's images and tunes to a textures package. The
 * result screen places a victory plate and a defeat plate on one rectangle, a row of column heads,
 * and twelve player rows. Each row has two tinted backgrounds and one static per column, named by
 * filling a printf pattern with the row number. Each Add chain stops at the first failure.
 */
#include "tools/ResultLayouts.h"

#include <cstdio>

#include "platform/GfxTypes.h"
#include "tools/DdsWriter.h"
#include "tools/LoginLayouts.h"
#include "tools/PackageWriter.h"
#include "tools/UiLayouts.h"

namespace {

// The static's flag that centres its text.
constexpr uint32_t kCentreText = 0x100;

// A plain static whose part is replaced by a black StaticPart built with the image box grid
// constants.
LayoutRecordSpec ImageStatic(const char* name, float x, float y, float w, float h) {
    LayoutRecordSpec r = StaticRecord(name, x, y, w, h);
    const float black[4] = {0, 0, 0, 1};
    r.part = StaticPart("", black, 0, kImageBoxGridColumns, kImageBoxGridRows, 0.0f);
    return r;
}

}  // namespace

LayoutFileSpec ImageBoxLayout() {
    LayoutFileSpec spec = WindowLayout("WND_IMAGE_BOX", 312, 250, 400, 220);
    spec.children.push_back(ImageStatic("ID_STATIC_IMAGE", 20, 20, 64, 64));
    spec.children.push_back(StaticRecord("ID_STATIC_MSG1", 100, 20, 280, 80));
    spec.children.push_back(StaticRecord("ID_STATIC_MSG2", 100, 105, 280, 20));
    spec.children.push_back(StaticRecord("ID_STATIC_MSG3", 20, 130, 360, 24));
    spec.children.push_back(StaticRecord("ID_STATIC_LEVEL", 20, 90, 64, 20));
    spec.children.push_back(ButtonRecord("ID_BUTTON_OK", 150, 170, 100, 32, "OK"));
    return spec;
}

LayoutFileSpec ImageBox2Layout() {
    LayoutFileSpec spec = WindowLayout("WND_IMAGE_BOX_2", 212, 230, 600, 260);
    // Side 0 sits at x 20 with no suffix and side 1 at x 310 with "_2". For example,
    // "ID_STATIC_MSG1_2" lands at x 390. The longest name, "ID_STATIC_LEVEL_2", fits easily in the
    // 40-byte buffer.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 20.0f : 310.0f;
        const char* suffix = side == 0 ? "" : "_2";
        char name[40];
        std::snprintf(name, sizeof(name), "ID_STATIC_IMAGE%s", suffix);
        spec.children.push_back(ImageStatic(name, x, 20, 64, 64));
        std::snprintf(name, sizeof(name), "ID_STATIC_MSG1%s", suffix);
        spec.children.push_back(StaticRecord(name, x + 80, 20, 190, 80));
        std::snprintf(name, sizeof(name), "ID_STATIC_MSG2%s", suffix);
        spec.children.push_back(StaticRecord(name, x + 80, 105, 190, 20));
        std::snprintf(name, sizeof(name), "ID_STATIC_LEVEL%s", suffix);
        spec.children.push_back(StaticRecord(name, x, 90, 64, 20));
    }
    spec.children.push_back(StaticRecord("ID_STATIC_MSG3", 20, 150, 560, 24));
    spec.children.push_back(ButtonRecord("ID_BUTTON_OK", 250, 200, 100, 32, "OK"));
    return spec;
}

LayoutFileSpec ResultLayout() {
    LayoutFileSpec spec = WindowLayout("WND_RESULT", 0, 0, 1024, 768);
    // The plate ends above the columns' heads (y 72).
    LayoutRecordSpec win = StaticRecord("ID_STATIC_WIN", 312, 8, 400, 60, "VICTORY");
    Tint(win, 1.0f, 0.85f, 0.1f);
    LayoutRecordSpec lose = LightLabel(StaticRecord("ID_STATIC_LOSE", 312, 8, 400, 60, "DEFEAT"), false);
    Tint(lose, 0.5f, 0.1f, 0.6f);
    // The flag is OR-ed in after Tint and LightLabel, so the flags those helpers set are kept.
    win.flags |= kCentreText;
    lose.flags |= kCentreText;
    spec.children.push_back(win);
    spec.children.push_back(lose);
    spec.children.push_back(ButtonRecord("ID_BUTTON_OK", 462, 700, 100, 36, "OK"));
    spec.children.push_back(StaticRecord("ID_STATIC_TIME", 600, 706, 200, 24));
    spec.children.push_back(StaticRecord("ID_STATIC_PLAYTIME", 60, 706, 300, 24));
    // Columns of a row: name, left edge, width.
    // The head names what a column counts; the class and hero pictures need none.
    const struct {
        // A printf pattern taking the row number as its only %d.
        const char* name;
        float x, w;
        // A null head means the column gets no head static.
        const char* head;
    } columns[] = {{"ID_STATIC_CLASS_%d", 64, 30, nullptr},   {"ID_STATIC_NICK_%d", 100, 150, "Player"},
                   {"ID_STATIC_HERO_%d", 256, 30, nullptr},   {"ID_STATIC_LEVEL_%d", 292, 50, "Level"},
                   {"ID_STATIC_KILL_%d", 348, 60, "Kills"},   {"ID_STATIC_DEATH_%d", 414, 60, "Deaths"},
                   {"ID_STATIC_BUILD_%d", 480, 60, "Towers"}, {"ID_STATIC_TOTAL_%d", 546, 80, "Score"},
                   {"ID_STATIC_CRA_%d", 632, 120, "Money"},   {"ID_STATIC_CRA_SUB_%d", 758, 120, "Earned"},
                   {"ID_STATIC_WINPOINT_%d", 884, 90, "Points"}};
    char name[40];
    for (const auto& column : columns) {
        // Only nine columns have a head, because the class and hero columns are skipped; each
        // head's name is formed from its caption, such as "ID_STATIC_HEAD_Kills".
        if (!column.head) continue;
        LayoutRecordSpec head =
            StaticRecord(std::string("ID_STATIC_HEAD_") + column.head, column.x, 72, column.w, 24, column.head);
        head.colour[3] = 0.0f;
        spec.children.push_back(head);
    }
    // Rows step 48 from y 100 and are 44 high. Row 12 starts at y 628 and ends at 672, above the
    // OK button at y 700.
    for (int row = 1; row <= 12; ++row) {
        const float y = 100.0f + 48.0f * static_cast<float>(row - 1);
        // Both backgrounds lie on the row; the screen shows the one of the row's team.
        std::snprintf(name, sizeof(name), "ID_STATIC_D_BACK_%d", row);
        // Dark enough that the screen's white, yellow and the grey of a player
        // who left all read on them.
        LayoutRecordSpec dark = StaticRecord(name, 40, y, 944, 44);
        Tint(dark, 0.36f, 0.04f, 0.04f);
        spec.children.push_back(dark);
        std::snprintf(name, sizeof(name), "ID_STATIC_L_BACK_%d", row);
        LayoutRecordSpec light = StaticRecord(name, 40, y, 944, 44);
        Tint(light, 0.04f, 0.12f, 0.36f);
        spec.children.push_back(light);
        // White where the screen gives a text no colour of its own.
        for (const auto& column : columns) {
            // The column's pattern is used as the format string. For example, "ID_STATIC_KILL_%d"
            // with row 3 gives "ID_STATIC_KILL_3", and the longest name, "ID_STATIC_WINPOINT_12",
            // fits in 40 bytes. The text sits 8 below the row's top and is 28 high, so it stays
            // inside the 44-high background.
            std::snprintf(name, sizeof(name), column.name, row);
            spec.children.push_back(LightLabel(StaticRecord(name, column.x, y + 8, column.w, 28), false));
        }
    }
    return spec;
}

int AddResultLayouts(CPackageWriter& layouts) {
    // Layouts are added with false, so they are stored without an MD5 digest.
    bool ok = layouts.Add("RESULT.DUI", BuildLayout(ResultLayout()), false) != 0;
    ok = ok && layouts.Add("IMAGE_BOX.DUI", BuildLayout(ImageBoxLayout()), false) != 0;
    ok = ok && layouts.Add("IMAGE_BOX_2.DUI", BuildLayout(ImageBox2Layout()), false) != 0;
    return ok ? 1 : 0;
}

int AddResultMedia(CPackageWriter& textures) {
    // The media use Add's default appendDigest, so each entry is stored with its MD5 digest
    // appended. Each image is a solid 64 by 64 A8R8G8B8 texture.
    bool ok = textures.Add("GOLDRANDOM.DDS", CDdsWriter::Solid(platform::FMT_A8R8G8B8, 64, 64, 0xFFE0B020u)) != 0;
    ok = ok && textures.Add("SILVERRANDOM.DDS", CDdsWriter::Solid(platform::FMT_A8R8G8B8, 64, 64, 0xFFC0C0C8u)) != 0;
    ok = ok && textures.Add("BGM-RESULT-WIN.OGG", SampleTune(659.0)) != 0;
    ok = ok && textures.Add("BGM-RESULT-LOSE.OGG", SampleTune(220.0)) != 0;
    return ok ? 1 : 0;
}
