/*
 * Builds the files a match's play screen loads, from textures and effects to sounds, click-marker
 * models and text lists, all painted or synthesised in code. AddSamplePlayResources walks
 * kTextures and picks a picture for each by its name: rings, rims, the skill glow, the end
 * banners, or else a solid square coloured from a running counter. It then adds the level
 * pictures, leave-grade plates, spark and effects, tones, click markers and finally the text lists
 * into the second package. Every add is chained through ok with &&, so after the first failed add
 * no further file is written and the result is 0.
 */
#include "tools/SamplePlayResources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/GfxTypes.h"
#include "tools/DdsWriter.h"
#include "tools/EffectFileWriter.h"
#include "tools/GlyphPainter.h"
#include "tools/MeshWriter.h"
#include "tools/ModelWriter.h"
#include "tools/OggWriter.h"
#include "tools/PackageWriter.h"
#include "tools/TextFileWriters.h"

namespace {

// Each name's position here is its Colour index, which both the plain squares and the selection
// ring use, so reordering or inserting a name recolours every later picture and shifts the level
// pictures' colours too.
const char* const kTextures[] = {"SELECT_OBJECT.DDS", "MAP_HERO.DDS", "MAPNOTIFY.DDS", "MAPNOTIFY_CIRCLE.DDS",
                                 "CURSOR_SKILL_REGION.DDS", "SHADOW.DDS", "COOLTIMER.DDS", "SELECT_SKILL.DDS",
                                 "PLAY_VICTORY.DDS", "PLAY_LOST.DDS", "SELECT_SKILL_ON.DDS", "SELECT_OVER.DDS",
                                 "PLAY_MAIN4_ALPHA.DDS", "PLAY_GAUGESHELL.DDS", "ATTACK_FONT.DDS", "PLUS_FONT.DDS",
                                 "MISS_FONT.DDS", "SELECT_BOX.DDS", "ITEM_FRAME.DDS", "ICN_RACE_VAMPIRES.DDS",
                                 "ICN_RACE_MAGE.DDS", "ICN_RACE_HUNTER.DDS", "ICN_RACE_WOLF.DDS", "ICN_CLASS_STR.DDS",
                                 "ICN_CLASS_DEX.DDS", "ICN_CLASS_INT.DDS", "ICN_CLASS_GARDIAN.DDS",
                                 // The HUD panels the loading screen pins for a match.
                                 "PLAY_HELP.DDS", "PLAY_CONFIG.DDS", "PLAY_MAIN.DDS", "PLAY_COM_LIST.DDS",
                                 "PLAY_UNITINFO.DDS", "PLAY_MARKET.DDS", "PLAY_UPPER_GODGAUGES.DDS"};

// The ground marker of aimed area skills: a light blue ring.
constexpr const char* kSkillRegion = "CURSOR_SKILL_REGION.DDS";
// The ring under a selected or hovered object: a band in the picture's own
// colour, clear inside and out, so the ground and the unit's feet show.
constexpr const char* kSelectionRing = "SELECT_OBJECT.DDS";
// A broader band than the markers', so the ring reads at a glance.
constexpr float kSelectionRingInner = 0.62f;
// The two rings of a map alert: white, tinted by the alert's colour.
constexpr const char* kMapAlertRings[] = {"MAPNOTIFY.DDS", "MAPNOTIFY_CIRCLE.DDS"};
// The side shared by the skill marker, the selection ring, both map alert rings and the three
// click-marker pictures.
constexpr uint32_t kRingSide = 64;
constexpr uint32_t kRingColour = 0xFF60D0FFu;
constexpr const char* kHoverFrame = "SELECT_OVER.DDS";
constexpr const char* kSkillGlow = "PLAY_MAIN4_ALPHA.DDS";

// Each becomes one billboard layer over PLAY_SPARK.DDS, which is added just before them.
const char* const kEffects[] = {"EFF_COM_LEVELUP.DRE", "EFF_COM_HERO-ORA-LIGHT.DRE", "EFF_COM_HERO-ORA-DARKNESS.DRE",
                                "EFF_COM_HERO-ORA-PLAYER.DRE", "EFF_COM_FOOTMARK-WATER.DRE"};

// A sound's index here sets its pitch in Tone: 330 + 55 * index Hz, so CARTOON-GONG gets 330 Hz,
// MAPALARM 385 Hz and WATERMARK (index 8) 770 Hz.
const char* const kSounds[] = {"CARTOON-GONG-LRG-SOFT-HIT.OGG",
                               "MAPALARM.OGG",
                               "ERROR1.OGG",
                               "GETITEM.OGG",
                               "SELLITEM.OGG",
                               "PICKUPITEM.OGG",
                               "PUTDOWNITEM.OGG",
                               "FIRSTBLOOD.OGG",
                               "WATERMARK.OGG"};

// The click markers: a ring lying on the ground, 14 units across, in the
// colour of its order (move, attack, patrol flag).
struct ClickModel {
    // The model names the mesh and the mesh names the picture, so the three files of one entry
    // must be added together.
    const char *model, *mesh, *picture;
    uint32_t colour;
};
const ClickModel kClickModels[] = {{"CLICK_MOVE.DRC", "CLICK_MOVE.DRM", "CLICK_MOVE.DDS", 0xFFFFE040u},
                                   {"CLICK_ATTACK.DRC", "CLICK_ATTACK.DRM", "CLICK_ATTACK.DDS", 0xFFFF3030u},
                                   {"CLICK_FLAG.DRC", "CLICK_FLAG.DRM", "CLICK_FLAG.DDS", 0xFF40A0FFu}};
constexpr float kClickMarkerSide = 14.0f;

// Makes a flat square marker mesh textured with the given picture, its vertices and bounds both
// sized by kClickMarkerSide.
std::vector<uint8_t> ClickMarkerMesh(const char* picture) {
    MeshFile mesh;
    mesh.twoSided = 1;
    mesh.alwaysBlend = 1;
    mesh.textures = {picture};
    MeshFilePart ring = MakeGridPart("RING", 1, 1);
    ring.textureIndex = 0;
    // The one-unit square laid flat on the ground around the marker's point.
    for (MeshFileVertex& v : ring.vertices) {
        // The grid's 0..1 corners become -7..7 on x and z at height 0.5: corner (0, 0) goes to
        // (-7, 0.5, -7) and (1, 1) to (7, 0.5, 7).
        v.position = {(v.position.x - 0.5f) * kClickMarkerSide, 0.5f, (v.position.y - 0.5f) * kClickMarkerSide};
        v.normal = {0, 1, 0};
    }
    // These bounds must stay in step with the click models' bounds set in AddSamplePlayResources.
    const float half = kClickMarkerSide / 2;
    mesh.boundsMin = {-half, 0, -half};
    mesh.boundsMax = {half, 1, half};
    mesh.parts.push_back(ring);
    return WriteMeshFile(mesh);
}

// A short tone whose pitch tells the sounds apart.
std::vector<uint8_t> Tone(int index) {
    constexpr uint32_t kRate = 22050;
    // A fifth of a second: 22050 / 5 = 4410 samples of two bytes each, 8820 bytes.
    std::vector<uint8_t> pcm(kRate / 5 * 2);
    const double pitch = 330.0 + 55.0 * index;
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        // An amplitude of 6000 out of the 16-bit range of 32767 keeps the sine well clear of
        // clipping.
        const auto v = static_cast<int16_t>(6000.0 * std::sin(2.0 * 3.14159265358979 * pitch * i / kRate));
        // Each 16-bit sample is stored low byte first.
        pcm[2 * i] = static_cast<uint8_t>(v & 0xFF);
        pcm[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    return EncodeOgg(pcm, 1, kRate);
}

// The pictures a match's end shows for five seconds before the room comes
// back: a banner with the word, large enough to be read across the view, so
// that a player whose lord fell knows why the match is over.
struct EndBanner {
    const char* name;
    const char* word;
    uint32_t ink;
};
constexpr EndBanner kEndBanners[] = {{"PLAY_VICTORY.DDS", "VICTORY", kVictoryInk},
                                     {"PLAY_LOST.DDS", "DEFEAT", kDefeatInk}};

std::vector<uint32_t> EndBannerPicture(const EndBanner& banner) {
    // The background is a dark fill with alpha 0xC0, so the banner is partly see-through; only the
    // border and the word are in the banner's ink.
    std::vector<uint32_t> texels(static_cast<size_t>(kEndBannerWidth) * kEndBannerHeight, 0xC0101018u);
    for (uint32_t y = 0; y < kEndBannerHeight; ++y)
        for (uint32_t x = 0; x < kEndBannerWidth; ++x)
            if (x < 3 || y < 3 || x >= kEndBannerWidth - 3 || y >= kEndBannerHeight - 3)
                texels[static_cast<size_t>(y) * kEndBannerWidth + x] = banner.ink;
    // Glyphs are 7 rows tall, so at scale 5 the word is 35 texels high; both offsets centre it,
    // horizontally by its painted width.
    constexpr int kScale = 5;
    const int x = (static_cast<int>(kEndBannerWidth) - PaintedWidth(banner.word, kScale)) / 2;
    PaintText(texels, kEndBannerWidth, kEndBannerHeight, x, (static_cast<int>(kEndBannerHeight) - 7 * kScale) / 2,
              banner.word, banner.ink, kScale);
    return texels;
}

// Returns null for any name that is not a banner, which lets the texture loop fall through to its
// plain square.
const EndBanner* FindEndBanner(std::string_view name) {
    for (const EndBanner& b : kEndBanners)
        if (name == b.name) return &b;
    return nullptr;
}

// Pictures of distinct colours, so a screenshot shows which one is drawn.
uint32_t Colour(size_t index) {
    // Steps the low 24 bits by 0x3A5F17 from 0x204060 and keeps alpha opaque: index 0 gives
    // 0xFF204060, index 1 gives 0xFF5A9F77.
    return 0xFF000000u | static_cast<uint32_t>((index * 0x3A5F17u + 0x204060u) & 0xFFFFFFu);
}

}  // namespace

std::vector<uint32_t> RingPicture(uint32_t side, uint32_t argb, float inner) {
    // Texels outside the band keep the ring's colour with zero alpha, so filtering at the band's
    // edge fades to clear instead of darkening toward black.
    std::vector<uint32_t> texels(static_cast<size_t>(side) * side, argb & 0x00FFFFFFu);
    const float half = static_cast<float>(side) / 2;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            // r is the texel centre's distance from the middle as a fraction of half the side; at
            // side 64 the texel (60, 32) lies at 28.5 / 32, about 0.89, inside a band from 0.62,
            // while (63, 32) lies at about 0.98, outside it.
            const float r = std::hypot(static_cast<float>(x) + 0.5f - half, static_cast<float>(y) + 0.5f - half) / half;
            // The band stays inside the picture's edge, which the ground
            // beyond the marker's box repeats.
            if (r >= inner && r <= 0.94f) texels[static_cast<size_t>(y) * side + x] = argb;
        }
    return texels;
}

