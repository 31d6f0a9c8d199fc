#include "tools/SampleGameData.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "engine/core/FileStream.h"
#include "engine/core/NameHash.h"
#include "platform/Audio.h"
#include "platform/CodePage.h"
#include "platform/GfxTypes.h"
#include "tools/DdsWriter.h"
#include "tools/EffectFileWriter.h"
#include "tools/GlyphPainter.h"
#include "tools/PackageWriter.h"
#include "tools/SampleCards.h"
#include "tools/SampleHeroModels.h"
#include "tools/SampleItemModels.h"
#include "tools/SampleModel.h"
#include "tools/SampleWeather.h"
#include "tools/WaveWriter.h"
#include "world/BuildingData.h"
#include "world/CombatObject.h"
#include "world/DecorationData.h"
#include "world/EffectParams.h"
#include "world/EffectRecord.h"
#include "world/GameDataRegistry.h"
#include "world/ItemData.h"
#include "world/SkillRecordKinds.h"
#include "world/UnitData.h"
#include "world/WorldObject.h"

namespace {

constexpr const char* kModel = "SAMPLE.DRC";
// The sample models have no attachment bones: every visual of the sample's
// skills and effects shows on the unit itself.
constexpr uint32_t kOnTheUnit = 6;
constexpr const char* kMesh = "SAMPLE.DRM";

// A record's base stats by stat number (the unset keep the record's defaults).
void SetStats(StatBlock& block, std::initializer_list<std::pair<int, float>> values) {
    for (const auto& [stat, value] : values) block[static_cast<size_t>(stat)] = FloatBits(value);
}

CUnitData& AddUnit(CGameDataRegistry& registry, const std::string& name, std::vector<std::string> skills) {
    CUnitData& u = registry.AddNamed(std::make_unique<CUnitData>(), name);
    u.unitText2 = name;
    u.flags |= UF_CLASS_STR;  // class 0's bit, as reading the class sets it
    u.model = kModel;
    u.icon = "ICON1.DDS";
    for (std::string& s : skills) u.skills.push_back({nullptr, std::move(s)});
    u.shootInfo.soundName = "HIT1.WAV";
    // Every blow shows a spark on what it strikes.
    u.shootInfo.effectName = "SPARK.DRE";
    u.shootInfo.effectWord = kOnTheUnit;
    return u;
}

// The potion's draught: a heal each second for its time (the first as it is drunk).
constexpr float kPotionHealPerSecond = 25.0f, kPotionTime = 6.0f;

bool SkillKindPaysMana(uint32_t kind) { return kind == 0 || kind == 1 || kind == 3 || kind == 8; }

template <typename Skill>
Skill& AddSkill(CGameDataRegistry& registry, const std::string& name, size_t levels) {
    Skill& s = registry.AddNamed(std::make_unique<Skill>(), name);
    s.icon = "ICON1.DDS";
    s.iconDisabled = "ICON2.DDS";
    for (size_t i = 0; i < levels; ++i) {
        auto level = CreateSkillLevel(s.kind);
        level->cooldown = 5.0f + static_cast<float>(i);
        // Only the kinds whose use pays take mana (the basic and the
        // effect skills as they start, the burning aura as it runs, the
        // mirror as it answers); the others show no cost they would not take.
        if (SkillKindPaysMana(s.kind)) level->manaCost = 10.0f * static_cast<float>(i + 1);
        level->levelText = "Level " + std::to_string(i + 1);
        if (auto* recall = dynamic_cast<CSkillLevelRecall*>(level.get())) recall->recallUnit = "Creep";
        s.levels.push_back(std::move(level));
    }
    return s;
}

// The hero level each level of a hero's skill wants: the first at once, each
// further one two hero levels on.
void AddLevelSteps(CSkillRecord& skill) {
    for (size_t i = 0; i < skill.levels.size(); ++i) skill.levels[i]->levelWord3 = static_cast<uint32_t>(1 + 2 * i);
}

// The reach of a hero's blows (the unit record's default), and so of its
// aimed skills whose kind has no reach of its own.
constexpr float kHeroReach = 10.0f;

CEffectRecord& AddEffect(CGameDataRegistry& registry, uint32_t kind, const std::string& name, float duration) {
    CEffectRecord& e = registry.AddNamed(CreateEffectRecord(kind), name);
    e.icon = "ICON1.DDS";
    e.flags = CEffectRecord::kFlagNoStack;
    e.startWord = kOnTheUnit;
    e.effectWord4 = kOnTheUnit;
    for (int level = 0; level < 2; ++level) {
        auto param = CreateEffectParam(kind);
        param->duration = duration;
        e.params.push_back(std::move(param));
    }
    return e;
}

std::vector<uint8_t> HitSound(uint32_t pitch) {
    const platform::AudioFormat f = PcmFormat(1, 22050, 8);
    std::vector<uint8_t> pcm(2205);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>((i * pitch / 20) % 2 ? 160 : 96);
    return BuildWave(f, pcm);
}

// The icon of a skill or item of the sample: its name's letters on a ground
// of its own, named after it ("ICON_SKILL_BOLT.DDS"); a disabled skill's the
// same in grey. Names without a letter keep the shared icons.
std::string OwnIconName(const char* kind, const std::string& name, const char* suffix) {
    std::string stem;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            stem += c;
        else if (c >= 'a' && c <= 'z')
            stem += static_cast<char>(c - 'a' + 'A');
    return stem.empty() ? std::string() : std::string("ICON_") + kind + "_" + stem + suffix + ".DDS";
}

bool IsSampleHero(const CGameDataRecord& record) { return (record.flags & UF_HERO) != 0; }

void GiveOwnIcons(CGameDataRegistry& registry) {
    for (CGameDataRecord* record : registry.Records(CAT_SKILL).Records()) {
        auto* skill = static_cast<CSkillRecord*>(record);
        const std::string icon = OwnIconName("SKILL", skill->name, "");
        if (icon.empty()) continue;
        skill->icon = icon;
        skill->iconDisabled = OwnIconName("SKILL", skill->name, "_OFF");
    }
    for (CGameDataRecord* record : registry.Records(CAT_ITEM).Records()) {
        auto* item = static_cast<CItemData*>(record);
        const std::string icon = OwnIconName("ITEM", item->name, "");
        if (!icon.empty()) item->icon = icon;
    }
    for (CGameDataRecord* record : registry.Records(CAT_UNIT).Records()) {
        auto* unit = static_cast<CUnitData*>(record);
        const std::string icon = OwnIconName("HERO", unit->name, "");
        if (IsSampleHero(*unit) && !icon.empty()) unit->icon = icon;
    }
}

// The letters an icon shows: the first two of a name of two words or more
// ("Night Blade" NB), else its first.
std::string IconLetters(const std::string& name) {
    std::string letters;
    bool wordStart = true;
    for (char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (letter && wordStart && letters.size() < 2) letters += c;
        wordStart = !letter;
    }
    return letters;
}

// Grounds that keep apart from each other and from white letters.
uint32_t IconGround(const std::string& name) {
    static constexpr uint32_t kGrounds[] = {0xFF8C2A2Au, 0xFF2A5C9Cu, 0xFF2E7D3Au, 0xFF7A3E96u,
                                            0xFF9A6A1Eu, 0xFF23807Eu, 0xFF5A5A7Au, 0xFFA0405Au};
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return kGrounds[h % std::size(kGrounds)];
}

// A hero's portrait is named after it ("ICON_HERO_NIGHTBLADE.DDS") and shows
// its name, a word a line, in white over its race's colour darkened.
constexpr uint32_t kPortraitSide = 64;

std::vector<uint32_t> HeroPortrait(const std::string& name, uint32_t flags) {
    std::vector<uint32_t> argb(kPortraitSide * kPortraitSide, SampleHeroPortraitGround(flags));
    int line = 0;
    std::string word;
    auto paint = [&] {
        if (word.empty()) return;
        const int x = (static_cast<int>(kPortraitSide) - PaintedWidth(word)) / 2;
        PaintText(argb, kPortraitSide, kPortraitSide, std::max(x, 1), 6 + 10 * line++, word, 0xFFFFFFFFu);
        word.clear();
    };
    for (char c : name)
        if (c == ' ')
            paint();
        else
            word += c;
    paint();
    return argb;
}

int AddOwnIcons(CPackageWriter& package) {
    CGameDataRegistry registry;
    BuildSampleGameData(registry);
    bool ok = true;
    std::set<std::string> painted;
    auto paint = [&](const std::string& icon, const std::string& name, bool disabled) {
        if (icon.rfind("ICON_", 0) != 0 || !painted.insert(icon).second) return;
        const uint32_t ground = disabled ? 0xFF505050u : IconGround(name);
        const uint32_t ink = disabled ? 0xFFA0A0A0u : 0xFFFFFFFFu;
        ok = ok && package.Add(icon, CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, 32, 32,
                                                          LetterIconPicture(IconLetters(name), ground, ink), 0)) != 0;
    };
    for (const CGameDataRecord* record : registry.Records(CAT_SKILL).Records()) {
        const auto* skill = static_cast<const CSkillRecord*>(record);
        paint(skill->icon, skill->name, false);
        paint(skill->iconDisabled, skill->name, true);
    }
    for (const CGameDataRecord* record : registry.Records(CAT_ITEM).Records()) {
        const auto* item = static_cast<const CItemData*>(record);
        paint(item->icon, item->name, false);
    }
    for (const CGameDataRecord* record : registry.Records(CAT_UNIT).Records()) {
        const auto* unit = static_cast<const CUnitData*>(record);
        if (!IsSampleHero(*unit) || unit->icon.rfind("ICON_HERO_", 0) != 0 || !painted.insert(unit->icon).second)
            continue;
        ok = ok && package.Add(unit->icon, CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kPortraitSide, kPortraitSide,
                                                                HeroPortrait(unit->name, unit->flags), 0)) != 0;
    }
    return ok ? 1 : 0;
}

