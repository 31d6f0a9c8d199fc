// A test aid for matches played by several real clients: with the
// environment variable QOR_MATCH_CHECKSUM_LOG naming a file, the client
// appends lines there of two kinds, so that a test can hold two clients'
// matches side by side. Without the variable nothing is written.
//
// Each client steps its world by its own frame times, so no two clients
// stand at the same match clock; what they share is the order of the
// frames the server relays. Once a turn has run every record of the frames
// that came (none left waiting), a line names how many frames came and
// their heads, with the checksum of what the records decide: two clients'
// lines with the same frames must carry the same checksum.
//   "frames <n> <chain hex> decided <hex> gold <g0..g11> kills <k0..k11>"
// Every few seconds of match clock, a line with the clock, the whole
// world's checksum, the units alive, each player's gold and kills and each
// combat unit's place and hit points, to measure how far the rest drifts:
//   "clock <seconds> <clock bits> checksum <hex> alive <n> gold <g0..g11>
//    kills <k0..k11> units <id>:<alive>:<hp>:<x>:<z> ..." (one line); the
// clock's bits tell equal clocks from nearly equal ones.
#pragma once

#include <cstdint>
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
    // After the turn's records, when none waits: a line when frames have
    // come since the last.
    void RecordsRun(const CMatch& match);
    // A new match: the next line at the first interval of its clock.
    void Restart() {
        m_next = kInterval;
        m_frames = 0;
    }
    // The lines for the match as it stands.
    static std::string Line(const CMatch& match);
    static std::string FramesLine(const CMatch& match);

private:
    void Append(const std::string& line);
    void Unwritable();

    std::string m_path;
    bool m_told = false;
    float m_next = kInterval;
    uint32_t m_frames = 0;
};
