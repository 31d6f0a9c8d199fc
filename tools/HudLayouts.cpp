#include "tools/HudLayouts.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/GfxTypes.h"
#include "tools/DdsWriter.h"
#include "tools/GlyphPainter.h"
#include "tools/PackageWriter.h"
#include "tools/UiLayouts.h"
#include "ui/UiTypes.h"

namespace {
std::string Numbered(const char* format, int n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

LayoutRecordSpec Pictured(LayoutRecordSpec record, const char* picture) {
    record.hasImage = 1;
    record.image = picture;
    return record;
}

std::vector<uint32_t> Plate(uint32_t width, uint32_t height, uint32_t ground, uint32_t rim) {
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height, ground);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (x == 0 || y == 0 || x + 1 == width || y + 1 == height) argb[static_cast<size_t>(y) * width + x] = rim;
    return argb;
}

// A round sign on a clear square: a full disc for the day, a crescent (the
// disc with a second one cut out of it) for the night.
std::vector<uint32_t> Sign(uint32_t side, uint32_t colour, bool crescent) {
    std::vector<uint32_t> argb(static_cast<size_t>(side) * side, 0);
    const float r = side * 0.42f, c = side * 0.5f;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            bool in = dx * dx + dy * dy <= r * r;
            const float cx = dx - r * 0.55f, cy = dy + r * 0.3f;
            if (crescent && cx * cx + cy * cy <= r * r * 0.8f) in = false;
            if (in) argb[static_cast<size_t>(y) * side + x] = colour;
        }
    return argb;
}

constexpr uint32_t kCentredText = 0x100;

LayoutRecordSpec Tinted(LayoutRecordSpec record, float r, float g, float b, float a = 1.0f) {
    record.colour[0] = r;
    record.colour[1] = g;
    record.colour[2] = b;
    record.colour[3] = a;
    return record;
}
}  // namespace

LayoutFileSpec TopBarLayout() {
    // A clear window over the top of the screen: only its controls draw.
    LayoutFileSpec spec = WindowLayout("WND_PLAY_UPPER", 0, 0, 1024, 60);
    // Like the main panel, a HUD strip that Esc leaves alone and a press does not raise.
    spec.window.flags = UI_STAY_BEHIND;
    spec.window.colour[3] = 0.0f;
    auto& c = spec.children;
    c.push_back(Tinted(StaticRecord("ID_STATIC_UP_PLAYUI", 262, 0, 500, 42), 0.15f, 0.12f, 0.1f, 0.85f));
    // The Light on the left, the Darkness on the right.
    // The god gauges' shells and the guardians' level boxes fade in with the
    // guardians to their own colour: dark plates, on which the levels stand
    // in light letters, centred.
    c.push_back(Tinted(StaticRecord("ID_STATIC_GODGAUGESHELL1", 270, 4, 120, 14), 0.1f, 0.1f, 0.14f));
    c.push_back(Tinted(StaticRecord("ID_STATIC_GODGAUGESHELL2", 634, 4, 120, 14), 0.1f, 0.1f, 0.14f));
    const std::pair<const char*, float> levels[] = {{"ID_STATIC_LIGHT_GUARDIAN_LV", 392.0f},
                                                     {"ID_STATIC_DARKNESS_GUARDIAN_LV", 612.0f}};
    for (const auto& [level, x] : levels) {
        LayoutRecordSpec box = LightLabel(StaticRecord(level, x, 4, 20, 15), true);
        box.flags |= kCentredText;
        c.push_back(box);
    }
    c.push_back(ButtonRecord("ID_BUTTON_LIGHT_GODFACE", 230, 0, 36, 36));
    c.push_back(ButtonRecord("ID_BUTTON_DARK_GODFACE", 758, 0, 36, 36));
    c.push_back(GaugeRecord("ID_PROGRESS_HP_LIGHT", 272, 20, 116, 6, 0));
    c.push_back(GaugeRecord("ID_PROGRESS_HP_DARKNESS", 636, 20, 116, 6, 0));
    // The guardians' names and the clock in light letters on the dark strip.
    // A text's box is as high as the font's line (15 rows for the small
    // font), else its letters run below the box and off the strip.
    c.push_back(LightLabel(StaticRecord("ID_STATIC_NAME_1", 270, 26, 120, 15), false));
    c.push_back(LightLabel(StaticRecord("ID_STATIC_NAME_2", 634, 26, 120, 15), false));
    // The menu, shop, combination list, options, keys and players' list, named.
    const char* menus[] = {"Menu", "Shop", "Mix", "Opts", "Keys", "List"};
    for (int i = 1; i <= 6; ++i)
        c.push_back(
            ButtonRecord(Numbered("ID_BUTTON_UP_PLAYUI_MENU%d", i), 796.0f + 37.0f * (i - 1), 2, 35, 20, menus[i - 1]));
    // One place for the sun and the moon: the panel shows the one of the hour.
    c.push_back(Pictured(StaticRecord("ID_STATIC_DAY", 440, 2, 24, 24), kTopBarDayPicture));
    c.push_back(Pictured(StaticRecord("ID_STATIC_NIGHT", 440, 2, 24, 24), kTopBarNightPicture));
    for (int i = 1; i <= 5; ++i)
        c.push_back(Tinted(StaticRecord(Numbered("ID_STATIC_BURBLE%d", i), 468.0f + 10.0f * (i - 1), 10, 8, 8), 1.0f,
                           1.0f, 0.6f));
    // The warnings are pictures of their words.
    for (int i = 1; i <= 3; ++i)
        c.push_back(Pictured(StaticRecord(Numbered("ID_STATIC_WARNING%d", i), 362, 46, kWarningWidth, kWarningHeight),
                             kTopBarWarningPictures[i - 1]));
    // Five digits of a ten-cell strip, on their dark plate, which ends a few
    // rows above the clock's letters.
    c.push_back(Pictured(StaticRecord("ID_STATIC_TIMER_DECO", 540, 0, 70, 22), kTopBarTimerPicture));
    for (int i = 1; i <= 5; ++i) {
        LayoutRecordSpec digit = Pictured(
            StaticRecord(Numbered("ID_STATIC_TIME_%d", i), 545.0f + 12.0f * (i - 1), 1, kDigitWidth, kDigitHeight),
            kTopBarDigitsPicture);
        digit.uv[2] = digit.uv[6] = 0.1f;
        c.push_back(digit);
    }
    c.push_back(LightLabel(StaticRecord("ID_STATIC_CLOCK", 520, 25, 90, 15), false));
    return spec;
}

