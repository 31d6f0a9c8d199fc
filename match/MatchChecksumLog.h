// A test aid for matches played by several real clients: with the
// environment variable QOR_MATCH_CHECKSUM_LOG naming a file, the client
// appends a line there every few seconds of match clock with the clock, the
// match's checksum and what the players would compare at the end (the units
// alive, each player's gold and kills), and each combat unit's place and hit
// points, so that a test can hold two clients' matches side by side. Without
// the variable nothing is written.
//
// A line: "clock <seconds> <clock bits> checksum <hex> alive <n> gold <g0..g11>
// kills <k0..k11> units <id>:<alive>:<hp>:<x>:<z> ..."; the clock's bits tell
// equal clocks from nearly equal ones.
#pragma once

#include <string>

class CMatch;

class CMatchChecksumLog {
public:
    // Seconds of match clock between two lines.
    static constexpr float kInterval = 5.0f;
    static constexpr const char* kVariable = "QOR_MATCH_CHECKSUM_LOG";

    // The file the environment names, or none.
    static CMatchChecksumLog FromEnvironment();
    explicit CMatchChecksumLog(std::string path = std::string()) : m_path(std::move(path)) {}

    bool Active() const { return !m_path.empty(); }
    // Once a turn, after the match advanced: a line whenever its clock has
    // passed the next multiple of the interval.
    void Advance(const CMatch& match);
    // A new match: the next line at the first interval of its clock.
    void Restart() { m_next = kInterval; }
    // The line for the match as it stands.
    static std::string Line(const CMatch& match);

private:
    void Unwritable();

    std::string m_path;
    bool m_told = false;
    float m_next = kInterval;
};
