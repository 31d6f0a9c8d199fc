#include "tools/SampleHeroModels.h"

#include <array>
#include <string>
#include <vector>

#include "platform/GfxDevice.h"
#include "platform/Math.h"
#include "tools/AnimationWriter.h"
#include "tools/DdsWriter.h"
#include "tools/MeshWriter.h"
#include "tools/ModelWriter.h"
#include "tools/PackageWriter.h"

namespace {

struct Figure {
    uint32_t race;
    const char* stem;
    uint32_t colour;
};
// Crimson, gold, violet and teal, and a pale steel for the heroes of no race.
constexpr std::array<Figure, 5> kFigures = {{{0x100, "HERO_1", 0xFFD02828u},
                                             {0x200, "HERO_2", 0xFFE8C020u},
                                             {0x400, "HERO_3", 0xFFA038E0u},
                                             {0x800, "HERO_4", 0xFF20C8D8u},
                                             {0, "HERO_0", 0xFFC8C8D8u}}};
constexpr uint32_t kRaceMask = 0xF00u;
// The camp's creeps: a hero's figure in a hot orange that no hero, ground or
// night hides.
constexpr Figure kCreepFigure = {0, "CREEP", 0xFFE85A14u};
// The towers and the lords' altars: the same figure in bone white, so that a
// player sees what shoots at the hero and what the team defends.
constexpr Figure kTowerFigure = {0, "TOWER", 0xFFF0ECDCu};

const Figure& FigureOf(uint32_t unitFlags) {
    for (const Figure& f : kFigures)
        if (f.race != 0 && (unitFlags & kRaceMask) == f.race) return f;
    return kFigures.back();
}

// One side of the box: a skinned grid of one column and rows rows, its grid
// corners (0..1, 0..rows) laid on the face from origin along across and up.
void AddSide(MeshFilePart& body, uint32_t rows, const platform::Vec3& origin, const platform::Vec3& across,
             const platform::Vec3& normal) {
    MeshFilePart side = MakeSkinnedGridPart("SIDE", 1, rows, 2, {0, 1});
    const uint16_t base = static_cast<uint16_t>(body.vertices.size());
    const float step = kSampleHeroHeight / static_cast<float>(rows);
    for (MeshFileVertex& v : side.vertices) {
        const float a = v.position.x, up = v.position.y * step;
        v.position = {origin.x + across.x * a, origin.y + up, origin.z + across.z * a};
        v.normal = normal;
        body.vertices.push_back(v);
    }
    for (uint16_t i : side.indices) body.indices.push_back(static_cast<uint16_t>(base + i));
    body.triangleCount += side.triangleCount;
}

MeshFilePart BoxPart() {
    MeshFilePart body = MakeSkinnedGridPart("BODY", 1, 1, 2, {0, 1});
    body.vertices.clear();
    body.indices.clear();
    body.triangleCount = 0;
    body.textureIndex = 0;
    constexpr uint32_t kRows = 4;
    const float hw = kSampleHeroWidth / 2, hd = kSampleHeroDepth / 2;
    AddSide(body, kRows, {-hw, 0, -hd}, {kSampleHeroWidth, 0, 0}, {0, 0, -1});  // front, facing -z
    AddSide(body, kRows, {hw, 0, hd}, {-kSampleHeroWidth, 0, 0}, {0, 0, 1});    // back
    AddSide(body, kRows, {hw, 0, -hd}, {0, 0, kSampleHeroDepth}, {1, 0, 0});    // right
    AddSide(body, kRows, {-hw, 0, hd}, {0, 0, -kSampleHeroDepth}, {-1, 0, 0});  // left
    // The top follows the chest's bone alone, as the sides' top rows do.
    const SkinInfluence chest = body.vertices[body.vertices.size() - 1].influences[1];
    const uint16_t base = static_cast<uint16_t>(body.vertices.size());
    const float corners[4][2] = {{-hw, -hd}, {hw, -hd}, {-hw, hd}, {hw, hd}};
    for (const auto& c : corners) {
        MeshFileVertex v = body.vertices.back();
        v.position = {c[0], kSampleHeroHeight, c[1]};
        v.normal = {0, 1, 0};
        v.u = c[0] < 0 ? 0.0f : 1.0f;
        v.v = 0.0f;
        for (SkinInfluence& in : v.influences) in = SkinInfluence{};
        v.influences[0] = chest;
        v.influences[0].weight = 1.0f;
        body.vertices.push_back(v);
    }
    for (uint16_t i : {0, 2, 1, 1, 2, 3}) body.indices.push_back(static_cast<uint16_t>(base + i));
    body.triangleCount += 2;
    return body;
}

// The race's colour, the top fifth a pale head, a dark belt under the chest
// and a darker seam down the middle, so that the figure has a front and a
// top in a picture.
std::vector<uint8_t> FigureTexture(uint32_t colour) {
    constexpr uint32_t kSize = 32;
    std::vector<uint32_t> argb(kSize * kSize);
    auto darker = [](uint32_t c, uint32_t keep) {
        const uint32_t r = ((c >> 16) & 0xFF) * keep / 100, g = ((c >> 8) & 0xFF) * keep / 100,
                       b = (c & 0xFF) * keep / 100;
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    };
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            uint32_t c = colour;
            if (y < kSize / 5)
                c = 0xFFF0D8B8u;
            else if (y >= kSize / 2 && y < kSize / 2 + 3)
                c = darker(colour, 35);
            else if (x == kSize / 2 || x == kSize / 2 - 1)
                c = darker(colour, 70);
            argb[y * kSize + x] = c;
        }
    return CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kSize, kSize, argb, 0);
}

