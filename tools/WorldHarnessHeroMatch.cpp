// The harness's scripted hero match: players' actions at set match times,
// each taken on its player's machine, and what came of them watched on
// machine 0.
#include <algorithm>

#include "engine/core/NameHash.h"
#include "net/ClientSession.h"
#include "tools/SampleReplay.h"
#include "tools/WorldHarness.h"
#include "world/GameDataRegistry.h"
#include "world/InventoryItem.h"
#include "world/MapScenario.h"
#include "world/SkillInstance.h"
#include "world/SkillRecord.h"
#include "world/Unit.h"
#include "world/UnitEffect.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// The client's frame as its frame timer makes it, so that a playback steps
// the world by the very same seconds.
const float kStep = static_cast<float>(kSampleReplayFrameMs) * 0.001f;
constexpr const char* kHeroes[2] = {"Knight", "Guardian"};
// The Darkness's tower of the sample map.
const platform::Vec3 kTower{250, 0, 250};
// Where each hero heads for it when no enemy is left. With one spot for
// both, the one that comes second stops beside the first, on whichever side
// its path brought it, and the lord who guards the tower takes whichever
// stands nearer; the Knight leads, so that the lord meets the Knight first.
const platform::Vec3 kTowerWay[2] = {kTower, {258, 0, 258}};
// When the lords of the scripted fights appear.
constexpr float kHeroMatchLordTime = 150.0f;

// The place of the unit's first item of the record, -1 when it carries none.
int32_t PlaceOf(const CUnit& unit, const char* item) {
    for (int32_t place = 0; place < CUnit::kInventorySlots; ++place)
        if (unit.Item(place) && unit.Item(place)->recordId == NameHash(item)) return place;
    return -1;
}

int32_t FreePlace(const CUnit& unit) {
    for (int32_t place = 0; place < CUnit::kNormalSlots; ++place)
        if (!unit.Item(place)) return place;
    return -1;
}

// The nearest living enemy of a hero that it can fight (a unit or a
// building of a hostile team), else -1.
int32_t EnemyOf(CWorldHarness& h, int32_t id) {
    CUnit* self = h.Unit(0, id);
    if (!self) return -1;
    int32_t best = -1;
    float bestDistance = 1e9f;
    for (CWorldObject* o : h.machine(0).map->objects.Objects()) {
        if (!o->IsCombatObject() || !o->alive || self->IsFriendlyTeam(*o)) continue;
        const float d = DistanceXZ(o->position, self->position);
        if (d < bestDistance) bestDistance = d, best = o->id;
    }
    return best;
}

}  // namespace