int AddHudTextures(CPackageWriter& textures) {
    using platform::FMT_A8R8G8B8;
    // Ten cells of light digits on the count-down's dark ground.
    std::vector<uint32_t> digits(static_cast<size_t>(kDigitWidth) * 10 * kDigitHeight, kTimerGround);
    for (int d = 0; d < 10; ++d) {
        const char digit[2] = {static_cast<char>('0' + d), 0};
        PaintText(digits, kDigitWidth * 10, kDigitHeight, d * kDigitWidth + 1, 3, digit, kTimerInk, 2);
    }
    if (!textures.Add(kTopBarDigitsPicture, CDdsWriter::FromArgb(FMT_A8R8G8B8, kDigitWidth * 10, kDigitHeight, digits)))
        return 0;
    if (!textures.Add(kTopBarTimerPicture,
                      CDdsWriter::FromArgb(FMT_A8R8G8B8, 70, 22, Plate(70, 22, kTimerGround, kTimerInk))))
        return 0;
    const char* const words[3] = {"THE GUARDIANS COME IN 3 MINUTES", "THE GUARDIANS COME SOON",
                                  "THE GUARDIANS HAVE COME"};
    for (int i = 0; i < 3; ++i) {
        std::vector<uint32_t> warning = Plate(kWarningWidth, kWarningHeight, kTimerGround, kWarningInk);
        PaintText(warning, kWarningWidth, kWarningHeight, (static_cast<int>(kWarningWidth) - PaintedWidth(words[i])) / 2,
                  (static_cast<int>(kWarningHeight) - 7) / 2, words[i], kWarningInk);
        if (!textures.Add(kTopBarWarningPictures[i],
                          CDdsWriter::FromArgb(FMT_A8R8G8B8, kWarningWidth, kWarningHeight, warning)))
            return 0;
    }
    return textures.Add(kTopBarDayPicture, CDdsWriter::FromArgb(FMT_A8R8G8B8, 24, 24, Sign(24, kDayInk, false))) &&
                   textures.Add(kTopBarNightPicture,
                                CDdsWriter::FromArgb(FMT_A8R8G8B8, 24, 24, Sign(24, kNightInk, true)))
               ? 1
               : 0;
}

int AddHudLayouts(CPackageWriter& layouts) {
    return layouts.Add("PLAY_UPPER.DUI", BuildLayout(TopBarLayout()), false) != 0 ? 1 : 0;
}
