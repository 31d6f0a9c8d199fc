// The top strip: binding, the slide, the guardians, the day and night, the
// clock and the count-down.
#include "screens/game/TopBarPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "match/Match.h"
#include "ui/UiButton.h"
#include "ui/UiGauge.h"
#include "ui/UiImage.h"
#include "ui/UiStatic.h"
#include "world/CombatObject.h"
#include "world/GameDataRecord.h"
#include "world/MapScenario.h"
#include "world/Unit.h"
#include "world/UnitData.h"
#include "world/WorldObjectManager.h"

namespace {
// Writes the format with one number into a 48-character buffer, so a longer name is cut short by
// snprintf; for example ("ID_STATIC_BURBLE%d", 3) gives "ID_STATIC_BURBLE3".
std::string Numbered(const char* format, int n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}
}  // namespace

// Binds each control by its layout name and returns 0 at the first one that is missing, leaving
// the rest unbound, or 1 once all are bound. The numbered names count from 1, while the arrays
// count from 0.
int CTopBarPanel::OnLayoutLoaded() {
    auto label = [this](const std::string& name) {
        return static_cast<CUiStatic*>(Bind(name.c_str(), UI_TYPE_STATIC));
    };
    for (int i = 0; i < kBubbles; ++i) {
        bubbles[static_cast<size_t>(i)] = label(Numbered("ID_STATIC_BURBLE%d", i + 1));
        if (!bubbles[static_cast<size_t>(i)]) return 0;
        // The bubbles start transparent, and UpdateDayNight lights them by phase. m_phase starts
        // at -1, so the first daytime update always writes them.
        bubbles[static_cast<size_t>(i)]->SetAlpha(0.0f, false);
    }
    for (int i = 0; i < kDigits; ++i)
        if (!(digits[static_cast<size_t>(i)] = label(Numbered("ID_STATIC_TIME_%d", i + 1)))) return 0;
    for (int i = 0; i < 3; ++i)
        if (!(warnings[static_cast<size_t>(i)] = label(Numbered("ID_STATIC_WARNING%d", i + 1)))) return 0;
    for (int i = 0; i < kMenuButtons; ++i)
        if (!(menuButtons[static_cast<size_t>(i)] =
                  Bind(Numbered("ID_BUTTON_UP_PLAYUI_MENU%d", i + 1).c_str(), UI_TYPE_BUTTON)))
            return 0;
    clock = label("ID_STATIC_CLOCK");
    timerDeco = label("ID_STATIC_TIMER_DECO");
    day = label("ID_STATIC_DAY");
    nightLabel = label("ID_STATIC_NIGHT");
    strip = label("ID_STATIC_UP_PLAYUI");
    if (!clock || !timerDeco || !day || !nightLabel || !strip) return 0;
    // These are parallel name tables indexed by team, like guardians: 0 is the Light and 1 is the
    // Darkness.
    const char* const shells[2] = {"ID_STATIC_GODGAUGESHELL1", "ID_STATIC_GODGAUGESHELL2"};
    const char* const levels[2] = {"ID_STATIC_LIGHT_GUARDIAN_LV", "ID_STATIC_DARKNESS_GUARDIAN_LV"};
    const char* const faces[2] = {"ID_BUTTON_LIGHT_GODFACE", "ID_BUTTON_DARK_GODFACE"};
    const char* const gauges[2] = {"ID_PROGRESS_HP_LIGHT", "ID_PROGRESS_HP_DARKNESS"};
    const char* const names[2] = {"ID_STATIC_NAME_1", "ID_STATIC_NAME_2"};
    for (size_t t = 0; t < guardians.size(); ++t) {
        Guardian& g = guardians[t];
        g.shell = label(shells[t]);
        g.level = label(levels[t]);
        g.face = Bind(faces[t], UI_TYPE_BUTTON);
        g.hp = static_cast<CUiGauge*>(Bind(gauges[t], UI_TYPE_GAUGE));
        g.name = label(names[t]);
        if (!g.shell || !g.level || !g.face || !g.hp || !g.name) return 0;
        // The gauge stays empty until UpdateGuardians fills it, which happens only after the shell
        // has faded in fully.
        g.hp->SetPercent(0.0f);
        // A guardian fades in when its time comes; until then its side is empty.
        for (CUiObject* o : {static_cast<CUiObject*>(g.shell), static_cast<CUiObject*>(g.level), g.face,
                             static_cast<CUiObject*>(g.hp), static_cast<CUiObject*>(g.name)}) {
            o->SetAlpha(0.0f, false);
            o->AddFlags(UI_HIDDEN);
        }
    }
    // The count-down shows once the warning before the guardians has gone.
    for (CUiStatic* d : digits) d->AddFlags(UI_HIDDEN);
    timerDeco->AddFlags(UI_HIDDEN);
    return 1;
}

