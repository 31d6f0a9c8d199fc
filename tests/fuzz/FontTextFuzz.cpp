// Fuzz target: any text a server sends, with its colour mark-up, through the
// fonts as the screens use them: measured whole and cut, cut with dots,
// wrapped and drawn, plain and with mark-up. The first byte picks the width
// the text is cut and wrapped to; the rest is the text (code page 949).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/text/FontFileLocator.h"
#include "engine/text/FontList.h"
#include "engine/text/FreeTypeFont.h"
#include "platform/GfxRecordingDevice.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The sample folder's smallest font and its largest (outlined, emboldened), made once.
struct FontRig {
    platform::CGfxRecordingDevice device;
    CBound<CFontList> fonts;
    bool ok = false;

    FontRig() {
        fuzz::UseReports();
        ok = fonts.Textures().CreateTextTextures(&device) && Add(CFreeTypeFont::OUTLINE_NONE, 9, 0.0f, 0.0f, 0, 0) &&
             Add(CFreeTypeFont::OUTLINE_FULL, 14, 1.0f, 0.5f, 1, 2);
    }

    bool Add(int32_t mode, int32_t size, float bold1, float bold2, int32_t gap1, int32_t gap2) {
        FontFile file;
        if (!CFontFileLocator().Locate("NanumGothic.ttf", 0, &file)) return false;
        auto font = std::make_unique<CFreeTypeFont>();
        if (!font->Create(mode, size, std::move(file), bold1, bold2, gap1, gap2, 1, 1)) return false;
        fonts.Add(std::move(font));
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FontRig rig;
    if (!rig.ok) std::abort();  // scripts/install-deps installs the font
    if (size < 1) return 0;
    const int32_t width = data[0] * 4;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (int i = 0; i < rig.fonts.Count(); ++i) {
        CFreeTypeFont* font = rig.fonts.Get(i);
        TextSize measured;
        font->MeasureText(text, &measured);
        font->MeasureRun(text, static_cast<int32_t>(text.size() / 2), &measured);
        (void)font->EllipsizeText(text, width);
        for (const std::string& line : font->WrapText(text, width)) font->RenderText(0, 0, 0xFFFFFFFFu, line);
        font->RenderText(3, 4, 0xFF00FF00u, text);
        font->RenderPlainText(0, 0, 0xFFFFFFFFu, text);
        rig.device.ClearLog();
    }
    return 0;
}