// A key that turns about an axis through pivot (the feet when not given)
// and moves by move. A bone's matrix turns the model's own points about the
// origin, so a pivot elsewhere is kept in place by the key's translation.
AnimationKey Turn(const platform::Vec3& axis, float angle, const platform::Vec3& move = {0, 0, 0},
                  const platform::Vec3& pivot = {0, 0, 0}) {
    AnimationKey k = MakeAnimationKey(move);
    k.rotation = platform::QuaternionRotationAxis(axis, angle);
    const platform::Vec3 turned = platform::Vec3TransformCoord(pivot, platform::MatrixRotationQuaternion(k.rotation));
    k.translation = move + pivot - turned;
    return k;
}

// Fourteen keys a second apart: idle 0-2, walk 2-4, attack 4-6, cast 6-8,
// death 8-10, the body lying 10-11 and getting up 11-13; every action
// starts and ends upright but the death and the lying.
std::vector<uint8_t> FigureAnimation() {
    const platform::Vec3 side(0, 0, 1), forward(1, 0, 0);
    const AnimationKey rest = MakeAnimationKey({0, 0, 0});
    AnimationFile anim;
    anim.keyCount = 14;
    anim.length = 13;
    AnimationTrack hips;
    hips.name = "Bip01";
    hips.keys = {rest, rest, rest,
                 MakeAnimationKey({0, 1.0f, 0}),  // the stride's lift
                 rest, rest, rest, rest, rest,
                 Turn(forward, -0.8f, {0, 0, 0}),
                 Turn(forward, -1.5f, {0, 0.5f, 0}),  // down on its back
                 Turn(forward, -1.5f, {0, 0.5f, 0}),
                 Turn(forward, -0.75f, {0, 0.25f, 0}),  // up on its knees
                 rest};
    // The chest sways, strides and strikes about the belt, so that the
    // upper body bends there instead of sliding off the hips.
    const platform::Vec3 belt(0, kSampleHeroHeight / 2, 0);
    AnimationTrack chest;
    chest.name = "Bip01 Spine1";
    chest.parent = 0;
    chest.keys = {rest, Turn(side, 0.06f, {}, belt), rest, Turn(forward, 0.12f, {}, belt), rest,
                  Turn(forward, 0.45f, {}, belt), rest,
                  MakeAnimationKey({0, 0.8f, 0}, 0.0f, 1.12f),  // the spell: the chest rises and swells
                  rest, rest, rest, rest, rest, rest};
    anim.tracks = {hips, chest};
    return WriteAnimationFile(anim);
}

}  // namespace

const char* SampleHeroModel(uint32_t unitFlags) {
    static std::array<std::string, kFigures.size()> names;
    const Figure& f = FigureOf(unitFlags);
    std::string& name = names[static_cast<size_t>(&f - kFigures.data())];
    if (name.empty()) name = std::string(f.stem) + ".DRC";
    return name.c_str();
}

uint32_t SampleHeroColour(uint32_t unitFlags) { return FigureOf(unitFlags).colour; }

const char* SampleCreepModel() { return "CREEP.DRC"; }

uint32_t SampleCreepColour() { return kCreepFigure.colour; }

const char* SampleTowerModel() { return "TOWER.DRC"; }

void AddSampleHeroModels(CPackageWriter& package) {
    package.Add("HERO.DRA", FigureAnimation());
    const float hw = kSampleHeroWidth / 2, hd = kSampleHeroDepth / 2;
    std::vector<Figure> figures(kFigures.begin(), kFigures.end());
    figures.push_back(kCreepFigure);
    figures.push_back(kTowerFigure);
    for (const Figure& f : figures) {
        const std::string stem = f.stem;
        MeshFile mesh;
        mesh.twoSided = 1;
        mesh.boundsMin = {-hw, 0, -hd};
        mesh.boundsMax = {hw, kSampleHeroHeight, hd};
        mesh.textures = {stem + ".DDS"};
        mesh.parts.push_back(BoxPart());
        package.Add(stem + ".DRM", WriteMeshFile(mesh));
        package.Add(stem + ".DDS", FigureTexture(f.colour));

        ModelFile model;
        model.meshName = stem + ".DRM";
        model.animationName = "HERO.DRA";
        // In the order the units play them (world/UnitActions.h); the charge runs.
        model.actions = {MakeModelAction("STAND", 0, 2),   MakeModelAction("WALK", 2, 4),
                         MakeModelAction("ATTACK", 4, 6),  MakeModelAction("CAST", 6, 8),
                         MakeModelAction("CHARGE", 2, 4),  MakeModelAction("CORPSE", 10, 11),
                         MakeModelAction("DEATH", 8, 10),  MakeModelAction("REVIVE", 11, 13)};
        model.boundsMin = mesh.boundsMin;
        model.boundsMax = mesh.boundsMax;
        package.Add(stem + ".DRC", WriteModelFile(model));
    }
}