// The order of work each frame is day and night, slide, warning fade-out, guardian fade-in,
// guardian data, clock, and then the base window's input.
CUiObject* CTopBarPanel::ProcessInput(float dt, CZEMDXInput& input) {
    UpdateDayNight(dt);
    if (m_sliding) Slide(dt);
    if (warningSwitch) Animate(dt, 1);
    if (guardianFadeIn) Animate(dt, 0);
    UpdateGuardians();
    UpdateClock();
    return CUiWindow::ProcessInput(dt, input);
}

// A hidden strip or a hidden panel counts as 0. Otherwise the result is the strip's absolute top
// plus its height, held at 0 or more.
float CTopBarPanel::Bottom() const {
    if (!strip || strip->HasFlags(UI_HIDDEN) || HasFlags(UI_HIDDEN)) return 0.0f;
    return std::max(0.0f, strip->GetAbsolutePos().y + strip->Size().y);
}

// Resets the counters so each slide covers the full kSlideDistance. Showing unhides the children
// before they move so they are seen sliding in, while hiding them waits for the last step in
// Slide.
void CTopBarPanel::StartSlide(bool hide) {
    m_sliding = true;
    m_hiding = hide;
    m_slideTimer = 0;
    m_moved = 0;
    if (!hide)
        for (CUiObject* child : Children()) child->ClearFlags(UI_HIDDEN);
}

// Time builds up until it reaches kSlideTick. It is then turned into whole pixels at 100 per
// second, and the fraction is dropped when the timer resets; for example, 0.025 s moves 2 pixels.
void CTopBarPanel::Slide(float dt) {
    m_slideTimer += dt;
    if (m_slideTimer < kSlideTick) return;
    float step = std::trunc(m_slideTimer * 100.0f);
    m_slideTimer = 0;
    m_moved += step;
    // If m_moved goes past the distance, the step is cut back; for example, 35 moved plus a step
    // of 2 gives 37, so the step becomes 1 and m_moved becomes exactly 36.
    if (m_moved >= kSlideDistance) {
        // The last step lands the strip exactly.
        step -= m_moved - kSlideDistance;
        m_moved = kSlideDistance;
        m_sliding = false;
    }
    // Hiding moves the children up (negative y), and showing moves them back down by the same
    // amount.
    const float dy = m_hiding ? -step : step;
    for (CUiObject* child : Children()) child->SetPosition(child->Position().x, child->Position().y + dy);
    if (!m_sliding && m_hiding)
        for (CUiObject* child : Children()) child->AddFlags(UI_HIDDEN);
}

// Alpha changes by 0.15 per second, so a full fade takes about 6.7 s. Only the nonzero case and 0
// are told apart, so any value other than 0 runs the warning branch.
void CTopBarPanel::Animate(float dt, int which) {
    const float step = dt * 0.15f;
    if (which == 0) {
        CMapScenario& scenario = m_match.Scenario();
        for (size_t t = 0; t < guardians.size(); ++t) {
            Guardian& g = guardians[t];
            // A team whose lord id is -1 has no guardian yet, and its controls stay hidden and
            // transparent.
            if (scenario.Lords().entries[t].lordObjectId == -1) continue;
            // The shell's alpha holds the fade state for all five controls of the team.
            const float was = g.shell->Colour().a;
            float a = was + step;
            if (was == 0.0f)
                for (CUiObject* o : {static_cast<CUiObject*>(g.shell), static_cast<CUiObject*>(g.level), g.face,
                                     static_cast<CUiObject*>(g.hp), static_cast<CUiObject*>(g.name)})
                    o->ClearFlags(UI_HIDDEN);
            // The fade-in flag is cleared once a guardian reaches full alpha.
            if (a >= 1.0f) {
                a = 1.0f;
                guardianFadeIn = false;
            }
            for (CUiObject* o : {static_cast<CUiObject*>(g.shell), static_cast<CUiObject*>(g.level), g.face,
                                 static_cast<CUiObject*>(g.hp)})
                o->SetAlpha(a, false);
            // The name label fades only its text, through SetTextAlpha, instead of the control
            // alpha.
            g.name->SetTextAlpha(a);
        }
        return;
    }
    // The warning stays fully shown until more than 5 s have built up in m_warningTimer. Then
    // warningIndex, held within 0..2, picks which of the three labels fades.
    m_warningTimer += dt;
    if (m_warningTimer <= 5.0f) return;
    const int shown = std::clamp(warningIndex, 0, 2);
    CUiStatic* warning = warnings[static_cast<size_t>(shown)];
    const float a = warning->Colour().a - step;
    warning->SetAlpha(std::max(a, 0.0f), false);
    // Once alpha reaches 0, the fade ends and the count-down digits and their decoration appear in
    // its place.
    if (a > 0.0f) return;
    warningSwitch = false;
    warningDone = true;
    warning->AddFlags(UI_HIDDEN);
    m_countdown = true;
    for (CUiStatic* d : digits) d->ClearFlags(UI_HIDDEN);
    timerDeco->ClearFlags(UI_HIDDEN);
}

