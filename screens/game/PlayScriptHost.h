// What a mission script asks of the screen that plays it: the own hero
// selected, the picture faded, the match paused, the main panel's controls
// and items, the shop's stock, the mouse, the camera and the message box.
// The play screen makes one once its panels are loaded and hands it to the
// match's scripts, which reach nothing of the screen but this.
#pragma once

#include <cstdint>

#include "world/ScriptHost.h"

class CCamera;
class CItemShopWindow;
class CMatch;
class CPlayInput;
class CPlayMainPanel;
class CScreenFade;
class CScriptManager;
class CSelectionSet;
class IScreenHost;

class CPlayScriptHost final : public IScriptHost {
public:
    struct Parts {
        CMatch& match;
        const CScriptManager& scripts;
        IScreenHost& screenHost;
        CSelectionSet& selection;
        CScreenFade& fade;
        CPlayMainPanel& mainPanel;
        CItemShopWindow& shop;
        // Holds the hot-key and camera locks the script sets.
        CPlayInput& input;
        // Null when the screen has none.
        CCamera* camera = nullptr;
    };

    explicit CPlayScriptHost(const Parts& parts) : m_parts(parts) {}

    void SelectOwnHero() override;
    void StartScreenFade(bool fadeIn) override;
    // A scripted move locks the camera until the unit arrives; CONTROL_LOCK
    // silences the hot keys until CONTROL_UNLOCK.
    void SetScriptedMove(bool moving) override;
    void SetInputLocked(bool locked) override;
    void SetPaused(bool paused) override;
    void SetControlsEnabled(bool enabled) override;
    bool HasStorageItem(uint32_t recordId) override;
    bool HasInventoryItem(uint32_t recordId) override;
    int32_t CountItems(uint32_t recordId) override;
    void RestockShopItem(uint32_t itemId) override;
    bool MouseClicked(int32_t button) override;
    CCamera* Camera() override { return m_parts.camera; }
    IMessageBoxHost* MessageBox() override;

private:
    Parts m_parts;
};
