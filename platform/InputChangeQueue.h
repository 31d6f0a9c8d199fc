// Presses and releases of keys or buttons as an input system queues them
// between reads, shared by the SDL system and the scripted one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/Input.h"

namespace platform {

// Presses and releases of keys or buttons in the order they came. A read
// takes them in order up to the first that would change a key already
// changed by this read: a key pressed and released between two frames reads
// as down in one frame and up in the next, and a later key never overtakes
// an earlier one (a quick Tab still moves the focus before the next letter).
// Nor does an Alt key's change share a read with a main Enter's change made
// before it: the frame that sees Enter go down or up sees Alt as it was at
// that moment (Alt+Enter released Alt first is no plain Enter).
// A button's change keeps the point where it was made: a program that reads
// late, after the pointer has moved on, still finds each click where it was.
//
// Each change carries its stamp (NextInputStamp), and a keyboard's queue
// tells where typed text must wait (TextCut, InputSystem::TextCut).
class ChangeQueue {
public:
    void Add(uint8_t index, bool down) { m_changes.push_back({index, down, false, {}, NextInputStamp()}); }
    void AddAt(uint8_t index, bool down, const CursorPoint& at) {
        m_changes.push_back({index, down, true, at, NextInputStamp()});
    }
    void Clear() {
        m_changes.clear();
        m_boundaryRead = kNoTextCut;
    }
    // The first stamp of a text boundary key's change the last read handed
    // out or that waits for a later read; kNoTextCut when there is none.
    uint64_t TextCut() const {
        uint64_t cut = m_boundaryRead;
        for (const Change& c : m_changes)
            if (IsTextBoundaryKey(c.index)) return std::min(cut, c.stamp);
        return cut;
    }
    // Whether changes wait for a later read (a read leaves only those that change a key).
    bool Empty() const { return m_changes.empty(); }
    // Applies the changes due for one read to bytes (bit 7 = down). True when
    // one of them was made at a known point: *at is the last such point.
    bool Apply(uint8_t* bytes, size_t count, CursorPoint* at = nullptr) {
        bool changed[kKeyCount] = {};
        bool enterChanged = false;
        bool placed = false;
        m_boundaryRead = kNoTextCut;
        auto put = [&](const Change& c) {
            Put(bytes, count, c);
            if (IsTextBoundaryKey(c.index)) m_boundaryRead = std::min(m_boundaryRead, c.stamp);
            if (!c.placed) return;
            placed = true;
            if (at) *at = c.at;
        };
        // A program that stops reading does not make the queue grow without end:
        // past the bound the oldest changes are applied at once.
        while (m_changes.size() > kBound) {
            put(m_changes.front());
            m_changes.pop_front();
        }
        while (!m_changes.empty()) {
            const Change c = m_changes.front();
            if (c.index >= count) {
                m_changes.pop_front();
                continue;
            }
            const bool down = (bytes[c.index] & 0x80) != 0;
            if (down != c.down) {
                if (changed[c.index]) break;
                if (enterChanged && IsAltKey(c.index)) break;
                changed[c.index] = true;
                if (c.index == DIK_RETURN) enterChanged = true;
                put(c);
            }
            m_changes.pop_front();
        }
        return placed;
    }

private:
    struct Change {
        uint8_t index;
        bool down;
        bool placed;  // made at a known point (a button's change)
        CursorPoint at;
        uint64_t stamp;
    };
    static constexpr size_t kBound = 1024;
    static bool IsAltKey(uint8_t key) { return key == DIK_LMENU || key == DIK_RMENU; }
    static void Put(uint8_t* bytes, size_t count, const Change& c) {
        if (c.index < count) bytes[c.index] = c.down ? 0x80 : 0;
    }
    std::deque<Change> m_changes;
    uint64_t m_boundaryRead = kNoTextCut;
};

}  // namespace platform
