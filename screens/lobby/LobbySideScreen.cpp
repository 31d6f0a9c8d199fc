// The shared head of the lobby-side screens.
#include "screens/lobby/LobbySideScreen.h"

#include "engine/core/ErrorReport.h"
#include "engine/core/TextFormat.h"
#include "engine/resource/ResourceManager.h"
#include "match/Match.h"
#include "net/ClientSession.h"
#include "screens/lobby/LobbySteps.h"
#include "ui/ScreenHost.h"
#include "ui/UiTypes.h"

// Walks m_held from the back, so the resource held last is released first, as the header promises;
// only non-null resources are ever in the list.
CLobbySideScreen::~CLobbySideScreen() {
    for (auto it = m_held.rbegin(); it != m_held.rend(); ++it) g_pResourceManager->ReleaseResource(*it);
}

CClientSession& CLobbySideScreen::Session() const { return m_match.Session(); }
CWorldObjectManager& CLobbySideScreen::World() const { return m_match.World(); }
// Reached through Session, so it is the match's session's client, null when that session has none.
CNetClient* CLobbySideScreen::Net() const { return Session().net; }

void CLobbySideScreen::Render() {
    // The shared frame step gets the screen's clear colour and fade, a lambda that calls the
    // virtual RenderScene, and SceneDigest; a derived screen changes its frame only through those
    // two overrides.
    lobby::RenderScreen(
        Host(), m_clearColor, m_fade, [this] { RenderScene(); }, SceneDigest());
}

CResource* CLobbySideScreen::Hold(CResource* resource) {
    // A null resource is not recorded, so the destructor never releases null; the caller still
    // gets the null back to report.
    if (resource) m_held.push_back(resource);
    return resource;
}

CResource* CLobbySideScreen::HoldLayout(const char* file, CUiWindow* window) {
    return Hold(g_pResourceManager->GetResource(file, RES_LAYOUT, window, 1));
}

CResource* CLobbySideScreen::HoldTexture(const char* file) {
    return Hold(g_pResourceManager->GetResource(file, RES_TEXTURE, nullptr, 1));
}

void CLobbySideScreen::PlayMusic(IScreenHost& host, const char* name) {
    // The error report keeps its current code; only its text is replaced with the file name that
    // failed.
    if (!host.PlayBgmByName(name)) ErrorReport().Set(ErrorReport().GetCode(), FormatText("Sound load fail %s\n", name));
}

void CLobbySideScreen::SetUpFade(IScreenHost& host, bool fromBlack) {
    // The fade covers the whole back buffer; without fromBlack it is only set up and does not
    // start.
    m_fade.SetUp(0.0f, 0.0f, static_cast<float>(host.BackBufferWidth()), static_cast<float>(host.BackBufferHeight()),
                 nullptr);
    if (fromBlack) m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 1.0f), 1, lobby::kFadeRate);
}

void CLobbySideScreen::FadeOutTo(int phase) {
    // The fade is started before the phase changes, so the phase that waits for it finds it
    // already running.
    lobby::BeginLeaving(Host(), m_fade, true);
    SetPhase(phase);
}
