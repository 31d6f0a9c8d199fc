// Which screen follows which: one row per screen, with the maker of the screen
// (when it is made by name alone) and the screens it hands over to. The
// application fills the table once; a screen that hands over asks the table
// for its successor, so no folder needs to know the folders above it. The
// table is checked before the first screen runs: a successor without a maker
// is a start-up error naming the screen that hands over to it.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

class CScreen;
class IScreenHost;

enum class ScreenId : int {
    // Not a screen of its own: what every screen's error popup returns to.
    Base,
    Logo,
    Login,
    Connect,
    Nickname,
    Channel,
    Lobby,
    HeroSelect,
    WaitRoom,
    Market,
    MyInfo,
    Loading,
    Play,
    Result,
    Count,
};

// The screen's name in error texts ("lobby screen").
const char* ScreenName(ScreenId id);

class CScreenTable {
public:
    // Every screen is made with the host it is to run on.
    using Maker = std::function<CScreen*(IScreenHost& host)>;
    static constexpr size_t kCount = static_cast<size_t>(ScreenId::Count);

    // The screen's row. A screen made with more than its name (the result
    // screen takes the match's winner) has no maker: its maker-screen makes it.
    void SetRow(ScreenId id, Maker maker, std::initializer_list<ScreenId> successors);
    // Replaces the maker of a row and keeps its successors (tests put a
    // scripted screen in place of a real one).
    void SetMaker(ScreenId id, Maker maker);
    bool HasMaker(ScreenId id) const;
    const std::vector<ScreenId>& Successors(ScreenId id) const;

    // The new screen on the host, or null when the row has no maker (or its
    // maker made none).
    CScreen* Make(ScreenId id, IScreenHost& host) const;
    // 1 when every successor a row names has a maker; else 0 with the error
    // report naming the screen and the successor it lacks.
    int Check() const;

private:
    struct Row {
        Maker maker;
        std::vector<ScreenId> successors;
    };
    static size_t Index(ScreenId id) { return static_cast<size_t>(id); }
    std::array<Row, kCount> m_rows;
};