// Nothing happens until the scenario has a positive lordTime; the negated test also rejects NaN.
// Each lord that exists is named once, and it gets its gauge, colour and level only after its
// shell is fully opaque.
void CTopBarPanel::UpdateGuardians() {
    CMapScenario& scenario = m_match.Scenario();
    CWorldObjectManager& world = m_match.World();
    if (!(scenario.Lords().lordTime > 0.0f)) return;
    for (size_t t = 0; t < guardians.size(); ++t) {
        Guardian& g = guardians[t];
        const int32_t index = scenario.Lords().entries[t].lordObjectId;
        CWorldObject* lord = index == -1 ? nullptr : world.GetObjectById(index);
        if (!lord) continue;
        if (!g.named) {
            g.named = true;
            // The record's name is used when there is a record, and recordName otherwise.
            g.name->SetText(lord->record ? lord->record->name : lord->recordName);
            ShowGuardianFace(g, lord);
        }
        if (g.shell->Colour().a < 1.0f) continue;
        const float maximum = lord->GetStat(STAT_MAX_HP);
        g.godGauge = maximum;
        // A guardian without a maximum leaves its gauge empty.
        g.hp->SetPercent(maximum > 0.0f ? std::clamp(lord->hitPoints / maximum, 0.0f, 1.0f) * 100.0f : 0.0f);
        // The gauge turns from green to red with the guardian's health, as its bar in the world does.
        const platform::Vec4& c = lord->healthBarColor;
        g.hp->SetColor(UiColor(c.x, c.y, c.z, 1.0f));
        // Only combat objects have a level, so other lords leave the level label as it was.
        if (lord->IsCombatObject()) g.level->SetNumber(static_cast<CCombatObject*>(lord)->level);
    }
}

// Returns with the button unchanged if the unit has no icon texture or its size is zero. The UVs
// take the top-left corner of the texture that matches the button size, capped at the whole
// texture; for example, a 64x64 button on a 128x128 image gives u = v = 0.5.
void CTopBarPanel::ShowGuardianFace(Guardian& g, CWorldObject* lord) {
    const CUnitData* data = lord->IsUnit() ? static_cast<CUnit*>(lord)->UnitRecord() : nullptr;
    CResource* picture = data ? data->iconResource : nullptr;
    const UiImageInfo image = UiImageOf(picture);
    if (!image.texture || image.width == 0 || image.height == 0) return;
    auto* face = static_cast<CUiButton*>(g.face);
    const float u = std::min(1.0f, face->Size().x / static_cast<float>(image.width));
    const float v = std::min(1.0f, face->Size().y / static_cast<float>(image.height));
    const float uv[8] = {0, 0, u, 0, 0, v, u, v};
    for (int state = 0; state < 3; ++state) {
        // Each of the three button states gets the picture and one added reference of its own.
        picture->AddRef();
        face->SetImage(state, picture, false);
        face->SetStateUv(state, uv);
    }
}

