// What a death and a hit show: the floating numbers over units, the kill
// notices in the chat, the camera after the local player's last unit died.
// The bookkeeping itself is the match's (match/KillRules.cpp).
#include <algorithm>
#include <cmath>

#include "commands/CommandRecords.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/sound/SoundEffect.h"
#include "net/ClientSession.h"
#include "platform/CrtRandom.h"
#include "screens/game/CameraJump.h"
#include "screens/game/PlayMainPanel.h"
#include "ui/ScreenHost.h"
#include "ui/UiFont.h"
#include "ui/UiManager.h"
#include "screens/game/FloatingText.h"
#include "screens/game/PlayResources.h"
#include "match/Match.h"
#include "match/MatchRules.h"
#include "screens/game/MatchPresenter.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/SelectionSet.h"
#include "world/CombatObject.h"
#include "world/WorldObjectManager.h"

namespace {

// At most this many shown damage numbers stay in m_damageNumbers; ShowDamageNumber drops the
// oldest once the history reaches this size.
constexpr size_t kKeptDamageNumbers = 64;
// How a damage number floats: it bounces, holds, then rises and fades.
constexpr float kDamageHold = 0.8f;
// Passed to CDamageText::Setup along with kDamageHold: the distance the number rises and the time
// it takes to fade.
constexpr float kDamageRise = 40.0f;
constexpr float kDamageFade = 2.0f;

}  // namespace

// The match's rules do the bookkeeping and collect what happened as events; only the presenting of
// those events happens here.
void CMatchPresenter::ApplyKill(CWorldObject& victim, int32_t killerId) {
    MatchEvents events;
    match_rules::ApplyKill(Match(), victim, killerId, events);
    PresentEvents(events);
}

int32_t CMatchPresenter::GetTeamScoreLevel(int team) const { return Match().Tally().TeamScoreLevel(team); }

// shownBefore is read before the selection is pruned and the panel refreshed, so the comparison
// below tells whether the panel has moved off the unit it was showing.
void CMatchPresenter::AfterLocalUnitDeath() {
    CPlayScreen& screen = m_parts.screen;
    CPlayMainPanel* panel = screen.Hud().MainPanel();
    const int32_t shownBefore = panel ? panel->SelectedIndex() : -1;
    m_parts.selection.Prune();
    if (panel) panel->Refresh(-1);
    const bool nothingSelected = m_parts.selection.selected.empty();
    // A mode aimed by the unit that was shown ends with it; the order modes
    // keep going while other selected units can take the order.
    if (panel && panel->SelectedIndex() != shownBefore) {
        const int mode = screen.Input().InputMode();
        const bool orderMode =
            mode == CPlayInput::INPUT_ATTACK || mode == CPlayInput::INPUT_PATROL || mode == CPlayInput::INPUT_MOVE;
        if (orderMode && nothingSelected) screen.Input().SetInputMode(CPlayInput::INPUT_NORMAL);
        if (screen.Input().InputMode() == CPlayInput::INPUT_ITEM) {
            panel->ClearHeld();
            screen.Input().SetInputMode(CPlayInput::INPUT_NORMAL);
        }
        if (screen.Input().InputMode() == CPlayInput::INPUT_SKILL)
            screen.Input().SetInputMode(CPlayInput::INPUT_NORMAL);
    }
    // With any unit still selected the camera stays where it is; only an empty selection moves it
    // or shows the tip.
    if (!nothingSelected) return;
    CWorldObjectManager& world = Match().World();
    // The hero is looked up with the world's local slot used as an object id; a live hero draws
    // the camera, otherwise the revival tip is shown.
    CWorldObject* hero = world.GetObjectById(world.localSlot);
    if (hero && hero->alive)
        JumpCamera(screen.CameraControl(), Match(), hero->position);
    else
        ShowRevivalTip();
}

