/*
 * Keeps a unit's orders as a singly linked list of pooled records, taken from the world's order
 * pool and handed back through Release.
 */
#include "world/OrderRecord.h"

#include "world/ObjectPool.h"
#include "world/WorldObjectManager.h"

void COrderRecord::Release(COrderRecord* record) {
    if (!record) return;
    // The pool is read before the destructor runs, because the record's fields cannot be used
    // after it.
    CObjectPool* pool = record->pool;
    record->~COrderRecord();
    if (pool) pool->Free(record);
}

void COrderList::Add(OrderKind kind, OrderSubKind subKind, const platform::Vec3& point, int32_t targetId, int32_t extra,
                     bool atFront) {
    // Without a world, or when the world gives no record, the order is dropped without a report.
    COrderRecord* r = m_world ? m_world->NewOrderRecord() : nullptr;
    if (!r) return;
    r->kind = kind;
    r->subKind = subKind;
    r->point = point;
    r->targetId = targetId;
    r->extra = extra;
    if (!m_head) {
        m_head = m_tail = r;
    } else if (atFront) {
        r->next = m_head;
        m_head = r;
    } else {
        m_tail->next = r;
        m_tail = r;
    }
}

// The detached record's next link is cleared; the caller then holds the record.
COrderRecord* COrderList::PopFront() {
    COrderRecord* r = m_head;
    if (!r) return nullptr;
    m_head = r->next;
    if (!m_head) m_tail = nullptr;
    r->next = nullptr;
    return r;
}

void COrderList::Clear() {
    while (m_head) DropFront();
}

// Walks the whole list, so the cost grows with the number of orders.
int32_t COrderList::Count() const {
    int32_t n = 0;
    for (COrderRecord* r = m_head; r; r = r->next) ++n;
    return n;
}
