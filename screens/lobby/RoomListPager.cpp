/*
 * Keeps a page number for each room-list kind and two cool-downs that throttle page moves and kind
 * switches. Move and SwitchKind return 1 only when they change something. Tick counts both
 * cool-downs down each frame.
 */
#include "screens/lobby/RoomListPager.h"

#include "ui/NextDue.h"

int CRoomListPager::Move(int step) {
    if (!PageButtonsEnabled()) return 0;
    // The waiting list uses m_pages[1] and every other kind m_pages[0], so each kind keeps its own
    // page.
    int& page = m_pages[m_kind == ROOM_LIST_WAITING ? 1 : 0];
    const int moved = page + step;
    // A move outside 0..kLastRoomPage is refused and leaves the page and the cool-down unchanged.
    if (moved < 0 || moved > kLastRoomPage) return 0;
    page = moved;
    m_pageCoolDown = kCoolDown;
    return 1;
}

int CRoomListPager::SwitchKind(uint16_t kind) {
    // Any kind other than waiting is treated as the full list.
    kind = kind == ROOM_LIST_WAITING ? ROOM_LIST_WAITING : ROOM_LIST_ALL;
    if (kind == m_kind || !KindBoxEnabled(kind)) return 0;
    m_kind = kind;
    m_kindCoolDown = kCoolDown;
    return 1;
}

void CRoomListPager::Tick(float dt) {
    if (m_pageCoolDown > 0.0f) m_pageCoolDown -= dt;
    if (m_kindCoolDown > 0.0f) m_kindCoolDown -= dt;
    // The buttons a cool-down holds disabled come back when it runs out.
    if (m_pageCoolDown > 0.0f) NoteDueIn(m_pageCoolDown);
    if (m_kindCoolDown > 0.0f) NoteDueIn(m_kindCoolDown);
}