void CTopBarPanel::UpdateDayNight(float dt) {
    // The sun and the moon share one place: the one of the hour shows,
    // unless the whole strip has slid away.
    if (!(m_hiding && !m_sliding && m_moved >= kSlideDistance)) {
        if (night) {
            day->AddFlags(UI_HIDDEN);
            nightLabel->ClearFlags(UI_HIDDEN);
        } else {
            nightLabel->AddFlags(UI_HIDDEN);
            day->ClearFlags(UI_HIDDEN);
        }
    }
    if (night) {
        // At night the bubbles fade toward 0 at kNightFade per second, and the phase is not
        // updated.
        for (CUiStatic* b : bubbles) b->SetAlpha(std::max(0.0f, b->Colour().a - dt * kNightFade), false);
        return;
    }
    // The phase is the whole minutes of dayClock modulo 6. For example, 185 s gives phase 3, which
    // lights bubbles 1 and 2 because bubble k needs a phase of at least k + 1.
    const int phase = static_cast<int>(std::max(0.0f, dayClock) / kStepSeconds) % kDaySteps;
    // Alphas are written again only when the phase changes.
    if (phase == m_phase) return;
    m_phase = phase;
    for (int k = 1; k <= kBubbles; ++k) bubbles[static_cast<size_t>(k - 1)]->SetAlpha(phase >= k + 1 ? 1.0f : 0.0f, false);
}

void CTopBarPanel::UpdateClock() {
    const CWorldObjectManager& world = m_match.World();
    if (!clock) return;
    // The clock uses whole seconds, with a negative clock counted as 0.
    const int32_t total = static_cast<int32_t>(std::max(0.0f, world.gameClock));
    const int32_t h = total / 3600, m = total / 60 % 60, s = total % 60;
    // The format is picked by the largest unit that is not zero: 3725 s shows 1 h 2 min 5 s, 125 s
    // shows 2 min 5 s, and 59 s shows seconds only.
    if (h > 0)
        clock->SetText(FormatText(GetMessageText(MSG_TIME_HOUR_MIN_SEC), h, m, s));
    else if (m > 0)
        clock->SetText(FormatText(GetMessageText(MSG_TIME_MIN_SEC), m, s));
    else
        clock->SetText(FormatText(GetMessageText(MSG_TIME_SEC), s));
}

// The value is held to 0..99999 and its fraction is dropped, then the cells are filled from the
// last one backward. For example, 1234.7 gives {0,1,2,3,4}, and 150000 gives 99999.
std::array<int, CTopBarPanel::kDigits> CTopBarPanel::CountdownDigits(float remaining) {
    int32_t left = static_cast<int32_t>(std::clamp(remaining, 0.0f, static_cast<float>(kMaxCountdown)));
    std::array<int, kDigits> out{};
    for (int i = kDigits - 1; i >= 0; --i) {
        out[static_cast<size_t>(i)] = left % 10;
        left /= 10;
    }
    return out;
}

void CTopBarPanel::DrawCountdown() {
    CMapScenario& scenario = m_match.Scenario();
    const CWorldObjectManager& world = m_match.World();
    const float remaining = scenario.Lords().lordTime - world.gameClock;
    // Once the guardians' time is reached, the digits are hidden again. m_countdown stays set, so
    // this repeats on every render.
    if (remaining <= 0.0f) {
        for (CUiStatic* d : digits) d->AddFlags(UI_HIDDEN);
        timerDeco->AddFlags(UI_HIDDEN);
        return;
    }
    const std::array<int, kDigits> cells = CountdownDigits(remaining);
    for (size_t i = 0; i < digits.size(); ++i) {
        // Each digit shows a tenth of the texture's width at full height; for example, 7 spans u
        // 0.7 to 0.8. The 8 values are copied straight into the control's UV array.
        const float u = static_cast<float>(cells[i]) * 0.1f;
        const float uv[8] = {u, 0, u + 0.1f, 0, u, 1, u + 0.1f, 1};
        std::copy(uv, uv + 8, digits[i]->Uv());
    }
}

void CTopBarPanel::Render() {
    // A visible shell shows its guardian's maximum hit points as an integer, once UpdateGuardians
    // has set godGauge to 0 or more.
    for (Guardian& g : guardians)
        if (!g.shell->HasFlags(UI_HIDDEN) && g.godGauge >= 0.0f) g.shell->SetNumber(static_cast<int32_t>(g.godGauge));
    // The digit UVs are written before the base render so that they take effect in this frame.
    if (m_countdown) DrawCountdown();
    CUiWindow::Render();
}

void CTopBarPanel::OnLButtonClick(CUiObject* control) {
    // Clicks are ignored when no host is set. Each menu button passes its array index.
    if (!owner || !control) return;
    // The buttons raise the play screen's requests in their own order.
    for (size_t i = 0; i < menuButtons.size(); ++i)
        if (menuButtons[i] == control) owner->PressMenuButton(static_cast<int>(i));
}
