// The client on test services with the screens before the lobby, three fake
// servers (login, game, channel) on system ports and a session of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "net/ClientSession.h"
#include "net/FramePackets.h"
#include "net/MessageIds.h"
#include "net/ProtocolTables.h"
#include "net/ServerAddress.h"
#include "screens/game/PlayResources.h"
#include "screens/lobby/HeroSelectScreen.h"
#include "screens/lobby/LoginScreen.h"
#include "tests/app/AppFixture.h"
#include "tests/servers/FakeGameServer.h"
#include "tests/servers/LoginPackets.h"
#include "tools/ProtocolTablesWriter.h"
#include "ui/ScreenManager.h"
#include "ui/UiListBox.h"
#include "tests/fixtures/TestTime.h"

class LobbyFixture : public AppFixture {
protected:
    static inline int s_lobbiesMade = 0;
    static CScreen* MakeLobbyStandIn(IScreenHost& host) {
        ++s_lobbiesMade;
        return new CScriptedScreen(host, "Lobby", nullptr, {});
    }

    void SetUp() override {
        AppFixture::SetUp();
        const SampleProtocolTables t = MakeSampleProtocolTables();
        ASSERT_EQ(tables.Set(t.permutation, t.experience), 1);
        s_lobbiesMade = 0;
        StandIn(ScreenId::Lobby, &MakeLobbyStandIn);
        SetLoginServerHostOverride("127.0.0.1");
        PointClientAt(login.Port(), game.Port(), channel.Port());
        MakeApp();
        app->SetFirstScreenMaker([this](IScreenHost& host) { return MakeFirstScreen(host); });
        ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
        ASSERT_EQ(g_pPlayResources->Load(), 1) << ErrorReport().Text();
    }
    void TearDown() override {
        app.reset();
        SetLoginServerHostOverride("");
        for (ServerKind kind : {ServerKind::Login, ServerKind::Game, ServerKind::Channel})
            SetServerPortOverride(kind, 0);
        AppFixture::TearDown();
    }

    // The ports the client connects to from its next connection on.
    static void PointClientAt(uint16_t loginPort, uint16_t gamePort, uint16_t channelPort) {
        SetServerPortOverride(ServerKind::Login, loginPort);
        SetServerPortOverride(ServerKind::Game, gamePort);
        SetServerPortOverride(ServerKind::Channel, channelPort);
    }

    // The screen the client starts on.
    virtual CScreen* MakeFirstScreen(IScreenHost& host) { return new CLoginScreen(host, app->Match()); }

    CClientSession& Session() { return app->Session(); }
    CScreen* Current() { return app->Screens().Current(); }
    template <typename T>
    T* CurrentAs() {
        return dynamic_cast<T*>(Current());
    }
    // Runs frames until the condition holds. It gives up only after both the
    // frames and a time bound have passed: the application's clock is
    // stepped, but the fake servers answer on their own threads in real time,
    // which a slow or busy machine stretches (the bound is scaled by
    // QOR_TEST_TIME_SCALE).
    bool RunUntil(const std::function<bool()>& done, int frames = 3000) {
        const auto end = test_time::Deadline(std::chrono::minutes(2));
        for (int i = 0;; ++i) {
            if (done()) return true;
            if (i >= frames && test_time::Clock::now() >= end) return false;
            app->RenderStep();
        }
    }
    // The hero select screen once it lets the player pick, or null.
    CHeroSelectScreen* UntilHeroPicking() {
        CHeroSelectScreen* hero = nullptr;
        RunUntil([&] {
            hero = CurrentAs<CHeroSelectScreen>();
            return hero && hero->Phase() == CHeroSelectScreen::PHASE_PICKING;
        });
        return hero && hero->Phase() == CHeroSelectScreen::PHASE_PICKING ? hero : nullptr;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app->RenderStep();
    }
    // A key pressed for one frame and released the next; the screens see
    // the release in the frame after.
    void Tap(uint8_t key) {
        input->SetKey(key, true);
        app->RenderStep();
        input->SetKey(key, false);
        app->RenderStep();
        app->RenderStep();
    }

    // A flood of chat lines "<prefix><n>" (n from 0) that waits whole in the
    // client's connection: runs frames until the list shows the last one.
    // Each frame may add at most one frame's share of packets, and the lines
    // behind the newest must be the ones before it, in order (the list keeps
    // only its newest lines). Returns the frames it took.
    int ShowFlood(const CUiListBox& list, const std::string& prefix, int lines) {
        auto newest = [&] {
            const int count = static_cast<int>(list.ItemCount());
            if (count == 0) return -1;
            const std::string& last = list.ItemAt(count - 1).text;
            if (last.rfind(prefix, 0) != 0) return -1;
            const int n = std::stoi(last.substr(prefix.size()));
            for (int k = 1; k < count && k <= n; ++k)
                if (list.ItemAt(count - 1 - k).text != prefix + std::to_string(n - k)) return -2;
            return n;
        };
        int frames = 0;
        int shown = -1;
        while (shown < lines - 1 && frames < 4 * lines) {
            app->RenderStep();
            ++frames;
            const int now = newest();
            EXPECT_NE(now, -2) << "lines out of order after frame " << frames;
            EXPECT_LE(now - shown, CFramePackets::kPerFrame) << "frame " << frames;
            if (now < 0 || now - shown > CFramePackets::kPerFrame) break;
            shown = now;
        }
        EXPECT_EQ(shown, lines - 1) << "not every line arrived";
        return frames;
    }

    // The server announces its shut-down in five minutes; success when the
    // screen tells it once in the given chat list, in red, and draws no
    // notice over itself.
    ::testing::AssertionResult TellsShutdownInChat(const CUiListBox& list) {
        const uint32_t before = list.ItemCount();
        std::vector<uint8_t> countdown(8, 0);
        countdown[4] = 300 & 0xff;
        countdown[5] = 300 >> 8;
        game.Send(PK_SHUTDOWN_COUNTDOWN, countdown);
        if (!RunUntil([&] { return list.ItemCount() > before; }))
            return ::testing::AssertionFailure() << "no line in the chat list";
        const std::string expected = "</C=ff0000>" + FormatText(GetMessageText(MSG_TIME_SHUTDOWN_SERVER_MIN), 5);
        if (list.ItemAt(before).text != expected)
            return ::testing::AssertionFailure() << "the line is \"" << list.ItemAt(before).text << "\"";
        if (app->ShutdownNoticeShown()) return ::testing::AssertionFailure() << "the notice is drawn as well";
        return ::testing::AssertionSuccess();
    }

    // The sample tables, as the client loads them from its folder's
    // PROTOCOL.DAT: what the tests open sealed records with.
    CProtocolTables tables;
    CFakeGameServer login;
    CFakeGameServer game;
    CFakeGameServer channel;
};
