// A client fixture whose matches start on the space key once loaded, as a
// player starts one that waits for no other machine.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/ErrorReport.h"
#include "platform/Input.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayScreen.h"
#include "ui/UiMessageBox.h"

template <typename Client>
class MatchOnSpace : public Client {
protected:
    // The play screen once it plays, else null (with a test failure).
    CPlayScreen* PlayOnSpace() {
        CPlayScreen* play = nullptr;
        auto loaded = [&] {
            auto* loading = this->template CurrentAs<CLoadingScreen>();
            return loading && loading->Phase() == CLoadingScreen::PHASE_LOADED;
        };
        EXPECT_TRUE(this->RunUntil(loaded, 20000)) << ErrorReport().Text();
        this->input->SetKey(platform::DIK_SPACE, true);
        this->app->RenderStep();
        this->input->SetKey(platform::DIK_SPACE, false);
        EXPECT_TRUE(this->RunUntil(
            [&] {
                return (play = this->template CurrentAs<CPlayScreen>()) && play->Phase() == CPlayScreen::PHASE_PLAY;
            },
            2000))
            << ErrorReport().Text();
        return play;
    }
    // The window's close asks first; the box's OK confirms the leave.
    void ConfirmWindowClose() {
        this->PressCloseButton();
        this->app->RenderStep();
        auto* box = dynamic_cast<CUiMessageBox*>(&this->app->MessageBox());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->Visible());
        this->ClickControl(box->OkButton());
    }
};