// A hero-select hero's record base stats 0-12 by its class, so that at
// level 1 each hero kills a creep in a few blows and outlives a creep's:
// about 40 attack, about 500 hit points and 10 armour, 1.75 s between
// blows, and a hit value of 100 against a creep's evasion of 0; the
// guardian class (3) strikes twice as hard every 4.4 s and has 700 hit
// points, so that every hero leaves the camp's first two creeps with half
// to three quarters of its hit points. The class turns the attributes into
// the rest: attack from
// the class's own attribute (0, 1, 2, 0, 0), hit points and armour from
// attribute 0, the attack interval shortened a little by attribute 1.
constexpr float kPracticeHeroStats[5][13] = {
    // attributes  attack armour HP   mana regrowth interval speed hit evasion
    {18, 14, 10, 12, 2, 150, 50, 0.5f, 0.5f, 1.0f, 30, 100, 5},
    {15, 20, 10, 10, 3, 150, 50, 0.5f, 0.5f, 1.0f, 30, 100, 5},
    {15, 12, 18, 6, 2, 150, 50, 0.5f, 0.5f, 1.0f, 30, 100, 5},
    {4, 10, 8, 60, 6, 100, 50, 0, 0, 0, 30, 100, 5},
    {16, 14, 10, 8, 2, 100, 50, 0.3f, 0.3f, 1.0f, 30, 100, 5},
};

}  // namespace

