/*
 * Runs the shutdown count-down with a fixed message table and steps it in quarter seconds, once
 * with a chat sink that collects lines and once without one, where the text becomes an on-screen
 * notice instead. The chat sink asserts one colour for every line. The helper returns the tick on
 * which TickShutdownCountdown first returns 0, or -1 if that never happens.
 */
#include "engine/core/MessageTable.h"
#include "engine/core/ShutdownCountdown.h"

#include <gtest/gtest.h>

namespace {

struct ChatLog : IChatLines {
    std::vector<std::string> lines;
    void AddChatLine(const std::string& text, unsigned rgb) override {
        EXPECT_EQ(rgb, 0xFF0000u);
        lines.push_back(text);
    }
};

struct Texts {
    CBound<CMessageTable> table;
    Texts() {
        table.SetMsg(MSG_TIME_SHUTDOWN_SERVER_SEC, "%d seconds");
        table.SetMsg(MSG_TIME_SHUTDOWN_SERVER_MIN, "%d minutes");
    }
};

// Ticks of 0.25 s (exact in binary) until the count-down returns 0 or max ticks.
int RunUntilDisconnect(CShutdownCountdown& c, IChatLines* chat, int maxTicks) {
    for (int tick = 1; tick <= maxTicks; ++tick) {
        if (c.TickShutdownCountdown(chat, 0.25f) == 0) return tick;
    }
    return -1;
}

}  // namespace

TEST(ShutdownCountdown, SecondsWithAChatList) {
    Texts texts;
    ChatLog chat;
    CShutdownCountdown c;
    c.StartCountdown(30.0f);
    // 30 s at 0.25 s per tick ends on tick 120; each whole second from 29 down to 1 gives one chat
    // line, 29 in all.
    EXPECT_EQ(RunUntilDisconnect(c, &chat, 1000), 120);
    ASSERT_EQ(chat.lines.size(), 29u);  // one a second: 29 .. 1
    EXPECT_EQ(chat.lines.front(), "29 seconds");
    EXPECT_EQ(chat.lines.back(), "1 seconds");
    EXPECT_FALSE(c.NoticeShown());
    EXPECT_EQ(c.TickShutdownCountdown(&chat, 0.25f), 1);  // over: nothing more
}

TEST(ShutdownCountdown, MinutesWithAChatListGiveOneLineAndNoDisconnect) {
    Texts texts;
    ChatLog chat;
    CShutdownCountdown c;
    c.StartCountdown(300.0f);
    // A count-down of minutes gives its one line and no 0 within 2000 ticks, that is 500 s.
    EXPECT_EQ(RunUntilDisconnect(c, &chat, 2000), -1);
    EXPECT_EQ(chat.lines, (std::vector<std::string>{"5 minutes"}));
}

TEST(ShutdownCountdown, OnScreenNoticeWithoutAChatList) {
    Texts texts;
    CShutdownCountdown c;
    c.StartCountdown(30.0f);
    EXPECT_EQ(c.TickShutdownCountdown(nullptr, 0.25f), 1);
    std::string text;
    int x = 0, y = 0;
    ASSERT_TRUE(c.GetNotice(&text, &x, &y));
    EXPECT_EQ(text, "29 seconds");
    // Integer division: (54 * 16) / 5 = 864 / 5 = 172.
    EXPECT_EQ(x, ((64 - 10) * 16) / 5);
    EXPECT_EQ(y, 38);
    // One tick is already spent, so the 30 s end falls on the 119th tick of this run, after which
    // no notice remains.
    EXPECT_EQ(RunUntilDisconnect(c, nullptr, 1000), 119);
    EXPECT_FALSE(c.GetNotice(&text, &x, &y));

    // Minutes: shown for the ten-second step, then the count-down ends quietly.
    c.StartCountdown(300.0f);
    EXPECT_EQ(c.TickShutdownCountdown(nullptr, 0.25f), 1);
    ASSERT_TRUE(c.GetNotice(&text, nullptr, nullptr));
    EXPECT_EQ(text, "5 minutes");
    EXPECT_EQ(RunUntilDisconnect(c, nullptr, 2000), -1);
    EXPECT_FALSE(c.GetNotice(&text, nullptr, nullptr));
    // The quiet end still runs the remaining time down to 0.
    EXPECT_EQ(c.SecondsLeft(), 0.0f);
}
