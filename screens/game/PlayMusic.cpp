/*
 * Plays a match's music in two ways: the hero's race music goes through the screen host's
 * background music, and the guardians' theme is a streamed sound that is loaded once and released
 * in the destructor. A failed load or start is written to the error report and leaves that music
 * silent. m_raceMusicPlaying records whether the host accepted the race music, so stopping and
 * fading touch the host's music only when this class started it.
 */
#include "screens/game/PlayMusic.h"

#include "engine/core/ErrorReport.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/ZEMSound.h"
#include "ui/ScreenHost.h"
#include "world/WorldObject.h"

namespace {
constexpr const char* kGuardianTheme = "TUTELARIES.OGG";
}  // namespace

CPlayMusic::~CPlayMusic() {
    if (m_guardianTheme) g_pResourceManager->ReleaseResource(m_guardianTheme);
}

// The checks run in a fixed order: an unlisted hero gets no music even with a race flag, and with
// several race flags the first match wins, so a hero flagged both mage and hunter gets "MAGE.OGG".
const char* CPlayMusic::RaceMusic(uint32_t heroFlags) {
    if (heroFlags & UF_UNLISTED) return "";
    if (heroFlags & UF_VAMPIRE) return "VAMPIRE.OGG";
    if (heroFlags & UF_MAGE) return "MAGE.OGG";
    if (heroFlags & UF_HUNTER) return "HUNTER.OGG";
    if (heroFlags & UF_WEREWOLF) return "WAREWOLF.OGG";
    return "";
}

void CPlayMusic::LoadGuardianTheme() {
    // The theme is loaded at most once; later calls keep the first sound.
    if (m_guardianTheme) return;
    m_guardianTheme =
        static_cast<CZEMSound*>(g_pResourceManager->GetResource(kGuardianTheme, RES_STREAM_SOUND, nullptr, 1));
    if (!m_guardianTheme) ErrorReport().SetError(0, "Sound load fail %s\n", kGuardianTheme);
}

void CPlayMusic::PlayRaceMusic(const CWorldObject& hero) {
    const char* name = RaceMusic(hero.unitFlags);
    if (!*name) return;
    // The flag is set only if the host reports success, so StopRaceMusic and FadeOut leave alone
    // music the host plays for other reasons.
    m_raceMusicPlaying = m_host.PlayBgmByName(name) != 0;
    if (!m_raceMusicPlaying) ErrorReport().SetError(0, "Sound load fail %s\n", name);
}

void CPlayMusic::StartGuardianTheme() {
    StopRaceMusic();
    if (m_guardianTheme) m_guardianTheme->Play(true);
}

void CPlayMusic::FadeOut() {
    if (m_raceMusicPlaying)
        if (CZEMSound* music = m_host.Bgm()) music->FadeOut(100);
    if (m_guardianTheme) m_guardianTheme->FadeOut(100);
}

void CPlayMusic::Stop() {
    StopRaceMusic();
    if (m_guardianTheme) m_guardianTheme->Stop();
}

void CPlayMusic::StopRaceMusic() {
    // The flag is cleared even when nothing was playing, so a second stop does nothing.
    if (m_raceMusicPlaying) m_host.StopBgm();
    m_raceMusicPlaying = false;
}
