#include "tools/SampleMap.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/GfxTypes.h"
#include "tools/DdsWriter.h"
#include "tools/PackageWriter.h"
#include "tools/SampleGameData.h"
#include "platform/CodePage.h"
#include "platform/NameHash.h"
#include "world/GameDataRecord.h"
#include "world/MapScenario.h"
#include "world/TriggerElements.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

using platform::Vec3;

namespace {
// One ground picture per patch, named by the patch's index (z * across + x).
std::string GroundName(int patch) { return "VALLEY_GROUND" + std::to_string(patch) + ".DDS"; }
constexpr int kPatches = 2;
constexpr float kPatchUnits = 160.0f;

float Hills(float x, float z) {
    // Two hills in the corners of the Light and the Darkness, a valley between.
    auto hill = [](float x, float z, float cx, float cz) {
        const float d2 = ((x - cx) * (x - cx) + (z - cz) * (z - cz)) / (90.0f * 90.0f);
        return 40.0f * std::exp(-d2);
    };
    return hill(x, z, 40, 280) + hill(x, z, 280, 40);
}

// The distance from a point to the segment a-b on the ground.
float SegmentDistance(float x, float z, float ax, float az, float bx, float bz) {
    const float dx = bx - ax, dz = bz - az;
    const float t = std::clamp(((x - ax) * dx + (z - az) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * dx), z - (az + t * dz));
}

// A small fixed scatter per texel, -1..1, so that grass and rock have grain.
float Grain(uint32_t x, uint32_t y) {
    uint32_t h = x * 73856093u ^ y * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.0f;
}

uint32_t Mix(const float a[3], const float b[3], float t, float shade) {
    uint32_t argb = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const float v = std::clamp((a[i] + (b[i] - a[i]) * t) * shade, 0.0f, 255.0f);
        argb |= static_cast<uint32_t>(v) << (16 - 8 * i);
    }
    return argb;
}

// The ground of one patch: grass in the valley with darker tufts, rock on
// the hills' tops, grass giving way to rock between, and a trodden path from
// the Light's corner through the ridge's gap to the Darkness'. Texel row 0 is
// the patch's far (north) edge, as the terrain maps it.
std::vector<uint32_t> GroundPicture(int patch) {
    constexpr uint32_t kSide = 128;
    const float grass[3] = {74, 122, 58}, rock[3] = {122, 116, 108}, path[3] = {140, 112, 78};
    const float px = static_cast<float>(patch % kPatches) * kPatchUnits;
    const float pz = static_cast<float>(patch / kPatches) * kPatchUnits;
    std::vector<uint32_t> argb(kSide * kSide);
    for (uint32_t ty = 0; ty < kSide; ++ty)
        for (uint32_t tx = 0; tx < kSide; ++tx) {
            const float x = px + (static_cast<float>(tx) + 0.5f) * kPatchUnits / kSide;
            const float z = pz + kPatchUnits - (static_cast<float>(ty) + 0.5f) * kPatchUnits / kSide;
            const uint32_t gx = static_cast<uint32_t>(x * 0.8f), gz = static_cast<uint32_t>(z * 0.8f);
            const float grain = Grain(gx, gz), tuft = Grain(gx / 3 + 7, gz / 3 + 11);
            const float height = Hills(x, z);
            float shade = 1.0f + 0.08f * grain + (tuft > 0.7f ? -0.18f : 0.0f);
            const float rocky = std::clamp((height - 14.0f) / 12.0f, 0.0f, 1.0f);
            const float toPath = std::min(SegmentDistance(x, z, 48, 48, 157, 150),
                                          std::min(SegmentDistance(x, z, 157, 150, 157, 175),
                                                   SegmentDistance(x, z, 157, 175, 272, 272)));
            const float trodden = std::clamp((9.0f - toPath) / 4.0f, 0.0f, 1.0f);
            float ground[3];
            for (int i = 0; i < 3; ++i) ground[i] = grass[i] + (rock[i] - grass[i]) * rocky;
            if (rocky > 0.5f) shade += 0.06f * Grain(gx / 2 + 3, gz / 2 + 5);
            argb[ty * kSide + tx] = Mix(ground, path, trodden, shade);
        }
    return argb;
}
}  // namespace