// Blends each channel in sevenths between the clean grade 0 (0xFFD0F0D0) and grade 6 (0xFFF4C0B8);
// grade 3 gives 0xFFE2D8C4, since its red is (0xD0 * 3 + 0xF4 * 3) / 6 = 0xE2.
uint32_t LeaveGradeTint(uint32_t grade) {
    const auto mix = [grade](uint32_t clean, uint32_t worst) { return (clean * (6 - grade) + worst * grade) / 6; };
    return 0xFF000000u | mix(0xD0, 0xF4) << 16 | mix(0xF0, 0xC0) << 8 | mix(0xD0, 0xB8);
}

// A texel is coloured when its distance to the nearest edge is below width; with width 2 that is
// the two outer rows and columns on each side, and everything else is fully clear.
std::vector<uint32_t> RimPicture(uint32_t side, uint32_t argb, uint32_t width) {
    std::vector<uint32_t> texels(static_cast<size_t>(side) * side, 0);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
            if (std::min({x, y, side - 1 - x, side - 1 - y}) < width) texels[static_cast<size_t>(y) * side + x] = argb;
    return texels;
}

std::vector<uint32_t> HoverFramePicture() { return RimPicture(kHoverFrameSide, 0xFFFFF0A0u, 2); }

// The edge band fades in four steps: alpha 96, 72, 48 and 24 from the outermost texel inwards,
// over a clear white interior.
std::vector<uint32_t> SkillGlowPicture() {
    constexpr uint32_t kRim = 4;
    constexpr float kEdgeAlpha = 96.0f;
    std::vector<uint32_t> texels(static_cast<size_t>(kSkillGlowSide) * kSkillGlowSide, 0x00FFFFFFu);
    for (uint32_t y = 0; y < kSkillGlowSide; ++y)
        for (uint32_t x = 0; x < kSkillGlowSide; ++x) {
            const uint32_t in = std::min({x, y, kSkillGlowSide - 1 - x, kSkillGlowSide - 1 - y});
            if (in >= kRim) continue;
            // Brightest on the edge, fading inwards.
            const auto alpha = static_cast<uint32_t>(kEdgeAlpha * static_cast<float>(kRim - in) / kRim);
            texels[static_cast<size_t>(y) * kSkillGlowSide + x] = alpha << 24 | 0xFFFFFFu;
        }
    return texels;
}

