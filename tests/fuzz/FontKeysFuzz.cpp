// Fuzz target: the counts and the font keys of the information file. The
// input is read as "GAMEINFO.DAT"; its counts go through the count reader and
// must come back within their bounds; each of its first three fonts goes
// through the key reader
// and, with its keys in range, is made on the Nanum font, measured and drawn
// as the client's start does. No key may overflow a cast, a 26.6 value or a
// glyph buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/InfoCount.h"
#include "engine/core/MessageTable.h"
#include "engine/text/FontFileLocator.h"
#include "engine/text/FontKeys.h"
#include "engine/text/FreeTypeFont.h"
#include "engine/text/ZEMFTFontTexture.h"
#include "platform/GfxRecordingDevice.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The font file and the scratch textures, made once.
struct FontRig {
    FontFile file;
    platform::CGfxRecordingDevice device;
    CZEMFTFontTexture textures;
    bool ok = false;

    FontRig() {
        fuzz::UseReports();
        ok = CFontFileLocator().Locate("NanumGothic.ttf", 0, &file) && textures.CreateTextTextures(&device);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FontRig rig;
    if (!rig.ok) std::abort();  // scripts/install-deps installs the font
    const std::string path = fuzz::WriteInput("GAMEINFO.DAT", data, size);
    CMessageTable info;  // read as a file, not the process's texts
    if (!info.LoadInfoFile(path.c_str())) return 0;
    const struct {
        const char* key;
        int max;
    } counts[] = {{"LOGO_COUNT", InfoCountLimits::kLogos},
                  {"LOAD_MAPCOUNT", InfoCountLimits::kMapsPerList},
                  {"PVM_MAPCOUNT", InfoCountLimits::kMapsPerList},
                  {"TUTORIAL_MAPCOUNT", InfoCountLimits::kMapsPerList},
                  {"FONT_COUNT", InfoCountLimits::kFonts}};
    for (const auto& c : counts) {
        int count = -1;
        if (ReadInfoCount(info, c.key, c.max, &count) && (count < 0 || count > c.max)) std::abort();
    }
    for (int n = 1; n <= 3; ++n) {
        FontKeys keys;
        if (!ReadFontKeys(info, n, &keys)) continue;
        FontFile file = rig.file;
        file.faceIndex = keys.faceIndex;
        CFreeTypeFont font;
        if (!font.Create(keys.outlineMode, keys.size, std::move(file), keys.bold1, keys.bold2, keys.gapNarrow,
                         keys.gapWide, 1, 1))
            continue;
        font.SetTextures(&rig.textures);
        TextSize measured;
        font.MeasureText("Wg\xB0\xA1 </C=ff0000>red</>", &measured);
        (void)font.WrapText("a few words \xB0\xA1\xB3\xAA", 40);
        font.RenderText(0, 0, 0xFFFFFFFFu, "Wg\xB0\xA1");
        rig.device.ClearLog();
    }
    return 0;
}