void BuildSampleGameData(CGameDataRegistry& registry) {
    registry.blockValue = 1;
    registry.headerTexts = {"SAMPLE", "1", "", "", ""};

    // Effects first: the skills and items name them.
    AddEffect(registry, 0, "Might", 10.0f).startEffect = "SPARK.DRE";
    auto& haste = static_cast<CEffectRecordWithChildren&>(AddEffect(registry, 1, "Haste", 2.0f));
    haste.children.push_back({nullptr, NameHash("Might")});
    haste.endEffect = "MESHFX.DRE";
    // The potion's draught: its hit points at once and each second after,
    // that a blow does not cut short (a potion is drunk in a fight as often
    // as after one).
    auto& regrowth = AddEffect(registry, 5, "Regrowth", kPotionTime);
    regrowth.startEffect = "SPARK.DRE";
    for (auto& p : regrowth.params) {
        p->p[2] = FloatBits(kPotionHealPerSecond);
        p->p[4] = FloatBits(1.0f);
        p->p[8] = 0;
    }
    // Holds its target where it stands for 1.5 s: no step, blow or skill.
    // It stays in sight and open to blows ("Stunned!", not hidden).
    auto& stun = AddEffect(registry, 9, "Stun", 1.5f);
    for (auto& p : stun.params) p->p[1] = HOLD_SKILLS | HOLD_MOVE | HOLD_RANGED_ATTACKS | HOLD_MELEE_ATTACKS;
    auto& mark = AddEffect(registry, 11, "Mark", 3.0f);
    for (auto& p : mark.params) static_cast<CEffectParamNamed&>(*p).targetName = "Creep";
    AddEffect(registry, 14, "Fury", 5.0f);
    auto& summon = AddEffect(registry, 17, "Summon", 30.0f);
    for (auto& p : summon.params) {
        auto& recall = static_cast<CEffectParamRecall&>(*p);
        recall.recallUnit = "Creep";
        recall.p[2] = 1;
        recall.p[5] = FloatBits(0.5f);
    }
    AddEffect(registry, 2, "Blessing", 0.0f);  // an aura's effect lasts while in range
    // Mend's heal: 20 hit points a second for 6 s, 10 more a level, that the
    // foes' blows do not cut short, with a spark on the hero as it begins.
    auto& renewal = AddEffect(registry, 5, "Renewal", 6.0f);
    renewal.startEffect = "SPARK.DRE";
    renewal.params.push_back(CreateEffectParam(5));
    renewal.params.back()->duration = 6.0f;
    for (size_t level = 0; level < renewal.params.size(); ++level) {
        CEffectParam& p = *renewal.params[level];
        p.p[2] = FloatBits(20.0f + 10.0f * static_cast<float>(level));
        p.p[4] = FloatBits(1.0f);
        p.p[8] = 0;
    }
    // A ward that takes half of every hit its bearer takes.
    for (auto& p : AddEffect(registry, 20, "Shield", 10.0f).params) p->p[1] = FloatBits(0.5f);
    // The potion's quicker step while it heals.
    for (auto& p : AddEffect(registry, 0, "Swift", kPotionTime).params)
        SetStats(static_cast<CEffectParamStats&>(*p).statBlockA, {{10, 10.0f}});

    AddSkill<CSkillRecord>(registry, "Call", 1);
    auto& swap = AddSkill<CEffectOtherSelfSkillRecord>(registry, "Swap", 2);
    swap.selfEffect = "SPARK.DRE";
    swap.otherWord = swap.kindWord = kOnTheUnit;
    // A passive aura: it shows and blesses from the moment it is learned.
    auto& aura = AddSkill<CEffectAuraSkillRecord>(registry, "Aura", 3);
    aura.flags |= CSkillRecord::kFlagPassive;
    aura.auraEffect = "AURA.DRE";
    aura.auraWord = kOnTheUnit;
    aura.effects.push_back({nullptr, "Blessing"});
    // Burns the foes within 100 for 5 hit points a second, at 10 mana a second.
    auto& burn = AddSkill<CDamageAuraSkillRecord>(registry, "Burn", 1);
    burn.excludeMask2 = 0x30000u;  // neither itself nor its own side
    burn.auraEffect = "SPARK.DRE";
    burn.hitEffect = "SPARK.DRE";
    burn.hitWord = kOnTheUnit;
    for (auto& level : burn.levels) {
        level->amount[1] = FloatBits(100.0f);
        level->amount[2] = FloatBits(5.0f);
        level->amount[3] = FloatBits(1.0f);
    }
    auto& bolt = AddSkill<CDirectAttackSkillRecord>(registry, "Bolt", 2);
    bolt.shootInfo.modelName = kModel;
    bolt.shootInfo.effectName = "SPARK.DRE";
    bolt.effects.push_back({nullptr, "Stun"});
    auto& boomerang = AddSkill<CObjectEffectSkillRecord>(registry, "Boomerang", 2);
    boomerang.shootInfo.modelName = kModel;
    boomerang.shootInfo.effectName = "SPARK.DRE";  // bursts on its target
    boomerang.shootInfo.effectWord = kOnTheUnit;
    boomerang.returnShootInfo.modelName = kModel;
    // A beam to its target for up to 3 s while it stays within 200.
    auto& twin = AddSkill<CSkillRecord6>(registry, "Twin", 1);
    for (auto& level : twin.levels) {
        auto& effects = static_cast<CSkillLevelEffects&>(*level);
        effects.effectA = "AURA.DRE";
        effects.effectB = "SPARK.DRE";
        effects.levelWord4 = kOnTheUnit;
        effects.amount[1] = FloatBits(200.0f);
        // Both the reach of the cast and the longest the beam holds.
        effects.amount[2] = FloatBits(12.0f);
    }
    auto& blink = AddSkill<CTeleportSkillRecord>(registry, "Blink", 1);
    blink.departEffect = "SPARK.DRE";
    blink.departWord = kOnTheUnit;
    blink.arriveEffect = "MESHFX.DRE";
    blink.arriveWord = kOnTheUnit;
    blink.departSound = "HIT2.WAV";
    auto& mirror = AddSkill<CReflectionSkillRecord>(registry, "Mirror", 3);
    mirror.reflectionEffect = "SPARK.DRE";  // flashes when it is learned
    mirror.reflectionWord = kOnTheUnit;
    mirror.auraEffect = "MESHFX.DRE";  // and when it answers
    mirror.auraWord = kOnTheUnit;
    // The hero-select heroes' first skill, cast at once with Q: a shape and a
    // glow on the hero, and its hit points growing back for 6 s at the cost
    // of its mana. Level 1 takes 30 mana (then 40 and 50) and comes back
    // after 12 s.
    auto& mend = AddSkill<CEffectOtherSelfSkillRecord>(registry, "Mend", 3);
    mend.flags = 0x10;
    mend.otherEffect = "MESHFX.DRE";
    mend.otherWord = kOnTheUnit;
    mend.selfEffect = "SPARK.DRE";
    mend.kindWord = kOnTheUnit;
    mend.effects.push_back({nullptr, "Renewal"});
    for (size_t i = 0; i < mend.levels.size(); ++i) {
        mend.levels[i]->cooldown = 12.0f;
        mend.levels[i]->manaCost = 30.0f + 10.0f * static_cast<float>(i);
    }
    AddLevelSteps(mend);
    // Cast at once when its potion is used from the panel.
    // The potion pays for itself: its drink takes no mana.
    auto& drink = AddSkill<CEffectOtherSelfSkillRecord>(registry, "Drink", 1);
    drink.flags = 0x10;
    drink.levels[0]->manaCost = 0;
    drink.effects.push_back({nullptr, "Regrowth"});
    drink.effects.push_back({nullptr, "Haste"});
    drink.effects.push_back({nullptr, "Swift"});

    // A hero's preview looks at the sample column's front, which faces -z.
    auto lookAtFront = [](CUnitData& hero) {
        hero.vecC = {FloatBits(0), FloatBits(8.0f), FloatBits(-25.0f)};
        hero.vecD = {FloatBits(0), FloatBits(5.0f), FloatBits(0)};
    };
    // Heroes see across most of the sample map by day, less by night.
    auto heroSight = [](CUnitData& hero) {
        hero.baseStats[14] = FloatBits(200.0f);
        hero.baseStats[15] = FloatBits(150.0f);
    };
    // The two heroes of the sample's matches. Stats 0-2 are the attributes
    // that grow with the level; the rest add to what the class makes of them.
    // The Knight (class 0) hits often and falls soonest: 510 hit points and
    // 39 attack at level 1, about 1550 and 117 at level 30.
    CUnitData& knight = AddUnit(registry, "Knight", {"Bolt", "Aura", "Swap", "Call"});
    SetStats(knight.baseStats, {{0, 18}, {1, 14}, {2, 10}, {3, 12}, {4, 2}, {5, 150}, {6, 50}, {7, 0.5f}, {8, 0.5f},
                                {9, 1.0f}, {12, 5}});
    heroSight(knight);
    knight.flags |= UF_HERO;
    lookAtFront(knight);
    knight.hitRow = 1;
    CUnitData& guardian = AddUnit(registry, "Guardian", {"Boomerang", "Burn", "Twin", "Blink", "Mirror"});
    guardian.flags |= UF_HERO;
    guardian.unitClass = 3;
    guardian.flags &= ~UF_CLASS_MASK;
    // The Guardian (class 3) is the wall: 1300 hit points at level 1, about
    // 4800 at level 30, heavy slow blows, and mana enough for its Mirror to
    // answer attacks.
    SetStats(guardian.baseStats, {{0, 8}, {1, 8}, {2, 8}, {3, 20}, {4, 2}, {5, 100}, {6, 50}, {9, 0.0f}});
    lookAtFront(guardian);
    heroSight(guardian);
    // A creep falls to a hero of level 1 in six blows or so, and each of its
    // blows, every 1.8 s, takes about 12 of a level-1 hero's 500 hit points
    // through its 10 armour: more than the hero's 1.4 a second grows back.
    CUnitData& creep = AddUnit(registry, "Creep", {});
    SetStats(creep.baseStats, {{3, 22}, {4, 1}, {5, 240}, {9, 1.0f}});
    // A figure as large as a hero's, seen and clicked at the match camera's
    // distance by day and by night.
    creep.model = SampleCreepModel();
    creep.hitColumn = 2;
    // The creep's ranged attack: the sample model flies at 40 units a second,
    // a little upward, from its chest, and bursts into the spark.
    creep.shootInfo.modelName = kModel;
    creep.shootInfo.effectName = "SPARK.DRE";
    creep.shootInfo.refWord1 = FloatBits(40.0f);
    creep.shootInfo.refWord2 = FloatBits(0.2f);
    creep.shootInfo.offset = {FloatBits(0), FloatBits(2.0f), FloatBits(0.5f)};
    // What a creep is worth to the side that kills it: experience shared by
    // the killer's side, gold to the killer.
    creep.word[7] = 40;
    creep.word[8] = 30;
    // Heroes for hero select: every race of both sides, classes 0-4, some
    // free to everyone, and one that is never listed.
    const struct {
        const char* name;
        uint32_t flags;
        uint32_t heroClass;
    } heroes[] = {
        {"Night Blade", UF_VAMPIRE | 0x80000000u, 0}, {"Moon Howler", UF_WEREWOLF, 1},
        {"Star Sage", UF_MAGE | 0x80000000u, 2},      {"Shade", UF_UNLISTED | 0x80000000u, 4},
        {"Veiled One", UF_VAMPIRE | 0x40000000u, 0},  {"Silver Hunter", UF_HUNTER | (1u << 28) | 0x80000000u, 3},
        {"Dawn Hunter", UF_HUNTER | (1u << 28), 0},
    };
    for (const auto& h : heroes) {
        CUnitData& hero = AddUnit(registry, h.name, {"Mend"});
        hero.flags =
            (hero.flags & ~UF_CLASS_MASK) | UF_HERO | h.flags | (h.heroClass < 3 ? UF_CLASS_STR << h.heroClass : 0u);
        hero.unitClass = h.heroClass;
        hero.unitText3 = std::string(h.name) + " of the sample";
        hero.unitText4 = "A hero of the sample game folder.";
        // The race's own figure, seen whole from a little above its chest.
        hero.model = SampleHeroModel(hero.flags);
        hero.vecC = {FloatBits(0), FloatBits(11.0f), FloatBits(-34.0f)};
        hero.vecD = {FloatBits(0), FloatBits(8.0f), FloatBits(0)};
        for (size_t k = 0; k < 13; ++k) hero.baseStats[k] = FloatBits(kPracticeHeroStats[h.heroClass][k]);
        heroSight(hero);
    }
    // A thrower that lobs stones from afar (after the heroes, so that their
    // records keep their ids): its shot lands among its foes
    // and, besides its target, strikes the foes within 25 of where it lands.
    CUnitData& thrower = AddUnit(registry, "Stone Thrower", {});
    thrower.flags |= UF_RANGED;
    SetStats(thrower.baseStats, {{3, 22}, {4, 1}, {5, 240}, {9, 2.0f}});
    thrower.word[5] = FloatBits(70.0f);  // its reach
    thrower.word[2] = FloatBits(25.0f);  // its shot's area range
    thrower.shootInfo.modelName = kModel;
    thrower.shootInfo.effectName = "SPARK.DRE";
    thrower.shootInfo.refWord1 = FloatBits(50.0f);
    thrower.shootInfo.refWord2 = FloatBits(0.4f);
    thrower.shootInfo.offset = {FloatBits(0), FloatBits(2.0f), FloatBits(0.5f)};
    thrower.word[7] = 40;
    thrower.word[8] = 30;
    // The Dawn Hunter shows every kind of slot on the main panel: a skill cast
    // at once (Mend, every hero-select hero's first), one aimed at a target,
    // one switched on and off, a passive one and one aimed at a ground area.
    auto& lance = AddSkill<CDirectAttackSkillRecord>(registry, "Lance", 3);
    lance.flags = 0x10;
    lance.skillWord2 = 1;  // aimed at an object only (2 would take a ground point too)
    // At an enemy: the record's default filter keeps to the caster's own
    // team (0x40000); this one refuses allies (0x20000) instead.
    lance.excludeMask2 = (lance.excludeMask2 & ~0x40000u) | 0x20000u;
    lance.shootInfo.modelName = kModel;
    lance.shootInfo.effectName = "SPARK.DRE";
    // Struck from the hero's reach. The kind's amount2, which the tooltip
    // reads as the range, times the sweep of a skill that hits an area; a
    // single-target attack (hit radius 0) sweeps nothing.
    for (auto& level : lance.levels) level->amount[2] = FloatBits(kHeroReach);
    AddLevelSteps(lance);
    auto& guard = AddSkill<CEffectAuraSkillRecord>(registry, "Guard", 2);
    guard.flags = 0x40;
    AddLevelSteps(guard);
    auto& valor = AddSkill<CEffectAuraSkillRecord>(registry, "Valor", 2);
    valor.flags = 0x20;
    AddLevelSteps(valor);
    // An area aimed at the ground, the ground marker as wide as the sweep's
    // hit radius (amount3) that grows with the level.
    auto& quake = AddSkill<CDirectAttackSkillRecord>(registry, "Quake", 3);
    quake.flags = 0x10;
    quake.skillWord2 = 3;  // aimed at a ground area
    quake.shootInfo.modelName = kModel;
    quake.shootInfo.effectName = "SPARK.DRE";
    quake.effects.push_back({nullptr, "Stun"});
    // It shakes the ground under the foes: the record's default filter keeps
    // to the caster's own side, which would leave the hero stunning itself.
    quake.excludeMask2 = (quake.excludeMask2 & ~0x40000u) | 0x30000u;
    // Cast from the hero's reach, which the tooltip reads in amount2; the
    // sweep that amount2 also times starts at the hero and ends on the
    // point, well inside the hit radius, so its pace changes no hit.
    for (size_t i = 0; i < quake.levels.size(); ++i) {
        quake.levels[i]->amount[2] = FloatBits(kHeroReach);
        quake.levels[i]->amount[3] = FloatBits(30.0f + 10.0f * static_cast<float>(i));
    }
    AddLevelSteps(quake);
    if (auto* dawn = static_cast<CUnitData*>(registry.FindRecord(CAT_UNIT, NameHash("Dawn Hunter"))))
        for (const char* skill : {"Lance", "Guard", "Valor", "Quake"})
            dawn->skills.push_back({nullptr, skill});
    // A hero of the first side carries it too, so that a practice match on
    // the local test server shows the marker without changing sides.
    if (auto* blade = static_cast<CUnitData*>(registry.FindRecord(CAT_UNIT, NameHash("Night Blade"))))
        blade->skills.push_back({nullptr, "Quake"});
    // The lords: a match's late danger, a match for a hero of the last level.
    const std::pair<const char*, const char*> lords[] = {{"로드 헌터", "Bolt"}, {"로드 뱀파이어", "Aura"}};
    for (const auto& [name, skill] : lords) {
        CUnitData& lord = AddUnit(registry, platform::Utf8ToCp949(name), {skill});
        SetStats(lord.baseStats, {{3, 90}, {4, 12}, {5, 6000}, {7, 4}, {9, 1.0f}});
    }

    // The towers (and the lords' altars) shoot the enemies within 60 of
    // them every 1.7 s: about 16 of a level-1 hero's hit points a shot, so
    // that a hero who stays beside an enemy base falls, and a tower falls to
    // a hero who grew; from level 20 or so its shots only graze.
    CBuildingData& tower = registry.AddNamed(std::make_unique<CBuildingData>(), "Tower");
    tower.flags |= UF_FIGHTER;
    SetStats(tower.baseStats, {{3, 25}, {4, 15}, {5, 2500}, {14, 80}, {15, 80}});
    tower.word[5] = FloatBits(60.0f);  // its reach
    tower.model = SampleTowerModel();
    tower.skills.push_back({nullptr, "Bolt"});
    tower.shootInfo.modelName = kModel;
    tower.shootInfo.effectName = "SPARK.DRE";
    tower.shootInfo.refWord1 = FloatBits(80.0f);

    CDecorationData& tree = registry.AddNamed(std::make_unique<CDecorationData>(), "Tree");
    tree.model = kModel;
    tree.mesh = kMesh;
    CDecorationData& rock = registry.AddNamed(std::make_unique<CDecorationData>(), "Rock");
    rock.model = kModel;
    rock.flags |= UF_NO_GRID;

    CItemData& potion = registry.AddNamed(std::make_unique<CItemData>(), "Potion");
    potion.model = kPotionModel;
    potion.icon = "ICON2.DDS";
    potion.useSkill = "Drink";
    potion.itemWord[1] = 3;  // the price
    // What the tooltips name and tell; every sample item is for any level.
    potion.text = "Potion";
    potion.itemText2 = "Heals " + std::to_string(static_cast<int>(kPotionHealPerSecond * kPotionTime)) +
                       " hit points over " + std::to_string(static_cast<int>(kPotionTime)) +
                       " s and quickens the step.";
    potion.itemWord[2] = 1;
    CItemData& sword = registry.AddNamed(std::make_unique<CItemData>(), "Sword");
    sword.kind = 1;  // equipment: a use takes no charge
    sword.model = kSwordModel;
    sword.icon = "ICON1.DDS";
    sword.effect = "SPARK.DRE";
    sword.statsA[3] = FloatBits(12.0f);  // attack power
    sword.statsA[4] = FloatBits(2.0f);   // armour
    sword.statsB[4] = 1;
    sword.linkedItems.push_back({nullptr, NameHash("Potion")});
    sword.cooldownItem = NameHash("Potion");
    sword.itemWord[1] = 100;  // the price
    sword.text = "Sword";
    sword.itemText2 = "Harder blows and a little armour.";
    sword.itemWord[2] = 1;

    // A consumable whose copies stack up to five charges.
    CItemData& elixir = registry.AddNamed(std::make_unique<CItemData>(), "Elixir");
    elixir.model = kElixirModel;
    elixir.icon = "ICON2.DDS";
    elixir.useSkill = "Drink";
    elixir.itemWord[1] = 12;  // the price: five draughts for less than five potions
    elixir.itemWord[3] = 5;
    elixir.text = "Elixir";
    elixir.itemText2 = "The potion's cure, five draughts of it.";
    elixir.itemWord[2] = 1;

    CPreloadTable& preload = registry.PreloadTable();
    preload.names[0] = "HIT1.WAV";
    preload.names[2] = "HIT2.WAV";
    preload.names[CPreloadTable::kColumns + 2] = "HIT3.WAV";

    auto combination = std::make_unique<ItemCombination>();
    combination->members = {registry.FindRecord(CAT_ITEM, NameHash("Potion")),
                            registry.FindRecord(CAT_ITEM, NameHash("Potion"))};
    combination->resultItem = registry.FindRecord(CAT_ITEM, NameHash("Sword"));
    combination->value = 50;
    registry.AddCombination(std::move(combination));
    // A certain recipe.
    auto certain = std::make_unique<ItemCombination>();
    certain->members = {registry.FindRecord(CAT_ITEM, NameHash("Elixir")),
                        registry.FindRecord(CAT_ITEM, NameHash("Potion"))};
    certain->resultItem = registry.FindRecord(CAT_ITEM, NameHash("Sword"));
    registry.AddCombination(std::move(certain));

    auto entry = std::make_unique<ItemCatalogueEntry>();
    entry->code = 12;
    entry->texts = {"Sword", "A plain sword", sample_cards::kCardIcon};
    entry->values = {1, 100, 0, 0, 0};
    registry.AddCatalogueEntry(std::move(entry));
    auto text = std::make_unique<ItemTextEntry>();
    text->code = 1200;
    text->texts = {"Sword", sample_cards::kCardIcon, "Sharp"};
    registry.AddTextEntry(std::move(text));
    sample_cards::AddSampleCards(registry);
    GiveOwnIcons(registry);
    // The tutorial's hero is a hero's figure, in the pale steel of the heroes
    // of no race: the sample column is a tenth of a hero and as green as the grass.
    if (auto* knight = static_cast<CUnitData*>(registry.FindRecord(CAT_UNIT, NameHash("Knight"))))
        knight->model = SampleHeroModel(knight->flags);
}

