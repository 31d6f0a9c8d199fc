// What the screens from the login to the market have in common: the head of
// their load (the application's host, the music, the fade over the whole back
// buffer), the resources they hold until they go, their way out (a fade to
// black) and their frame (the clear, a scene of their own, the windows and the
// fade). Each screen keeps only its phases, its windows and its messages.
// Each is made with the match it runs beside: the session, world and
// commands it reads and sets are that match's.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/Screen.h"

class CClientSession;
class CMatch;
class CNetClient;
class CResource;
class CUiWindow;
class CWorldObjectManager;
class IScreenHost;

class CLobbySideScreen : public CScreen {
public:
    ~CLobbySideScreen() override;
    // The clear in the screen's colour, its scene, the UI windows and the fade;
    // a frame that would show what the last one showed is not drawn.
    void Render() override;

protected:
    // name: how the screen is called in an error text ("The lobby screen").
    CLobbySideScreen(IScreenHost& host, CMatch& match, const char* name, uint32_t clearColor)
        : CScreen(host), m_match(match), m_name(name), m_clearColor(clearColor) {}

    CMatch& Match() const { return m_match; }
    CClientSession& Session() const;
    CWorldObjectManager& World() const;
    // The session's network client, or null.
    CNetClient* Net() const;

    // A resource the screen keeps until it goes (released last first); null
    // passes through, the caller reports the failure.
    CResource* Hold(CResource* resource);
    // The layout that fills the window, and a texture, held so.
    CResource* HoldLayout(const char* file, CUiWindow* window);
    CResource* HoldTexture(const char* file);
    // The screen's music; a piece that does not load is noted in the error
    // report and the screen goes on silently.
    static void PlayMusic(IScreenHost& host, const char* name);
    // The fade over the whole back buffer; with fromBlack it starts fading in.
    void SetUpFade(IScreenHost& host, bool fromBlack);
    // The way out: the wait cursor, the screen and the music fading out, and
    // the phase that waits for the fade.
    void FadeOutTo(int phase);

    // The 3D the windows show (a hero's model), drawn under them, and a
    // number standing for what it draws (its picture step).
    virtual void RenderScene() {}
    virtual uint64_t SceneDigest() const { return 0; }

private:
    CMatch& m_match;
    const char* m_name;
    uint32_t m_clearColor;
    std::vector<CResource*> m_held;
};
