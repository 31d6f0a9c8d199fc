// The synced-state check's own failing case: a class with a member declared
// nowhere, one declared twice, a list naming a member that is gone, and a
// member read only by a template visit (where the object's type is open).
#pragma once

#include <cstdint>
#include <vector>

class CSample {
public:
    template <class Visitor>
    static void VisitSynced(const CSample& o, Visitor& v) {
        v.Pair("hp", o.hitPoints, "twice", o.twice);
    }
    template <class Self, class Visitor>
    static void VisitSyncedEntries(const Self& o, Visitor& v) {
        for (int32_t entry : o.entries) v.Field("entry", entry);
    }
    static constexpr const char* kOwnerLocal[] = {"requested"};
    static constexpr const char* kMachineLocal[] = {"timer", "twice", "gone"};

    float hitPoints = 0;
    std::vector<int32_t> entries;
    int32_t twice = 0;
    uint32_t requested = 0;
    float timer = 0;
    float forgotten = 0;
    static int32_t s_count;
};