uint32_t SampleHeroPortraitGround(uint32_t unitFlags) {
    const uint32_t c = SampleHeroColour(unitFlags);
    auto keep = [&](int shift) { return ((c >> shift) & 0xFFu) * 55 / 100 << shift; };
    return 0xFF000000u | keep(16) | keep(8) | keep(0);
}

namespace {
std::vector<uint32_t> ListedHeroIds(int side, uint32_t mustHave) {
    // Heroes of the four open race tabs only: the hidden tab is not for everyone.
    constexpr uint32_t kHero = 0x10, kOpenRaces = 0xF00u, kNotListed = 0x40000000u, kSide = 1u << 28;
    CGameDataRegistry registry;
    BuildSampleGameData(registry);
    std::vector<uint32_t> ids;
    for (const CGameDataRecord* record : registry.Records(CAT_UNIT).Records())
        if ((record->flags & kHero) && (record->flags & kOpenRaces) && !(record->flags & kNotListed) &&
            (record->flags & mustHave) == mustHave && ((record->flags & kSide) ? 1 : 0) == side)
            ids.push_back(record->id);
    return ids;
}
}  // namespace

std::vector<uint32_t> SampleHeroIds(int side) { return ListedHeroIds(side, 0); }

std::vector<uint32_t> SampleFreeHeroIds(int side) { return ListedHeroIds(side, 0x80000000u); }