namespace {
// The refusals of a skill's or an attack's target, one line per code of the
// world's target and attack filters and of the panel's own refusals (23-26),
// so that every refused aim or click says why.
std::vector<std::string> SkillAttackMessages() {
    // A message's position is its code, so a line must never be inserted or removed without
    // renumbering the codes that index this list.
    return {
        "Not on a hero.",                         // 0
        "Not on a vampire.",                      // 1
        "Not on a mage.",                         // 2
        "Not on a hunter.",                       // 3
        "Not on a wolf.",                         // 4
        "Not on that kind of unit.",              // 5
        "Not on that kind of unit.",              // 6
        "Not on that kind of unit.",              // 7
        "Not on that kind of unit.",              // 8
        "Not on that kind of unit.",              // 9
        "That cannot be a target.",               // 10
        "Not on a marked object.",                // 11
        "Not on that kind of unit.",              // 12
        "Not on yourself.",                       // 13
        "Only on your own side.",                 // 14
        "Not on your own side.",                  // 15
        "That cannot be a target now.",           // 16
        "It is locked.",                          // 17
        "That cannot be a target.",               // 18
        "Not on a unit.",                         // 19
        "Not on a building.",                     // 20
        "Not on that kind of target.",            // 21
        "Not on that kind of target.",            // 22
        "Not enough mana.",                       // 23
        "The hero cannot act now.",               // 24
        "The skill is not learned yet.",          // 25
        "The skill is not ready yet.",            // 26
        "Its hit points are full.",               // 27
        "Its mana is full.",                      // 28
        "Its hit points and mana are full.",      // 29
        "Not on a flying unit.",                  // 30
        "Not on a copy.",                         // 31
        "Not on a ranged unit.",                  // 32
        "Not on a hero of strength.",             // 33
        "Not on a hero of dexterity.",            // 34
        "Not on a hero of intelligence.",         // 35
        "Not on that kind of unit.",              // 36
        "That cannot be attacked now.",           // 37
        "A marked object cannot be attacked.",    // 38
        "That cannot be attacked.",               // 39
        "A flying unit cannot be attacked.",      // 40
        "A copy cannot be attacked.",             // 41
        "A ranged unit cannot be attacked.",      // 42
        "A hero of strength cannot be attacked.", // 43
        "A hero of dexterity cannot be attacked.",      // 44
        "A hero of intelligence cannot be attacked.",   // 45
    };
}
}  // namespace

