// The warning that the guardians are coming: a gong three minutes before
// they come, the top bar's warning, and, once the warning has faded, the
// ground shaking where the player looks.
#pragma once

#include "platform/Math.h"

class CMatch;
class CTopBarPanel;

class CLordWarning {
public:
    static constexpr float kLead = 180.0f;
    static constexpr float kShakeStrength = 0.8f, kShakeRange = 200.0f, kShakeSeconds = 1.5f;
    enum : int { kWaiting = 0, kShown = 1, kFaded = 2, kDone = 3 };

    // The gong when the time comes, the shake at the view's centre once the warning has faded.
    void Update(CMatch& match, const platform::Vec3* viewCentre);
    // The top bar shows the warning, and says when it has faded.
    void UpdateTopBar(CTopBarPanel& topBar);
    int State() const { return m_state; }

private:
    int m_state = kWaiting;
};