std::vector<uint8_t> SampleGameDataBlock() {
    CGameDataRegistry registry;
    BuildSampleGameData(registry);
    CFileStream s;
    s.OpenMemoryWrite(kSampleDataBlock);
    registry.WriteDataBlock(s);
    return s.Bytes();
}

int AddSampleGameData(CPackageWriter& package) {
    bool ok = package.Add(kSampleDataBlock, SampleGameDataBlock()) != 0;
    ok = ok && package.Add("SPARK.DRE", WriteEffectFile(MakeEffectFile({BillboardLayer("SPARK.DDS")})));
    ok = ok && package.Add("MESHFX.DRE", WriteEffectFile(MakeEffectFile({MeshLayer(kMesh)})));
    ok = ok && package.Add("AURA.DRE", WriteEffectFile(MakeEffectFile({OrbitLayer("SPARK.DDS")})));
    ok = ok && package.Add("SPARK.DDS", CDdsWriter::Solid(platform::FMT_A8R8G8B8, 8, 8, 0xFFFFE080u));
    ok = ok && package.Add("ICON1.DDS", CDdsWriter::Solid(platform::FMT_A8R8G8B8, 32, 32, 0xFF3060C0u));
    ok = ok && package.Add("ICON2.DDS", CDdsWriter::Solid(platform::FMT_A8R8G8B8, 32, 32, 0xFF808080u));
    for (uint32_t i = 1; i <= 3; ++i) ok = ok && package.Add("HIT" + std::to_string(i) + ".WAV", HitSound(i));
    ok = ok && AddOwnIcons(package);
    ok = ok && AddSampleWeather(package);
    return ok ? 1 : 0;
}