CWorldHarness::HeroMatchLog CWorldHarness::PlayHeroMatch(float seconds, bool fights, uint32_t castKinds) {
    HeroMatchLog log;
    const int heroCount = std::min(Machines(), 2);
    for (int slot = 0; slot < heroCount; ++slot) {
        const int32_t id = SpawnHero(kHeroes[slot], slot);
        if (id < 0) return log;
        log.heroes.push_back(id);
        // The replay names each position's hero and player.
        for (Machine& m : m_machines) {
            m.commands->heroIds[static_cast<size_t>(slot)] = NameHash(kHeroes[slot]);
            m.commands->playerNames[static_cast<size_t>(slot)] = kHeroes[slot];
        }
    }
    SpreadHeroes();
    // The map's creeps and lords come to fight, the lords within the
    // scripted minutes, sooner than the map calls them; the recording's
    // header carries their time, as a playback takes it.
    if (fights) {
        for (Machine& m : m_machines) {
            m.map->scenario.Lords().lordTime = kHeroMatchLordTime;
            m.commands->SetScenarioValue(static_cast<uint32_t>(kHeroMatchLordTime));
        }
        PlayScenario();
    }
    const std::vector<int32_t>& heroes = log.heroes;
    CWorldObjectManager& world = m_machines[0].map->objects;
    std::vector<int32_t> buildings;
    for (CWorldObject* o : world.Objects())
        if ((o->flags & WO_BUILDING) && o->alive) buildings.push_back(o->id);

    // What the watch compares from one step to the next.
    std::vector<int32_t> wasAlive(heroes.size(), 1);
    std::vector<std::vector<float>> cooldowns(heroes.size());
    std::vector<size_t> nextSkill(heroes.size(), 0);
    auto watch = [&] {
        for (size_t i = 0; i < heroes.size(); ++i) {
            CUnit* u = Unit(0, heroes[i]);
            if (!u) continue;
            if (wasAlive[i] && !u->alive) ++log.heroDeaths;
            if (!wasAlive[i] && u->alive) {
                ++log.heroRevivals;
                log.revivalSpots.push_back(u->position);
            }
            wasAlive[i] = u->alive;
            std::vector<float>& last = cooldowns[i];
            last.resize(u->skills.size(), CSkillInstance::kReady);
            for (size_t k = 0; k < u->skills.size(); ++k) {
                const CSkillInstance* s = u->skills[k];
                if (!s || !s->record) continue;
                // A use restarts the cool-down clock or switches the skill on.
                if (s->cooldownElapsed < last[k] || (s->active && s->castTimer > 0))
                    log.skillKinds.insert(s->record->kind);
                last[k] = s->cooldownElapsed;
            }
        }
        for (CWorldObject* o : world.Objects())
            for (const CUnitEffect* e : o->effects) log.effectKinds.insert(e->Kind());
        for (auto it = buildings.begin(); it != buildings.end();) {
            CWorldObject* b = world.GetObjectById(*it);
            if (!b || !b->alive) {
                ++log.buildingsFallen;
                it = buildings.erase(it);
            } else {
                ++it;
            }
        }
    };

    // The host's records: every hero reaches its last level, every player gets gold.
    for (size_t i = 0; i < heroes.size(); ++i) {
        m_machines[0].commands->Build(GrantRewardView{.kind = 0, .id = heroes[i], .amount = 1000000}, 1);
        m_machines[0].commands->Build(GrantRewardView{.kind = 1, .id = static_cast<int32_t>(i), .amount = 5000}, 1);
    }
    const int steps = static_cast<int>(seconds / kStep);
    for (int step = 0; step < steps; ++step) {
        const float t = static_cast<float>(step) * kStep;
        auto at = [&](float when) { return step == static_cast<int>(when / kStep); };
        auto every = [&](float from, float period) {
            return t >= from && step % static_cast<int>(period / kStep) == 0;
        };
        if (at(1)) {
            // Every point spent, skill by skill.
            for (int32_t id : heroes)
                if (CUnit* u = Unit(0, id))
                    for (int32_t k = 0; k < static_cast<int32_t>(u->skills.size()); ++k)
                        while (LearnSkill(id, k)) ++log.learned;
        }
        if (at(2)) {
            const std::vector<const char*> buys[2] = {{"Sword", "Elixir"}, {"Sword", "Elixir"}};
            for (size_t i = 0; i < heroes.size(); ++i)
                for (const char* item : buys[i]) log.bought += BuyForUnit(heroes[i], item);
        }
        if (at(3)) {
            // To the middle of the map, each on its side of the ridge's gap;
            // without fights, the Light's half, clear of the Darkness's tower.
            const platform::Vec3 meet[2] = {{150, 0, 150}, {175, 0, 175}};
            const platform::Vec3 home[2] = {{110, 0, 90}, {90, 0, 120}};
            for (size_t i = 0; i < heroes.size(); ++i)
                Order(heroes[i], OrderKind::Move, fights ? meet[i] : home[i], -1, OrderSubKind::Move);
        }
        if (fights && every(12, 6)) {
            // The heroes go for the nearest enemy hero, else for the tower,
            // as a player's attack order does (the target taken, attacked in reach).
            for (size_t i = 0; i < heroes.size(); ++i) {
                const int32_t id = heroes[i];
                CUnit* u = Unit(0, id);
                if (!u || !u->alive || u->order.kind == OrderKind::Skill) continue;
                CWorldObject* enemy = world.GetObjectById(EnemyOf(*this, id));
                CWorldObject* tower = world.GetObjectById(buildings.empty() ? -1 : buildings.front());
                if (t >= 120 && u->team == 0 && tower && tower->team != u->team) enemy = tower;
                if (enemy)
                    Order(id, OrderKind::Attack, enemy->position, enemy->id,
                          u->IsWithinRange(*enemy, -1) ? OrderSubKind::AttackTargetTaken
                                                       : OrderSubKind::AttackMoveTargetTaken);
                else
                    Order(id, OrderKind::Move, kTowerWay[i], -1, OrderSubKind::AttackMove);
            }
        }
        if (every(14, 2)) {
            // Each hero casts its next skill that is ready: at its enemy, or
            // where the enemy stands; without fights, on itself or where it stands.
            for (size_t i = 0; i < heroes.size(); ++i) {
                CUnit* u = Unit(0, heroes[i]);
                const int32_t enemy = fights ? EnemyOf(*this, heroes[i]) : heroes[i];
                if (!u || !u->alive || enemy < 0 || u->skills.empty()) continue;
                const platform::Vec3 spot = world.GetObjectById(enemy)->position;
                for (size_t tries = 0; tries < u->skills.size(); ++tries) {
                    const int32_t k = static_cast<int32_t>(nextSkill[i]++ % u->skills.size());
                    const CSkillInstance* skill = u->skills[static_cast<size_t>(k)];
                    if (!skill || !skill->record || !(castKinds >> skill->record->kind & 1)) continue;
                    if (Cast(heroes[i], k, spot, enemy) || Cast(heroes[i], k, spot, -1)) {
                        ++log.casts;
                        break;
                    }
                }
            }
        }
        if (CUnit* knight = Unit(0, heroes[0])) {
            const int32_t slot = knight->owner;
            if (at(20) && PlaceOf(*knight, "Elixir") >= 0) log.used += UseItem(heroes[0], PlaceOf(*knight, "Elixir"));
            // The sword into the player's storage and back to the hero.
            if (at(25) && PlaceOf(*knight, "Sword") >= 0)
                log.handedOver += MoveItem(slot, knight->id, 0, PlaceOf(*knight, "Sword"), slot, 1, 0);
            if (at(27) && FreePlace(*knight) >= 0)
                log.handedOver += MoveItem(slot, slot, 1, 0, knight->id, 0, FreePlace(*knight));
            if (at(30) && PlaceOf(*knight, "Sword") >= 0)
                log.dropped += ItemAction(slot, knight->id, 0, PlaceOf(*knight, "Sword"), 1);
        }
        if (heroes.size() > 1)
            if (CUnit* guardian = Unit(0, heroes[1])) {
                if (at(22) && PlaceOf(*guardian, "Elixir") >= 0)
                    log.used += UseItem(heroes[1], PlaceOf(*guardian, "Elixir"));
                if (at(32) && PlaceOf(*guardian, "Sword") >= 0)
                    log.sold += ItemAction(guardian->owner, guardian->id, 0, PlaceOf(*guardian, "Sword"), 2);
            }
        Step(kStep);
        watch();
    }
    return log;
}