namespace {
void AddSampleTriggers(CMapScenario& scenario);
}

MapDescription SampleMapDescription() {
    MapDescription d;
    d.names[0] = "Valley";
    d.names[1] = "A small valley with a ridge and a pond";
    d.names[2] = "2 x 2";
    d.dataStamp = 1;  // the sample data block's stamp
    d.dataFileName = kSampleDataBlock;
    d.across = d.deep = 2;
    for (int patch = 0; patch < kPatches * kPatches; ++patch) d.patchTextures.push_back(GroundName(patch));
    d.height = Hills;
    // A ridge across the middle, with a gap to walk through.
    for (int32_t x = 8; x < 56; ++x)
        if (x < 28 || x > 34) d.blockedCells.emplace_back(x, 32);
    d.areas = {{"Team1", Vec3(48, 0, 48), 64, 64}, {"Team2", Vec3(272, 0, 272), 64, 64},
               // The camp holds the ground its creeps fight a hero on, a
               // little way out from where they stand: the respawn waits
               // for it to be clear, not for a fight to draw them off.
               {"CreepCamp", Vec3(170, 0, 125), 80, 80},
               // The tutorial's guard: beyond the ridge, out of both bases'
               // towers' reach, so that only the hero defeats it.
               {"GuardPost", Vec3(170, 0, 205), 30, 30}};
    // Every player position starts in a base: the room's first six slots in
    // the near one, the other six in the far one. The triggers and the
    // tutorial name the far base "Team2", so the second position starts there.
    for (int position = 3; position <= 12; ++position)
        d.areas.push_back({"Team" + std::to_string(position), position <= 6 ? Vec3(48, 0, 48) : Vec3(272, 0, 272), 48, 48});
    d.triggers = AddSampleTriggers;
    // Rain (40 %) or else snow (30 %) may come, or go, every five minutes.
    d.ambientEvent[0] = 40.0f;
    d.ambientEvent[1] = 30.0f;
    d.ambientEvent[2] = 300.0f;
    // What a lord's altar brings when it falls before the lords' time.
    d.spawnGroups = {{platform::NameHash("Creep")}, {platform::NameHash("Creep")}};
    // The match's item shop: group 0, one list per category (everything,
    // consumables, equipment, and a list whose unknown id keeps an empty button).
    const uint32_t potion = platform::NameHash("Potion"), sword = platform::NameHash("Sword"),
                   elixir = platform::NameHash("Elixir");
    d.itemGroups = {{{potion, sword, elixir}, {potion, elixir}, {sword}, {platform::NameHash("NoSuchItem"), potion}}};
    // A pond in the valley beside the Light's road, below its surface: a walk
    // through it splashes.
    for (int32_t x = 5; x < 8; ++x)
        for (int32_t z = 1; z < 4; ++z) d.water.push_back({0, x, z, 8.0f, 0x804080C0u});
    d.blendLayers = 1;
    d.blendAlpha = [](int32_t patch, uint32_t, int32_t x, int32_t y) {
        return static_cast<uint8_t>(patch % 2 ? x * 4 : y * 4);
    };
    return d;
}

