// The server's shut-down count-down as the client's application runs it for
// its screens, beside the recording host the screen tests run on: the same
// calls get the same answers, frame by frame, so that a screen tested on the
// recording host behaves the same in the client.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "tests/app/AppFixture.h"
#include "tests/ui/RecordingScreenHost.h"

namespace {

struct ChatLines : IChatLines {
    void AddChatLine(const std::string& text, unsigned rgb) override { lines.push_back({text, rgb}); }
    std::vector<std::pair<std::string, unsigned>> lines;
};

// What a host answered over a count-down: each tick's result and whether the
// on-screen notice stood after it, and the chat lines given.
struct Answers {
    std::vector<int> ticks;
    std::vector<bool> shown;
    std::vector<std::pair<std::string, unsigned>> lines;
    bool operator==(const Answers&) const = default;
};

struct CountdownCase {
    const char* name;
    float seconds;
    bool withChat;
    float dt;
    int frames;
    // Which tick the count-down ends on (-1: none), how many chat lines it gave
    // and in how many frames the notice stood.
    int endsAt;
    size_t lines;
    int framesShown;
};

Answers Drive(IScreenHost& host, const CountdownCase& c) {
    Answers a;
    ChatLines chat;
    host.StartShutdownCountdown(c.seconds);
    for (int i = 0; i < c.frames; ++i) {
        a.ticks.push_back(host.TickShutdownCountdown(c.withChat ? &chat : nullptr, c.dt));
        a.shown.push_back(host.ShutdownNoticeShown());
    }
    a.lines = chat.lines;
    return a;
}

class ShutdownCountdownHost : public AppFixture {};

TEST_F(ShutdownCountdownHost, TheClientAnswersAsTheRecordingHost) {
    const CountdownCase cases[] = {
        // Minutes go to a chat list once; the count-down then waits for the next call.
        {"90 s with a chat list", 90, true, 1, 5, -1, 1, 0},
        // Without one the notice in minutes stands for its 10 s step, then goes.
        {"90 s on screen", 90, false, 1, 12, -1, 0, 9},
        // Seconds: a chat line each second, and the end once.
        {"3 s with a chat list", 3, true, 0.5f, 8, 5, 2, 0},
        {"3 s on screen", 3, false, 0.5f, 8, 5, 0, 5},
    };
    std::vector<Answers> fromClient;
    MakeApp();
    app->SetFirstScreenMaker([](IScreenHost& host) { return new CScriptedScreen(host, "A", nullptr, {}); });
    ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
    for (const CountdownCase& c : cases) fromClient.push_back(Drive(*app, c));
    const std::string seconds = GetMessageText(MSG_TIME_SHUTDOWN_SERVER_SEC);
    const std::string minutes = GetMessageText(MSG_TIME_SHUTDOWN_SERVER_MIN);
    ASSERT_FALSE(seconds.empty());
    ASSERT_FALSE(minutes.empty());
    // The recording host keeps a user interface of its own: it runs once the
    // client is gone, on the client's texts.
    app.reset();
    CBound<CMessageTable> messages;
    messages.SetMsg(MSG_TIME_SHUTDOWN_SERVER_SEC, seconds);
    messages.SetMsg(MSG_TIME_SHUTDOWN_SERVER_MIN, minutes);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const CountdownCase& c = cases[i];
        SCOPED_TRACE(c.name);
        CRecordingScreenHost recording;
        const Answers& client = fromClient[i];
        const Answers fromRecording = Drive(recording, c);
        EXPECT_EQ(client.ticks, fromRecording.ticks);
        EXPECT_EQ(client.shown, fromRecording.shown);
        EXPECT_EQ(client.lines, fromRecording.lines);

        const auto end = std::find(client.ticks.begin(), client.ticks.end(), 0);
        EXPECT_EQ(end == client.ticks.end() ? -1 : static_cast<int>(end - client.ticks.begin()), c.endsAt);
        EXPECT_EQ(client.lines.size(), c.lines);
        for (const auto& line : client.lines) EXPECT_EQ(line.second, CShutdownCountdown::kChatRed);
        EXPECT_EQ(std::count(client.shown.begin(), client.shown.end(), true), c.framesShown);
    }
}

}  // namespace
