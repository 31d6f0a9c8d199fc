// The unit label.
#include "screens/game/UnitTooltipWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "match/Match.h"
#include "net/ClientSession.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/CombatObject.h"
#include "world/GameDataRecord.h"
#include "world/WorldObjectManager.h"

std::string CUnitTooltipWindow::BuildLabel(const CClientSession& session, CWorldObject& object, int32_t localTeam,
                                           float* lift) {
    const char* colour = object.team == localTeam ? "</C=ffffff>" : "</C=ff8888>";
    // The record's name, as the main panel shows it for the same object.
    const std::string name = object.record ? object.record->name : std::string();
    *lift = kOtherLift;
    // Only units, heroes and their kin show a level.
    if ((object.stateFlags & STATE_NAME_ONLY) ||
        !(object.unitFlags & (UF_HERO | UF_STEEP_EXPERIENCE | UF_GOLD_BY_LEVEL | UF_STEEP_EXPERIENCE_2)) ||
        !object.IsCombatObject())
        return std::string(colour) + name;
    const int32_t level = static_cast<CCombatObject&>(object).level;
    if (object.owner >= 0 && object.owner < kPlayerSlots) {
        *lift = kPlayerLift;
        const char* nick = session.slots[static_cast<size_t>(object.owner)].GetNickname();
        return FormatText(GetMessageText(MSG_GAMEPLAY_ID_PLAYER), level, colour, name, colour, nick);
    }
    return FormatText(GetMessageText(MSG_GAMEPLAY_ID_OTHER), level, colour, name);
}

void CUnitTooltipWindow::LabelPosition(int32_t left, int32_t top, int32_t right, float lift, float* x, float* y) {
    const float width = static_cast<float>(right - left);
    *x = std::trunc(static_cast<float>(left) - (kCentreWidth - width) * 0.5f);
    *y = std::trunc(static_cast<float>(top) - lift - 7.0f);
}

void CUnitTooltipWindow::FitToText() {
    if (!m_text) return;
    const UiPoint text = m_label.empty() ? UiPoint{} : UiPoint{m_text->LabelSize().x, m_text->LabelSize().y + 5};
    LayOutFrame(text.x + kTextPadding, text.y);
    m_text->SetSize(text.x + kTextPadding, text.y);
}

void CUnitTooltipWindow::PlaceFrame() {
    if (!m_text) return;
    const UiPoint c = CornerSize();
    m_text->SetPosition(std::trunc(c.x), std::trunc(c.y));
    // A unit at the view's edge keeps its whole label on the screen, and one
    // near its top keeps it below the top bar.
    const float right = static_cast<float>(CUiManager::kScreenWidth) - Size().x;
    const float bottom = static_cast<float>(CUiManager::kScreenHeight) - Size().y;
    SetPosition(std::max(0.0f, std::min(m_labelX, right)), std::max(m_topEdge, std::min(m_labelY, bottom)));
}

bool CUnitTooltipWindow::UpdateLabel() {
    CWorldObjectManager& world = m_match.World();
    CWorldObject* object = world.GetObjectById(m_objectId);
    // An object that left the world under the pointer (a potion picked up,
    // a unit fallen) takes its label with it, though the pointer stays.
    if (!object || !object->alive || !m_text) return false;
    float lift = kOtherLift;
    m_label = BuildLabel(m_match.Session(), *object, world.localTeam, &lift);
    if (m_camera) {
        platform::Viewport viewport;
        viewport.width = m_camera->viewportWidth;
        viewport.height = m_camera->viewportHeight;
        // The box where the object stands in the world, as its bar takes it
        // (the bounds' own minimum and maximum are the model's, at the origin).
        int32_t points[4] = {};
        ProjectCornersToScreen(viewport, m_camera->view, m_camera->projection, object->bounds.innerBox, points);
        const int32_t left = std::min(points[0], points[2]), right = std::max(points[0], points[2]);
        const int32_t top = std::min(points[1], points[3]);
        LabelPosition(left, top, right, lift, &m_labelX, &m_labelY);
    }
    m_text->SetText(m_label);
    FitToText();
    PlaceFrame();
    return true;
}

void CUnitTooltipWindow::Render() {
    ClearFlags(UI_HIDDEN);
    if (!UpdateLabel() || HasFlags(UI_NOT_DRAWN)) return;
    CUiWindow::Render();
}