namespace {
// Creeps come to their camp after a minute, each with a potion to drop, with an
// alert on the minimap and a line in the chat; once the camp is cleared they
// come again.
std::unique_ptr<CTriggerSpawnAction> CampSpawn() {
    auto spawn = std::make_unique<CTriggerSpawnAction>();
    spawn->areaHash = platform::NameHash("CreepCamp");
    spawn->unitId = platform::NameHash("Creep");
    spawn->drops.push_back({platform::NameHash("Potion"), 1, nullptr, 0});
    spawn->count = 2;
    spawn->owner = 37;
    return spawn;
}

// Each team's lord appears at its team's altar, the object the altar's
// trigger names; the spawn's lord index says which lord (1: the Light's, 0:
// the Darkness's). An altar that falls before the lords' time calls creeps
// from that spawn group instead, once: the trigger removes itself, or it
// would call them on every frame its fallen altar still stands.
void AddLordAltar(CMapScenario& scenario, const char* name, int32_t altarId, uint32_t lordIndex) {
    auto altar = std::make_unique<CTrigger>();
    altar->SetName(name);
    auto fallen = std::make_unique<CObjectDeadCondition>();
    fallen->objectId = static_cast<uint32_t>(altarId);
    altar->AddCondition(std::move(fallen));
    auto spawn = std::make_unique<CTriggerSpawnAction>();
    spawn->areaHash = platform::NameHash("CreepCamp");
    spawn->count = 2;
    spawn->owner = 37;
    spawn->lordFlag = 1;
    spawn->lordIndex = lordIndex;
    altar->AddAction(std::move(spawn));
    auto done = std::make_unique<CTriggerControlAction>(4);
    done->targetHash = altar->hash;
    altar->AddAction(std::move(done));
    scenario.Triggers().push_back(std::move(altar));
}

// The lords' time: its fixed-owner spawns name the two teams' lords. The
// lords themselves come through the scenario's lord event at that time, so
// the spawns bring no unit of their own, and the trigger removes itself.
void AddLordTriggers(CMapScenario& scenario) {
    AddLordAltar(scenario, "LordAltarLight", kLordAltarIds[0], 1);
    AddLordAltar(scenario, "LordAltarDark", kLordAltarIds[1], 0);
    auto time = std::make_unique<CTrigger>();
    time->SetName("LordTime");
    auto at = std::make_unique<CGameTimeCondition>();
    at->gameTime = kSampleLordTime;
    time->AddCondition(std::move(at));
    const char* const lords[2] = {"로드 뱀파이어", "로드 헌터"};
    for (uint32_t team = 0; team < 2; ++team) {
        auto spawn = std::make_unique<CTriggerSpawnAction>();
        spawn->areaHash = platform::NameHash(team == 0 ? "Team1" : "Team2");
        spawn->unitId = platform::NameHash(platform::Utf8ToCp949(lords[team]));
        spawn->owner = 24 + team;
        spawn->fixedOwnerFlag = 1;
        time->AddAction(std::move(spawn));
    }
    auto done = std::make_unique<CTriggerControlAction>(4);
    done->targetHash = time->hash;
    time->AddAction(std::move(done));
    scenario.Triggers().push_back(std::move(time));
}

// A trigger on the camp's clock: first after a minute, then every minute.
std::unique_ptr<CTrigger> TimerTrigger(const char* name, uint32_t repeatCount) {
    auto trigger = std::make_unique<CTrigger>();
    trigger->SetName(name);
    auto timer = std::make_unique<CTimerCondition>();
    timer->firstDelay = 60.0f;
    timer->interval = 60.0f;
    timer->repeatCount = repeatCount;
    trigger->AddCondition(std::move(timer));
    return trigger;
}

void AddSampleTriggers(CMapScenario& scenario) {
    // One wave after a minute, and no more: a camp left alone does not grow
    // past the pack a hero of a few levels takes on; the respawn below
    // refills it only once it is cleared.
    auto wave = TimerTrigger("CreepWave", 0);
    wave->AddAction(CampSpawn());
    auto once = std::make_unique<CTriggerControlAction>(4);
    once->targetHash = wave->hash;
    wave->AddAction(std::move(once));
    scenario.Triggers().push_back(std::move(wave));

    // The first wave's news. A map alert spends its trigger, so the news has
    // a trigger of its own and the waves go on.
    auto news = TimerTrigger("CreepNews", 0);
    auto alert = std::make_unique<CMapAlertAction>();
    alert->x = 170.0f;
    alert->z = 125.0f;
    news->AddAction(std::move(alert));
    auto message = std::make_unique<CSystemMessageAction>();
    message->text = "Creeps gather at the camp.";
    news->AddAction(std::move(message));
    scenario.Triggers().push_back(std::move(news));

    auto respawn = std::make_unique<CTrigger>();
    respawn->SetName("CreepRespawn");
    auto cleared = std::make_unique<CAreaClearedCondition>();
    cleared->firstDelay = 90.0f;
    cleared->interval = 30.0f;
    respawn->AddCondition(std::move(cleared));
    respawn->AddAction(CampSpawn());
    scenario.Triggers().push_back(std::move(respawn));
    AddLordTriggers(scenario);
}

// The placed objects: a tower of the Darkness, trees, two hostile creeps, a
// potion and the two lords' altars (the only ones with ids of their own).
struct PlacedObject {
    int32_t type;
    const char* record;
    int32_t owner;
    float x, z;
    int32_t id = -1;
};
constexpr PlacedObject kPlaced[] = {
    {CAT_BUILDING, "Tower", 25, 250, 250},
    {CAT_DECORATION, "Tree", 36, 120, 200},
    {CAT_DECORATION, "Tree", 36, 140, 215},
    {CAT_DECORATION, "Tree", 36, 60, 250},
    {CAT_UNIT, "Creep", 37, 160, 120},
    {CAT_UNIT, "Creep", 37, 175, 130},
    {CAT_ITEM, "Potion", 36, 100, 100},
    {CAT_BUILDING, "Tower", 24, 90, 70, kLordAltarIds[0]},
    {CAT_BUILDING, "Tower", 25, 230, 250, kLordAltarIds[1]},
};
}  // namespace

