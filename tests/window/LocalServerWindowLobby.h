// The client in the real window (under the test program's own Xvfb) on the
// local test server's lobby, with the real screens from the lobby to the
// match and back, and the sample game data loaded.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/ErrorReport.h"
#include "platform/GfxGlDevice.h"
#include "screens/lobby/LobbyScreen.h"
#include "tests/screens/lobby/LobbyFixture.h"
#include "tests/servers/LocalTestServer.h"
#include "tests/window/RealWindowFixture.h"
#include "tools/SampleGameData.h"
#include "world/GameDataRegistry.h"

class LocalServerWindowLobby : public LobbyFixture {
protected:
    LocalServerWindowLobby() {
        KeepVideoOpen();
        realWindow = true;
    }
    void SetUp() override {
        ASSERT_TRUE(server.Listening()) << server.Error();
        LobbyFixture::SetUp();
        UseOwnScreen(ScreenId::Lobby);
        ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    }
    CScreen* MakeFirstScreen(IScreenHost& host) override {
        Session().accountId = "player";
        Session().nickname = "Hero";
        Session().ownEntry.SetNickname("Hero");
        EXPECT_EQ(app->Net().Connect("127.0.0.1", server.ChannelPort()), 1);
        return NewLobbyScreen(host, app->Match());
    }
    platform::CGfxGlDevice::LiveObjects LiveGlObjects() {
        auto* gl = dynamic_cast<platform::CGfxGlDevice*>(GetDevice());
        EXPECT_NE(gl, nullptr) << "the client draws on the GL device";
        return gl ? gl->LiveGlObjects() : platform::CGfxGlDevice::LiveObjects{};
    }

    CLocalTestServer server{0, 0, 0, "127.0.0.1",
                            LocalRoomContent{{kSampleRoomMapKeys[0], kSampleRoomMapKeys[1]},
                                             {SampleFreeHeroIds(0), SampleFreeHeroIds(1)}}};
};

