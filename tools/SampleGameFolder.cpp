/*
 * Writes the sample game folder: seven packages under DATA (info texts, textures and sounds,
 * shaders, models, game data, UI layouts, the map), a package list built from those writers, and
 * loose files beside them (protocol tables, the patch dialog's skin and notice page, a loose
 * message file and VAZE.INI). This file makes the logos, the patch skin, the notice page and the
 * INFO texts; most other entries come from the other tools' Add and Build functions.
 * MakeSampleGameFolder fills and writes the packages one after another and returns 0 at the first
 * step that fails, so a failed run can leave a partly written folder.
 */
#include "tools/SampleGameFolder.h"

#include "engine/core/MessageTable.h"
#include "platform/File.h"
#include "platform/GfxTypes.h"
#include "tools/BmpWriter.h"
#include "tools/DdsWriter.h"
#include "tools/PackageWriter.h"
#include "tools/StandardEffects.h"
#include "tools/ProtocolTablesWriter.h"
#include "tools/SampleGameData.h"
#include "tools/SampleMap.h"
#include "tools/PreviewModels.h"
#include "tools/SampleModel.h"
#include "tools/SampleHeroModels.h"
#include "tools/SampleItemModels.h"
#include "tools/SamplePlayResources.h"
#include "tools/ShopLayouts.h"
#include "tools/SampleTutorial.h"
#include "tools/StatusPanelLayouts.h"
#include "tools/CommunityLayouts.h"
#include "tools/LobbyLayouts.h"
#include "tools/HudLayouts.h"
#include "tools/PlayInputLayouts.h"
#include "tools/ChatLayouts.h"
#include "tools/MainPanelLayouts.h"
#include "tools/MarketLayouts.h"
#include "tools/MenuLayouts.h"
#include "tools/PlayLayouts.h"
#include "tools/ResultLayouts.h"
#include "tools/RoomLayouts.h"
#include "tools/LoginLayouts.h"
#include "tools/UiLayouts.h"
#include "tools/WaveWriter.h"

namespace {

// The logo: a dark frame around a gradient, so that a wrong texel, level or
// orientation shows on screen and in a read-back.
std::vector<uint8_t> LogoTexture(uint32_t blue) {
    constexpr uint32_t kSize = 256;
    std::vector<uint32_t> argb(kSize * kSize);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            // Inside the 16-texel frame, red follows x and green follows y (0 to 255 over the 256
            // texels) and blue is the caller's, so LOGO1 (blue 0xC0) and LOGO2 (blue 0x20) differ
            // only in blue; the frame itself is a flat dark grey.
            bool frame = x < 16 || y < 16 || x >= kSize - 16 || y >= kSize - 16;
            argb[y * kSize + x] = frame ? 0xFF202020u : 0xFF000000u | (x << 16) | (y << 8) | blue;
        }
    }
    return CDdsWriter::FromArgb(platform::FMT_DXT5, kSize, kSize, argb, 0);
}

// The first logo's chime: a second of a falling two-tone square wave, 16-bit mono.
std::vector<uint8_t> LogoSound() {
    // 22050 samples at 22050 Hz make one second; at two bytes a sample that is the 44100 bytes
    // reserved below.
    const platform::AudioFormat f = PcmFormat(1, 22050, 16);
    std::vector<uint8_t> pcm;
    pcm.reserve(44100);
    for (uint32_t i = 0; i < 22050; ++i) {
        // The first half second repeats every 50 samples (441 Hz) and the second every 75 (294
        // Hz), which makes the falling two tones.
        const uint32_t period = i < 11025 ? 50 : 75;
        // The amplitude falls linearly: 6000 at the start, 3000 at sample 11025 and close to 0 at
        // the end.
        const int amplitude = static_cast<int>(6000 - i * 6000 / 22050);
        // The sign flips every half period, every 25 samples or every 37 (75 / 2 in integer
        // division).
        const int16_t v = static_cast<int16_t>((i / (period / 2)) % 2 ? amplitude : -amplitude);
        // Little-endian 16-bit samples: low byte first, then high byte.
        pcm.push_back(static_cast<uint8_t>(v & 0xFF));
        pcm.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return BuildWave(f, pcm);
}

// Written loose as DefaultNotice.htm for the patch dialog; its lines end in CR LF.
std::string SampleNoticeText() {
    return "<html><head><title>QOR</title></head>\r\n"
           "<body bgcolor=\"#101830\" text=\"#FFFFFF\">\r\n"
           "<h2>QOR</h2>\r\n<p>The patch brings your game up to date. Press Start when it has finished.</p>\r\n"
           "</body></html>\r\n";
}

// True only when the whole text was written; callers turn false into their 0 result.
bool WriteText(const std::string& path, const std::string& text) {
    return platform::WriteWholeFile(path, text.data(), text.size());
}

}  // namespace