// Each entry is a list file's name and its lines in order; AddSamplePlayResources writes them into
// the text-list package.
std::vector<SampleTextList> SamplePlayTextLists() {
    return {{"TRIBENAME.DAT", {"Vampires", "Mages", "Hunters", "Wolves"}},
            {"STATNAME.DAT", {"Strength", "Dexterity", "Intelligence", "Guardian"}},
            {"RANKNAME.DAT", {"Recruit", "Private", "Corporal", "Sergeant", "Captain"}},
            {"BADRANKNAME.DAT", {"Steady", "Restless", "Wavering", "Unreliable", "Quitter", "Deserter", "Coward"}},
            {"SKILLATTACKMSG.DAT", SkillAttackMessages()},
            {"GAMEMODENAME.DAT", {"Team Battle", "Single Play", "Tutorial", "Replay", "Observer"}}};
}

int AddSamplePlayResources(CPackageWriter& package, CPackageWriter& textLists) {
    bool ok = true;
    size_t n = 0;
    // n advances for every name, whatever picture the name gets, so each plain square's colour
    // depends only on its position in kTextures.
    for (const char* name : kTextures) {
        const uint32_t colour = Colour(n++);
        // The names are compared by their text through string_view, not by pointer, so equal
        // strings from other constants still match.
        if (std::string_view(name) == kSkillRegion)
            ok = ok && package.Add(name, CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kRingSide, kRingSide,
                                                              RingPicture(kRingSide, kRingColour)));
        else if (std::string_view(name) == kSelectionRing)
            ok = ok && package.Add(name, CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kRingSide, kRingSide,
                                                              RingPicture(kRingSide, colour, kSelectionRingInner)));
        else if (std::string_view(name) == kMapAlertRings[0] || std::string_view(name) == kMapAlertRings[1])
            ok = ok && package.Add(name, CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kRingSide, kRingSide,
                                                              RingPicture(kRingSide, 0xFFFFFFFFu)));
        else if (std::string_view(name) == kHoverFrame)
            ok = ok && package.Add(name, CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kHoverFrameSide, kHoverFrameSide,
                                                              HoverFramePicture()));
        else if (std::string_view(name) == kChosenFrame || std::string_view(name) == kLevelFrame)
            ok = ok && package.Add(name, CDdsWriter::FromArgb(
                                             platform::FMT_A8R8G8B8, kHoverFrameSide, kHoverFrameSide,
                                             RimPicture(kHoverFrameSide,
                                                        std::string_view(name) == kLevelFrame ? 0xFFFFFFFFu : 0xFF60FF60u,
                                                        3)));
        else if (std::string_view(name) == kSkillGlow)
            ok = ok && package.Add(name, CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kSkillGlowSide, kSkillGlowSide,
                                                              SkillGlowPicture()));
        else if (const EndBanner* banner = FindEndBanner(name))
            ok = ok && package.Add(name, CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kEndBannerWidth, kEndBannerHeight,
                                                              EndBannerPicture(*banner)));
        else
            ok = ok && package.Add(name, CDdsWriter::Solid(platform::FMT_A8R8G8B8, 16, 16, colour));
    }
    // Large enough for the longest name written here, "LEVEL_100.DDS".
    char name[32];
    // The counter carries on from the 34 textures, so LEVEL_1.DDS takes Colour(34).
    for (int level = 1; level <= 100; ++level) {
        std::snprintf(name, sizeof(name), "LEVEL_%d.DDS", level);
        ok = ok && package.Add(name, CDdsWriter::Solid(platform::FMT_A8R8G8B8, 8, 8, Colour(n++)));
    }
    // The leave grades' plates carry their text in the screens' black: pale
    // tints from a clean record's green to the worst grade's red.
    for (int i = 0; i <= 6; ++i) {
        std::snprintf(name, sizeof(name), "ICN_DIS_%d.DDS", i);
        ok = ok && package.Add(
                       name, CDdsWriter::Solid(platform::FMT_A8R8G8B8, 8, 8, LeaveGradeTint(static_cast<uint32_t>(i))));
    }
    // Added before the effects, which all name it as their layer's picture.
    ok = ok && package.Add("PLAY_SPARK.DDS", CDdsWriter::Solid(platform::FMT_A8R8G8B8, 8, 8, 0xFFFFFFC0u));
    for (const char* effect : kEffects)
        ok = ok && package.Add(effect, WriteEffectFile(MakeEffectFile({BillboardLayer("PLAY_SPARK.DDS")})));
    int tone = 0;
    for (const char* sound : kSounds) ok = ok && package.Add(sound, Tone(tone++));
    // The click markers play the sample clip's two seconds, then go.
    for (const ClickModel& click : kClickModels) {
        ModelFile file;
        file.meshName = click.mesh;
        file.animationName = "SAMPLE.DRA";
        // One STAND action over SAMPLE.DRA's two seconds, the clip AddSampleModel writes.
        file.actions = {MakeModelAction("STAND", 0, 2)};
        file.boundsMin = {-kClickMarkerSide / 2, 0, -kClickMarkerSide / 2};
        file.boundsMax = {kClickMarkerSide / 2, 1, kClickMarkerSide / 2};
        // The three adds are chained, so a failed model add also skips its mesh and picture.
        ok = ok && package.Add(click.model, WriteModelFile(file)) &&
             package.Add(click.mesh, ClickMarkerMesh(click.picture)) &&
             package.Add(click.picture, CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kRingSide, kRingSide,
                                                             RingPicture(kRingSide, click.colour)));
    }
    // Text lists go to the second package, not the one the pictures and sounds went into.
    for (const SampleTextList& list : SamplePlayTextLists())
        ok = ok && textLists.Add(list.name, TextListText(list.lines), false);
    // An int rather than a bool: 1 when every add succeeded, else 0.
    return ok ? 1 : 0;
}