std::vector<uint8_t> WriteSampleMap(MapDescription d) {
    // The objects write themselves; they need a manager's pools while they exist.
    CWorldObjectManager manager;
    std::vector<CWorldObject*> objects;
    for (const PlacedObject& p : kPlaced) {
        CWorldObject* o = manager.CreateObject(p.type);
        if (!o) break;
        o->objectType = p.type;
        o->recordName = p.record;
        o->recordKey = platform::NameHash(p.record);
        o->owner = p.owner;
        o->position = {p.x, 0, p.z};
        o->bounds.scale = 1.0f;
        o->id = p.id;
        objects.push_back(o);
        d.objects.push_back({o, 0});
    }
    const bool allMade = objects.size() == std::size(kPlaced);
    const std::vector<uint8_t> map = allMade ? WriteMapFile(d) : std::vector<uint8_t>();
    for (CWorldObject* o : objects) manager.DestroyObject(o);
    return map;
}

bool AddSampleMap(CPackageWriter& package) {
    const MapDescription d = SampleMapDescription();
    const std::vector<uint8_t> map = WriteSampleMap(d), side = WriteMapSideFile(d);
    if (map.empty() || side.empty()) return false;
    // The map carries its own digest; the list's check reads it.
    bool ok = package.Add(kSampleMap, map, false) != 0 && package.Add(kSampleMapSide, side) != 0;
    for (int patch = 0; patch < kPatches * kPatches && ok; ++patch)
        ok = package.Add(GroundName(patch), CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, 128, 128, GroundPicture(patch),
                                                                 0)) != 0;
    char name[32];
    for (int i = 0; i < kSampleWaterFrames && ok; ++i) {
        std::snprintf(name, sizeof(name), "WATER%02d.DDS", i);
        const uint32_t blue = 0x90u + static_cast<uint32_t>(i) * 2u;
        ok = package.Add(name, CDdsWriter::Solid(platform::FMT_A8R8G8B8, 4, 4, 0xA0204000u | blue)) != 0;
    }
    ok = ok && package.Add(kSampleMapLoadingPicture,
                           CDdsWriter::Solid(platform::FMT_A8R8G8B8, 64, 48, kSampleMapLoadingColour)) != 0;
    return ok && package.Add(kSampleMinimapIcon, CDdsWriter::Solid(platform::FMT_A8R8G8B8, 8, 8, 0xFFFFFFFFu)) != 0;
}
