/*
 * Checks two URL helpers: InternetSession::EncodePath keeps letters, digits, '/', '~', '_', '-'
 * and '.' and writes spaces, '%', '#', '?', '&', '+', ':' and non-ASCII bytes as uppercase %XX,
 * and SplitHostPort splits "host:port" text.
 */
#include <gtest/gtest.h>

#include "platform/Internet.h"

TEST(InternetTest, PathsArePercentEncoded) {
    EXPECT_EQ(platform::InternetSession::EncodePath("patch/DATA/A.DRP"), "patch/DATA/A.DRP");
    EXPECT_EQ(platform::InternetSession::EncodePath("a b/%#?&+~_-.x"), "a%20b/%25%23%3F%26%2B~_-.x");
    EXPECT_EQ(platform::InternetSession::EncodePath("\xb0\xa1:"), "%B0%A1%3A");
}

TEST(InternetTest, HostAndPort) {
    struct Case {
        const char* text;
        const char* host;
        uint16_t port;
        bool ok;
    };
    // A rejected port still yields the host; only 1..65535 of plain digits is accepted, and text
    // with no colon, empty text included, succeeds with port 0.
    const Case cases[] = {{"127.0.0.1", "127.0.0.1", 0, true},  {"patch.test:8080", "patch.test", 8080, true},
                          {"h:65535", "h", 65535, true},        {"h:0", "h", 0, false},
                          {"h:65536", "h", 0, false},           {"127.0.0.1:471820", "127.0.0.1", 0, false},
                          {"h:80x", "h", 0, false},             {"h:", "h", 0, false},
                          {"h:99999999999999", "h", 0, false},  {"", "", 0, true}};
    for (const Case& c : cases) {
        std::string host;
        // Port starts at 1, so every case, failing ones too, proves the call writes the port.
        uint16_t port = 1;
        EXPECT_EQ(platform::SplitHostPort(c.text, &host, &port), c.ok) << c.text;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}
