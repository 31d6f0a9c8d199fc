// The music of a match: the race music of the local player's hero, and the
// guardians' theme, which takes over when the guardians come. Without sound
// the match goes on in silence.
#pragma once

#include <cstdint>

class CWorldObject;
class CZEMSound;
class IScreenHost;

class CPlayMusic {
public:
    explicit CPlayMusic(IScreenHost& host) : m_host(host) {}
    ~CPlayMusic();
    CPlayMusic(const CPlayMusic&) = delete;
    CPlayMusic& operator=(const CPlayMusic&) = delete;

    // The race music of a hero's flag word ("" when none).
    static const char* RaceMusic(uint32_t heroFlags);
    // The guardians' theme is loaded before the guardians come, to start at once.
    void LoadGuardianTheme();
    void PlayRaceMusic(const CWorldObject& hero);
    // The race music ends and the guardians' theme plays on in a loop.
    void StartGuardianTheme();
    // Both fade as the match is left: the next screen starts its own music.
    void FadeOut();
    void Stop();

    // The guardians' theme; null before it is loaded, or without sound.
    CZEMSound* GuardianTheme() const { return m_guardianTheme; }

private:
    void StopRaceMusic();

    IScreenHost& m_host;
    CZEMSound* m_guardianTheme = nullptr;
    bool m_raceMusicPlaying = false;
};
