// What the play screen's match reports, shown on this machine: the events of
// each record and turn go to the HUD, the sounds and the camera (kills and
// floating numbers, player and game events, notices, the revival tip, the
// day and night in the light). The rules changed the world on every machine
// alike; nothing here changes it.
//
// The play screen owns one and hands it every turn's events. Its methods
// live in MatchPresenter.cpp (the records and one case per event, the day and
// night), PlayKills.cpp (deaths, hits and notices) and PlayEvents.cpp (player
// and game events that need more than a line).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commands/PlayerSlots.h"
#include "match/MatchEvent.h"
#include "platform/Math.h"
#include "screens/game/EffectSoundSlot.h"

class CDayNightAmbient;
class CFloatingTextManager;
class CGameCommand;
class CMatch;
class CPlayScreen;
class CSelectionSet;
class CWorldObject;

class CMatchPresenter {
public:
    // What the presenter acts on. The screen is reached for what it holds:
    // the match, the player's input, the HUD windows, the notices, the
    // camera's focus, the phase and the votes.
    struct Parts {
        CPlayScreen& screen;
        CSelectionSet& selection;
        // The connection class of each slot, as the records report it.
        std::array<uint8_t, kPlayerSlots>& slotStates;
        CFloatingTextManager& floatingTexts;
        CDayNightAmbient& dayNight;
    };

    struct DamageNumber {
        int32_t objectId = -1;
        platform::Vec3 at;
        std::string text;
        uint32_t argb = 0xFFFFFFFFu;
        float scale = 1.0f;
    };
    static constexpr float kScreenWidth = 1024.0f, kScreenHeight = 768.0f;
    static constexpr uint32_t kRevivalTipFont = 2;

    explicit CMatchPresenter(const Parts& parts) : m_parts(parts) {}

    // The match's turn (CMatch::Tick): each record's events and the turn's
    // own shown as they come. 0 when the match's link failed.
    int PlayTurn(float matchDt, float realDt);
    // What the rules reported, shown.
    void Present(const MatchEvent& event);
    void PresentEvents(const MatchEvents& events);
    // One record through the match's rule, its events shown; 0: the record waits.
    int Dispatch(CGameCommand& record);
    int RunRecord(CGameCommand& r) { return Dispatch(r); }
    void OnHpChange(CGameCommand& r) { Dispatch(r); }
    void OnPlayerEvent(CGameCommand& r);
    void OnMatchGameEvent(CGameCommand& r);

    // The match's kill of the victim, shown. killerId -1: no killer.
    void ApplyKill(CWorldObject& victim, int32_t killerId);
    // The selection and camera after the local player's unit died.
    void AfterLocalUnitDeath();
    // While the local hero waits for its revival: a game tip in the middle,
    // above the main panel, until the hero is back.
    void ShowRevivalTip();
    void EndRevivalTip();
    const std::string& RevivalTip() const { return m_revivalTip; }
    // A unit of the local player came back.
    void PresentRevived(int32_t objectId, const platform::Vec3& at);
    // The level-up effect and sound on a unit, its panel refreshed when shown.
    void PresentLevelUp(int32_t objectId);

    void ShowDamageNumber(const CWorldObject& object, int kind, float amount);
    // Text and colour of a floating number by kind.
    static DamageNumber DamageNumberLook(int kind, float amount);
    // The line goes to the play chat window.
    void AddPlayChatLine(const std::string& line);
    // A notice in the middle of the screen, in a colour (0xAARRGGBB).
    void ShowEventNotice(const std::string& text, uint32_t argb);

    int32_t TeamScore(int team) const;
    void SetTeamScore(int team, int32_t score);
    // counter / 1000, 1 to 6.
    int32_t GetTeamScoreLevel(int team) const;
    bool FirstKillDone() const;

    // The ambient's first phase, by the match's day.
    void StartDayNight();
    // The match turned day or night: the light fades to the other set for
    // the next phase; the same as shown changes nothing.
    void PresentDayNight();

    // What was shown, for the match's own checks.
    const std::vector<DamageNumber>& DamageNumbers() const { return m_damageNumbers; }
    const std::vector<std::pair<std::string, uint32_t>>& EventNotices() const { return m_eventNotices; }
    bool VoteBoxShown() const { return m_voteBox; }
    CEffectSoundSlot& Weather() { return m_weather; }

private:
    CMatch& Match() const;
    const char* Nickname(int32_t slot);
    void PresentPlayerLeft(int32_t slot);
    void PresentLoadingSync(int32_t a, int32_t b);
    void PresentGuardians();
    void PresentNoContestVote(int32_t a, int32_t b);
    void PresentMapAlert(int32_t unitId, const platform::Vec3& point, int32_t kind);

    Parts m_parts;
    // The map's weather: made at load, changed by record, drawn where the player looks.
    CEffectSoundSlot m_weather;
    std::vector<DamageNumber> m_damageNumbers;
    std::vector<std::pair<std::string, uint32_t>> m_eventNotices;
    bool m_voteBox = false;
    std::string m_revivalTip;
    // A revival shown this turn: its hero lives again only when the world
    // moves, after the record, so the panel reads its numbers once more then.
    bool m_revivedThisTurn = false;
    // The ready handshake: slots that have loaded, and the start sent once.
    std::array<uint8_t, kPlayerSlots> m_ready{};
    bool m_readySent = false;
};