std::vector<uint8_t> SamplePatchLogo() {
    std::vector<uint8_t> rgb(static_cast<size_t>(kPatchLogoWidth) * kPatchLogoHeight * 3);
    for (int y = 0; y < kPatchLogoHeight; ++y)
        for (int x = 0; x < kPatchLogoWidth; ++x) {
            size_t at = (static_cast<size_t>(y) * kPatchLogoWidth + x) * 3;
            // The first byte runs from 0x10 at the top row to 0x5F at the bottom (0x10 + 536 *
            // 0x50 / 537), the second from 0x20 at the left to 0x5F at the right (0x20 + 690 *
            // 0x40 / 691), and the third stays 0x70.
            rgb[at] = static_cast<uint8_t>(0x10 + y * 0x50 / kPatchLogoHeight);
            rgb[at + 1] = static_cast<uint8_t>(0x20 + x * 0x40 / kPatchLogoWidth);
            rgb[at + 2] = 0x70;
        }
    return rgb;
}

std::string SampleGameInfoText() {
    CInfoFileWriter info;
    // The logo screen shows these in turn; the second is silent.
    info.Add("LOGO_COUNT", 2);
    info.Add("LOGO1_TEXTURE", "LOGO1.DDS");
    info.Add("LOGO1_SOUND", "LOGO1.WAV");
    info.Add("LOGO2_TEXTURE", "LOGO2.DDS");
    info.Add("LOGO2_SOUND", "");
    // LOAD_DATA names the block that GAMEDATA.DRP carries.
    info.Add("LOAD_DATA", kSampleDataBlock);
    // The sample map in the lists of playable maps and of tutorials.
    info.Add("LOAD_MAPCOUNT", 1);
    // The map keys come from kSampleRoomMapKeys, so these lists and the keys used for room modes 0
    // and 1 stay the same values.
    info.Add("LOAD_KEY_1", kSampleRoomMapKeys[0]);
    info.Add("LOAD_MAP_1", kSampleMap);
    info.Add("PVM_MAPCOUNT", 1);
    info.Add("PVM_KEY_1", kSampleRoomMapKeys[1]);
    info.Add("PVM_MAP_1", kSampleMap);
    info.Add("TUTORIAL_MAPCOUNT", 1);
    info.Add("TUTORIAL_KEY_1", 3);
    info.Add("TUTORIAL_MAP_1", kSampleMap);
    // Fonts are named by file. The client looks a font up like any data file
    // (package, loose file, working folder) and then in the system's font
    // folders, where Debian's fonts-nanum package installs NanumGothic.ttf
    // (/usr/share/fonts/truetype/nanum); it covers the Korean texts.
    struct Font {
        // One font's settings; the bold values are written as decimal text and the rest as
        // numbers.
        int size, outline;
        const char* bold1;
        const char* bold2;
        int gap1, gap2;
    };
    // Sizes 9, 10 and 14; only the 14 has a second bold value and a gap. FONT_COUNT and the loop's
    // bound must both match this array's three entries.
    const Font fonts[] = {{9, 0, "0.0", "0.0", 0, 0}, {10, 1, "0.5", "0.0", 0, 0}, {14, 1, "1.0", "0.5", 1, 0}};
    info.Add("FONT_COUNT", 3);
    for (int i = 0; i < 3; ++i) {
        // Keys are numbered from 1 (FONT1_SIZE to FONT3_GAP2), and each font names the same file
        // at face index 0.
        std::string n = "FONT" + std::to_string(i + 1);
        info.Add(n + "_SIZE", fonts[i].size);
        info.Add(n + "_NAME", "NanumGothic.ttf");
        info.Add(n + "_INDEX", 0);
        info.Add(n + "_OUTLINE", fonts[i].outline);
        info.Add(n + "_BOLD1", fonts[i].bold1);
        info.Add(n + "_BOLD2", fonts[i].bold2);
        info.Add(n + "_GAP1", fonts[i].gap1);
        info.Add(n + "_GAP2", fonts[i].gap2);
    }
    return info.Text();
}