void CMatchPresenter::ShowRevivalTip() {
    CPlayScreen& screen = m_parts.screen;
    IScreenHost& host = screen.Host();
    const size_t tips = host.GameTipCount();
    // Returning here with no tips also keeps the modulo below from dividing by zero.
    if (tips == 0) return;
    m_revivalTip = host.GameTip(static_cast<size_t>(platform::CrtRand()) % tips);
    int32_t width = 0, height = 0;
    // A missing font leaves width 0, so the tip starts at half the screen width. Otherwise x =
    // (kScreenWidth - width) / 2; for a screen 800 wide and a tip 300 wide, x = 250. The tip sits
    // 13 pixels above the main panel's top edge.
    if (IUiFont* font = g_pUiManager->GetFont(kRevivalTipFont)) font->Measure(m_revivalTip, &width, &height);
    const float panelHeight = screen.Hud().MainPanel() ? screen.Hud().MainPanel()->Size().y : 0.0f;
    // Held until the hero is back.
    screen.Renderer().SetCentreNotice(m_revivalTip.c_str(),
                                      static_cast<int32_t>((kScreenWidth - static_cast<float>(width)) * 0.5f),
                                      static_cast<int32_t>(kScreenHeight - panelHeight - 13.0f), -1.0f);
}

// The centre notice is cleared only while it still shows this tip, so a later notice stays. The
// tip text is emptied either way, so a second call does nothing.
void CMatchPresenter::EndRevivalTip() {
    if (m_revivalTip.empty()) return;
    CPlayRenderer& renderer = m_parts.screen.Renderer();
    if (renderer.CentreNotice() == m_revivalTip) renderer.SetCentreNotice(nullptr, 0, 0, 0.0f);
    m_revivalTip.clear();
}

CMatchPresenter::DamageNumber CMatchPresenter::DamageNumberLook(int kind, float amount) {
    DamageNumber n;
    // A record's float may hold anything: it becomes an int only within range.
    const float bounded = std::isfinite(amount) ? std::clamp(amount, -2.0e9f, 2.0e9f) : 0.0f;
    const int32_t value = static_cast<int32_t>(bounded);
    n.text = FormatText("%d", value);
    switch (kind) {
        case -1:
            n.argb = 0xFFFFFF00u;
            n.scale = 0.5f;
            break;
        case 1:
            n.text = "miss";
            n.argb = 0xFFFF0000u;
            break;
        case 2:
            n.argb = 0xFFFF0000u;
            break;
        case 5:
            n.argb = 0xFFBB5500u;  // (0.7333, 0.3333, 0)
            break;
        case 7:
            // Kind 7 shows the magnitude, and the 64-bit negation cannot overflow even for the
            // lowest int32. An amount of -5 shows "5" in the second colour, since the colour goes
            // by value > 0.
            n.text = FormatText("%d", value < 0 ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
            n.argb = value > 0 ? 0xFF5555FFu : 0xFF88FF88u;
            break;
        default:
            n.argb = value < 0 ? 0xFFFF0000u : 0xFFFFFFFFu;
            break;
    }
    return n;
}

void CMatchPresenter::ShowDamageNumber(const CWorldObject& object, int kind, float amount) {
    DamageNumber n = DamageNumberLook(kind, amount);
    n.objectId = object.id;
    n.at = object.position;
    // The number starts above the object's position by twice the scaled half height; scale 1 and
    // half height 10 put it 20 units up.
    n.at.y += object.bounds.scale * 2.0f * object.bounds.halfHeight;
    if (auto* text = static_cast<CDamageText*>(m_parts.floatingTexts.CreateItem(FT_DAMAGE))) {
        // Only kind 1 sets the text "miss", since formatted numbers never equal it, so this picks
        // the miss font for misses and the attack font for everything else.
        const bool miss = n.text == "miss";
        text->Setup(n.at, n.text, n.argb, kDamageHold, kDamageRise, kDamageFade, 1, m_parts.screen.Camera(), 0,
                    PlayTexture(miss ? CPlayResources::TEX_MISS_FONT : CPlayResources::TEX_ATTACK_FONT), 1);
        // Glyphs are rescaled only when the scale differs from 1; kind -1 sets 0.5.
        if (n.scale != 1.0f) text->ScaleGlyphs(n.scale);
        m_parts.floatingTexts.Add(text);
    }
    // What was shown, for the match's own checks; a short history is enough.
    if (m_damageNumbers.size() >= kKeptDamageNumbers) m_damageNumbers.erase(m_damageNumbers.begin());
    m_damageNumbers.push_back(std::move(n));
}

void CMatchPresenter::AddPlayChatLine(const std::string& line) { m_parts.screen.Hud().ShowChatLine(line, 0); }

// Each notice is shown by the renderer and also kept in m_eventNotices with its colour.
void CMatchPresenter::ShowEventNotice(const std::string& text, uint32_t argb) {
    m_parts.screen.Renderer().ShowNotice(text.c_str(), argb);
    m_eventNotices.emplace_back(text, argb);
}
