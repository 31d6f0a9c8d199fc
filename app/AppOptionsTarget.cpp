/*
 * Passes each option on to the application's sound, gamma ramp, shader set or match world, and
 * keeps the sight grade, glow switch and glow strength in its own fields too.
 */
#include "app/AppOptionsTarget.h"

#include "app/GameApp.h"
#include "engine/render/ShaderSet.h"
#include "world/WorldObjectManager.h"

void CAppOptionsTarget::SetSightGrade(int grade) {
    sightGrade = grade;
    m_app.Match().World().SetSightGrade(grade);
}

void CAppOptionsTarget::SetStreamVolume(float volume) { m_app.Sound().SetStreamVolume(volume); }
void CAppOptionsTarget::SetEffectVolume(float volume) { m_app.Sound().SetEffectVolume(volume); }
void CAppOptionsTarget::ApplyGammaRamp(float gamma) { m_app.ApplyGammaRamp(gamma); }

void CAppOptionsTarget::SetGlow(bool on) {
    glowOn = on;
    // Set before the targets are updated: UpdateGlowTargets reads this switch to make or release
    // them.
    m_app.Shaders().SetGlowOn(on);
    m_app.UpdateGlowTargets();
}

void CAppOptionsTarget::SetGlowColor(float value) {
    glowColor = value;
    m_app.Shaders().SetGlowColor(value);
}
