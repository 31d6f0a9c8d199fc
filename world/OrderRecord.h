// An order that waits: in a combat object's current-order list (until what
// blocks it ends) or its queued-order list (to run after the present one).
// Records come from the pool of the match's world object manager (first in,
// first out), so that the many short-lived orders of a match never reach the
// heap once it has warmed up.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/RecordViews.h"
#include "platform/Math.h"

class CObjectPool;
class CWorldObjectManager;

struct COrderRecord {
    OrderKind kind = OrderKind::Idle;
    OrderSubKind subKind = OrderSubKind::Default;
    platform::Vec3 point;
    int32_t targetId = -1;
    int32_t extra = -1;
    COrderRecord* next = nullptr;
    // The pool the record came from, which takes it back.
    CObjectPool* pool = nullptr;

    // Records come from a world's pool (CWorldObjectManager::NewOrderRecord)
    // and go back through Release.
    static void Release(COrderRecord* record);
};

// A singly linked list of pooled order records, first to last.
class COrderList {
public:
    COrderList() = default;
    ~COrderList() { Clear(); }
    COrderList(const COrderList&) = delete;
    COrderList& operator=(const COrderList&) = delete;

    // The world whose pool the list takes its records from (its object's
    // manager, which gives it at the object's making).
    void SetWorld(CWorldObjectManager* world) { m_world = world; }
    // Nothing is added without a world (a list of an object made outside it).
    void Add(OrderKind kind, OrderSubKind subKind, const platform::Vec3& point, int32_t targetId, int32_t extra,
             bool atFront);
    // Unlinks the first record and hands it to the caller (null when empty).
    COrderRecord* PopFront();
    void DropFront() { COrderRecord::Release(PopFront()); }
    void Clear();
    bool Empty() const { return !m_head; }
    int32_t Count() const;
    COrderRecord* Front() const { return m_head; }

private:
    CWorldObjectManager* m_world = nullptr;
    COrderRecord* m_head = nullptr;
    COrderRecord* m_tail = nullptr;
};
