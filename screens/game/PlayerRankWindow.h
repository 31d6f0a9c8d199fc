// The players' board of a match ("PLAY_PLAYER_RANK.DUI"), shown with Insert:
// one line per player with connection mark, colour, hero level and name, and
// columns of kills and deaths. Players who left stay on it in grey, at the
// bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/UiWindow.h"

class CMatch;
class CPlayerSlot;
class CUiStatic;

// What the players' board asks of the play screen.
class IRankBoardHost {
public:
    virtual ~IRankBoardHost() = default;
    // The board stands at the right edge of the back buffer.
    virtual uint32_t BackBufferWidth() const = 0;
    // The host's mark shows with the statistics line.
    virtual bool ShowStatistics() const = 0;
    virtual int32_t HostSlot() const = 0;
    // A slot's connection class.
    virtual uint8_t SlotState(int slot) const = 0;
};

class CPlayerRankWindow : public CUiWindow {
public:
    CPlayerRankWindow(CMatch& match, IRankBoardHost* play) : m_match(match), m_play(play) {}

    int OnLayoutLoaded() override;
    // Rebuilds the three columns from the player slots.
    void Refresh();

    // The score of a player still loading is not recomputed here.
    static int32_t ComputeScore(const CPlayerSlot& slot);
    // Whether a goes above b on the board (matchRule: the world's match kind).
    static bool RanksAbove(const CPlayerSlot& a, bool aGone, const CPlayerSlot& b, bool bGone, int32_t matchRule);
    // The message entry of a connection mark: good, normal, and bad for any other class.
    static int ConnectionMark(uint8_t connectionClass);
    // The name colour of a position (0xRRGGBB).
    static uint32_t NameColour(bool gone, bool local, bool sameTeam, const std::string& name);

    CUiStatic* Names() const { return m_names; }
    CUiStatic* Kills() const { return m_kills; }
    CUiStatic* Deaths() const { return m_deaths; }
    CUiStatic* Title() const { return m_title; }

private:
    CMatch& m_match;
    IRankBoardHost* m_play;
    CUiStatic* m_names = nullptr;
    CUiStatic* m_kills = nullptr;
    CUiStatic* m_deaths = nullptr;
    CUiStatic* m_title = nullptr;
};