// Both effect files become entries of SHADER.DRP when MakeSampleGameFolder writes it.
void AddSampleShaders(CPackageWriter& shaders) {
    shaders.Add("ZEMSKIN.FXO", SkinEffectFile());
    shaders.Add("ZEMGAUSS.FXO", GaussEffectFile());
}

// The default folder, with the sample GAMEINFO.DAT text.
int MakeSampleGameFolder(const std::string& folder) { return MakeSampleGameFolder(folder, SampleGameInfoText()); }

int MakeSampleGameFolder(const std::string& folder, const std::string& gameInfoText) {
    // The tutorial plays on the sample map (its team areas, the UNIT record "Creep").
    return MakeSampleGameFolder(folder, gameInfoText, SampleTutorialScript("VALLEY.DRM"));
}

int MakeSampleGameFolder(const std::string& folder, const std::string& gameInfoText,
                         const std::string& tutorialScript) {
    // Nothing can be written without the folder, so this fails before any package is built.
    if (!platform::CreateFolders(folder)) return 0;

    // INFO.DRP takes the text entries; two of the media adders below also add to it, so it is
    // written only after them.
    CPackageWriter info("INFO.DRP");
    // Text entries are stored unchanged (no digest), so readers see only the text.
    info.Add("MSG.DAT", MessageFileText(SampleMessages()), false);
    info.Add("GAMEINFO.DAT", gameInfoText, false);
    info.Add("GAMETIP.DAT",
             TextListText({"Right-click the ground to move your hero.", "Press Enter to chat with everyone.",
                           "Gold comes from defeated enemies; spend it in the shop."}),
             false);
    info.Add("TUTORIAL.DAT", tutorialScript, false);
    info.Add("FilterWord.DAT", TextListText({"badword", "rudeword"}), false);
    info.Add("ChangeFilterWord.DAT", TextListText({"****", "****"}), false);
    CPackageWriter textures("TEXTURE.DRP");
    // These two add to both packages, so they must run before INFO.DRP is written; TEXTURE.DRP
    // stays open for the logos and the other media.
    if (!AddSamplePlayResources(textures, info) || !AddRoomMedia(textures, info)) return 0;
    if (!AddMarketMedia(textures)) return 0;
    if (!info.WritePackage(folder + "\\DATA")) return 0;

    // TEXTURE.DRP is still being filled after INFO.DRP has been written; it is written only once
    // all its media are in.
    textures.Add("LOGO1.DDS", LogoTexture(0xC0));
    textures.Add("LOGO2.DDS", LogoTexture(0x20));
    textures.Add("LOGO1.WAV", LogoSound());
    if (!AddLoginMedia(textures) || !AddLobbyMedia(textures) || !AddCommunityMedia(textures) ||
        !AddPlayMusic(textures) || !AddMainPanelTextures(textures))
        return 0;
    if (!AddResultMedia(textures)) return 0;
    if (!AddStatusPanelTextures(textures)) return 0;
    if (!AddHudTextures(textures)) return 0;
    if (!AddCheckedPictures(textures)) return 0;
    if (!textures.WritePackage(folder + "\\DATA")) return 0;
    CPackageWriter shaders("SHADER.DRP");
    // The shader adder returns nothing to check; only the package write can fail.
    AddSampleShaders(shaders);
    if (!shaders.WritePackage(folder + "\\DATA")) return 0;
    CPackageWriter models("MODEL.DRP");
    // The model adders return nothing; MODEL.DRP holds the sample model, the preview models, the
    // hero figures and the item figures together.
    AddSampleModel(models);
    AddPreviewModels(models);
    AddSampleHeroModels(models);
    AddSampleItemModels(models);
    if (!models.WritePackage(folder + "\\DATA")) return 0;
    CPackageWriter gameData("GAMEDATA.DRP");
    // The || stops at the first failure, so a package whose entries failed is never written.
    if (!AddSampleGameData(gameData) || !gameData.WritePackage(folder + "\\DATA")) return 0;
    // Layouts are read as they lie in the package: no digest.
    CPackageWriter layouts("UI.DRP");
    layouts.Add("TOOLTIP.DUI", BuildLayout(TooltipLayout()), false);
    layouts.Add("MESSAGE_BOX.DUI", BuildLayout(MessageBoxLayout()), false);
    layouts.Add("ALL_CONTROLS.DUI", BuildLayout(AllControlsLayout()), false);
    layouts.Add("LOADING.DUI", BuildLayout(LoadingLayout()), false);
    if (!AddLoginLayouts(layouts) || !AddLobbyLayouts(layouts) || !AddRoomLayouts(layouts) ||
        !AddCommunityLayouts(layouts) || !AddPlayLayouts(layouts) || !AddHudLayouts(layouts) ||
        !AddMainPanelLayouts(layouts))
        return 0;
    if (!AddPlayInputLayouts(layouts)) return 0;
    if (!AddResultLayouts(layouts)) return 0;
    if (!AddMarketLayouts(layouts)) return 0;
    if (!AddStatusPanelLayouts(layouts)) return 0;
    if (!AddChatLayouts(layouts)) return 0;
    if (!AddMenuLayouts(layouts)) return 0;
    if (!AddShopLayouts(layouts)) return 0;
    if (!layouts.WritePackage(folder + "\\DATA")) return 0;
    CPackageWriter maps("MAP.DRP");
    if (!AddSampleMap(maps) || !maps.WritePackage(folder + "\\DATA")) return 0;
    // The list is written only after all seven packages have been written, from the seven writers
    // in this order.
    if (!CPackageWriter::WriteList(folder + "\\PACKAGELIST.DRL",
                                   {&info, &textures, &shaders, &models, &gameData, &layouts, &maps}))
        return 0;

    const SampleProtocolTables protocol = MakeSampleProtocolTables();
    // The permutation and experience tables go loose into PROTOCOL.DAT, outside every package.
    if (!WriteProtocolTables((folder + "\\PROTOCOL.DAT").c_str(), protocol.permutation, protocol.experience)) return 0;

    // The patch dialog's skin and its local notice page.
    if (!CBmpWriter::Write(folder + "\\PATCHLOGO.BMP", kPatchLogoWidth, kPatchLogoHeight, SamplePatchLogo())) return 0;
    if (!WriteText(folder + "\\DefaultNotice.htm", SampleNoticeText())) return 0;

    // The patcher checks for a loose message file before it starts.
    if (!WriteText(folder + "\\MSG.DAT", MessageFileText(SampleMessages()))) return 0;
    // 1 only when every step above succeeded; VAZE.INI gets the loopback login server and the two
    // web addresses from the header's constants.
    return WriteText(folder + "\\VAZE.INI", VazeIniText(kSampleLoginServer, kSampleHomepageUrl, kSampleJoinUrl)) ? 1
                                                                                                                 : 0;
}
