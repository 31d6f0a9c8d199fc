// The table of screens and their successors.
#include "ui/ScreenTable.h"

#include "engine/core/ErrorReport.h"

// Looks the name up by the enum's numeric value; an id at or past the end of the table,
// ScreenId::Count included, gets "unknown screen", and so does a negative id, which the cast to
// size_t makes large.
const char* ScreenName(ScreenId id) {
    static constexpr std::array<const char*, CScreenTable::kCount> kNames = {
        "screen base",   "logo screen",  "login screen",       "connect screen",      "nickname screen",
        "channel screen", "lobby screen", "hero select screen", "waiting room screen", "market screen",
        "my-info screen", "loading screen", "play screen",      "result screen",
    };
    const size_t i = static_cast<size_t>(id);
    return i < kNames.size() ? kNames[i] : "unknown screen";
}

// An id outside the table is ignored. The row is replaced whole, so setting one screen twice keeps
// only the later maker and successor list.
void CScreenTable::SetRow(ScreenId id, Maker maker, std::initializer_list<ScreenId> successors) {
    if (Index(id) >= kCount) return;
    m_rows[Index(id)] = Row{std::move(maker), std::vector<ScreenId>(successors)};
}

void CScreenTable::SetMaker(ScreenId id, Maker maker) {
    if (Index(id) < kCount) m_rows[Index(id)].maker = std::move(maker);
}

// A row never set holds an empty std::function, which compares equal to nullptr.
bool CScreenTable::HasMaker(ScreenId id) const { return Index(id) < kCount && m_rows[Index(id)].maker != nullptr; }

const std::vector<ScreenId>& CScreenTable::Successors(ScreenId id) const {
    static const std::vector<ScreenId> kNone;
    // An id outside the table gets a shared empty list, so callers can loop over the result
    // without checking the id.
    return Index(id) < kCount ? m_rows[Index(id)].successors : kNone;
}

CScreen* CScreenTable::Make(ScreenId id, IScreenHost& host) const {
    return HasMaker(id) ? m_rows[Index(id)].maker(host) : nullptr;
}

// Rows are walked in enum order and each row's successors in the order given, and the first gap
// ends the check, so only one missing maker is ever reported. If the lobby row lists Market and
// Market has no maker, the text reads "the lobby screen hands over to the market screen, ...".
int CScreenTable::Check() const {
    for (size_t i = 0; i < kCount; ++i) {
        const ScreenId screen = static_cast<ScreenId>(i);
        for (ScreenId next : m_rows[i].successors) {
            if (HasMaker(next)) continue;
            ErrorReport().SetError(1, "the %s hands over to the %s, which the screen table cannot make",
                                   ScreenName(screen), ScreenName(next));
            return 0;
        }
    }
    return 1;
}
