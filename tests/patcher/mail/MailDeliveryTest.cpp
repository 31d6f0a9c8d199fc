// Delivery through real servers on loopback: dnsmasq names the exchangers of
// crash.test, the first of which refuses; aiosmtpd takes the mail into a
// Maildir, where Python's email package reads it back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "patcher/mail/MimeMessage.h"
#include "patcher/mail/SmtpConnection.h"
#include "platform/Dns.h"
#include "tests/fixtures/ProgramOutput.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/servers/LocalDnsServer.h"
#include "tests/servers/LocalSmtpServer.h"
#include "tests/servers/RealServer.h"

namespace {

// Both real servers must be running, and the resolver points at dnsmasq for the whole test;
// TearDown removes the override.
class MailDelivery : public ::testing::Test {
protected:
    void SetUp() override {
        QOR_NEED_SERVER(m_dns.Started(), "dnsmasq", m_dns.Log());
        QOR_NEED_SERVER(m_smtp.Started(), "aiosmtpd", m_smtp.Log());
        platform::SetDnsServer("127.0.0.1", m_dns.Port());
    }
    void TearDown() override { platform::SetDnsServer("", 0); }

    CLocalDnsServer m_dns{CLocalDnsServer::CrashTestRecords()};
    CLocalSmtpServer m_smtp;
    TempFolder m_tmp;
};

}  // namespace

TEST_F(MailDelivery, MxHostsInPreferenceOrderAndUnknownDomains) {
    std::vector<std::string> hosts;
    EXPECT_EQ(LookupMxHosts("crash.test", &hosts), platform::DNS_OK);
    EXPECT_EQ(hosts, (std::vector<std::string>{"127.0.0.2", "127.0.0.1"}));
    {
        // dnsmasq answers these as .2 (10), .1 (30), .3 (5): not the order to try them in.
        CLocalDnsServer mixed({{"order.test", "127.0.0.3", 5}, {"order.test", "127.0.0.1", 30},
                               {"order.test", "127.0.0.2", 10}});
        QOR_NEED_SERVER(mixed.Started(), "dnsmasq", mixed.Log());
        platform::SetDnsServer("127.0.0.1", mixed.Port());
        hosts.clear();
        EXPECT_EQ(LookupMxHosts("order.test", &hosts), platform::DNS_OK);
        // Ordered by rising preference value: 5 (.3), 10 (.2), 30 (.1).
        EXPECT_EQ(hosts, (std::vector<std::string>{"127.0.0.3", "127.0.0.2", "127.0.0.1"}));
        // The fixture's resolver is restored while `mixed` still exists, so no lookup is left
        // pointing at a server that is about to stop.
        platform::SetDnsServer("127.0.0.1", m_dns.Port());
    }
    hosts.clear();
    // An unknown domain returns a non-OK status and adds no host.
    EXPECT_NE(LookupMxHosts("nowhere.test", &hosts), platform::DNS_OK);
    EXPECT_TRUE(hosts.empty());
    CSmtpConnection c;
    c.SetPort(m_smtp.Port());
    // With no exchanger there is nothing to connect to, so ConnectToMx fails and the connection
    // stays closed.
    EXPECT_FALSE(c.ConnectToMx("nowhere.test", 10000));
    EXPECT_FALSE(c.IsOpen());
}

TEST_F(MailDelivery, TheSecondExchangerTakesTheMail) {
    std::string dump(10000, '\0');
    // 13 is odd, so i * 13 + 7 modulo 256 passes through every byte value, zero included, in each
    // run of 256 bytes.
    for (size_t i = 0; i < dump.size(); ++i) dump[i] = static_cast<char>(i * 13 + 7);
    const std::string dumpPath = m_tmp.Write("kim2026-12-10-13-33-35.dmp", dump);

    CMimeMultipartMessage m;
    m.SetFrom("QOR Crash <crash@qor.test>");
    // The comma inside the quoted display name must not split the address list: the envelope gets
    // exactly two recipients.
    m.SetTo("\"QOR, Team\" <team@crash.test>, second@crash.test");
    m.SetSubject("QOR crash report");
    // Lines that are a lone dot or start with a dot test dot-stuffing. After delivery they come
    // back unchanged, as "Total Memory : 1\n.\n.hidden\nend\n" followed by one more "\n".
    ASSERT_TRUE(m.AddTextPart("Total Memory : 1\r\n.\r\n.hidden\r\nend\r\n"));
    ASSERT_TRUE(m.AddAttachment(dumpPath, 0, {}, "application/octet-stream"));

    CSmtpConnection c;
    c.SetPort(m_smtp.Port());
    ASSERT_TRUE(c.ConnectToMx("crash.test", 10000)) << c.LastError();
    EXPECT_TRUE(c.SendMail(m)) << c.LastError();
    EXPECT_TRUE(c.Close());
    ASSERT_TRUE(m_smtp.WaitForMails(1)) << m_smtp.Log();

    const ReceivedMail got = ReadReceivedMail(m_smtp.Mails().front());
    ASSERT_EQ(got.error, "");
    EXPECT_EQ(got.mailFrom, "crash@qor.test");
    EXPECT_EQ(got.rcptTo, "team@crash.test, second@crash.test");
    EXPECT_EQ(got.text, "Total Memory : 1\n.\n.hidden\nend\n\n");
    EXPECT_EQ(got.attachmentType, "application/octet-stream");
    EXPECT_EQ(got.attachmentName, "kim2026-12-10-13-33-35.dmp");
    EXPECT_EQ(got.attachment, ReadFileText(dumpPath));
}
