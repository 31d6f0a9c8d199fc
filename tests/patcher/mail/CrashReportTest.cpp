// The crash report's Send and Cancel with a dump from a child that really
// crashed, delivered through dnsmasq and aiosmtpd and read back with Python's
// email package; and the rule that decides which files may be deleted.
#include "patcher/mail/CrashReport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Crash.h"
#include "platform/Dns.h"
#include "platform/File.h"
#include "tests/fixtures/CrashedChild.h"
#include "tests/fixtures/ProgramOutput.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestTime.h"
#include "tests/servers/LocalDnsServer.h"
#include "tests/servers/LocalSmtpServer.h"
#include "tests/servers/ScriptedSmtpPeer.h"
#include "tests/servers/RealServer.h"

namespace {

// Each test gets a local dnsmasq with the crash.test records, an SMTP server, a temporary folder
// holding VAZE.INI, and settings aimed at that SMTP server's port; members are built in
// declaration order, so the DNS server already exists when SetUp checks it.
class CrashReport : public ::testing::Test {
protected:
    void SetUp() override {
        // The DNS server must be running before lookups are pointed at its loopback port;
        // otherwise the exchanger lookups made by Send would go to a server that is not there.
        QOR_NEED_SERVER(m_dns.Started(), "dnsmasq", m_dns.Log());
        platform::SetDnsServer("127.0.0.1", m_dns.Port());
        m_tmp.Write("VAZE.INI", "[INFO]\r\nMAIL=QOR Team <team@crash.test>, second@crash.test\r\n");
        m_settings.sender = "QOR Crash <crash@qor.test>";
        m_settings.smtpPort = m_smtp.Port();
    }
    // Clears the resolver override so later tests do not query a DNS server that this fixture has
    // already stopped.
    void TearDown() override { platform::SetDnsServer("", 0); }

    CLocalDnsServer m_dns{CLocalDnsServer::CrashTestRecords()};
    CLocalSmtpServer m_smtp;
    TempFolder m_tmp;
    CCrashReport::Settings m_settings;
};

}  // namespace

TEST_F(CrashReport, SendMailsTheDumpOfACrashedChildAndDeletesIt) {
    QOR_NEED_SERVER(m_smtp.Started(), "aiosmtpd", m_smtp.Log());
    // The test stops here if no dump name comes back, since everything below needs a real dump of
    // a SIGSEGV.
    const std::string dumpName = CrashedChildDump(m_tmp.path());
    ASSERT_FALSE(dumpName.empty());
    std::vector<uint8_t> dumpBytes;
    ASSERT_TRUE(platform::ReadWholeFile(m_tmp.Path(dumpName), dumpBytes));
    m_tmp.Write("sent.dmp", std::vector<unsigned char>(dumpBytes.begin(), dumpBytes.end()));

    CCrashReport report;
    report.SetDumpName(dumpName, m_tmp.path());
    const std::string commandLine = "QORPatch.run 1.004410 " + dumpName;
    // The report text, the command line and the typed address become the body, in that order.
    EXPECT_EQ(report.Send("- Computer Info -\r\n", commandLine, "player@example.test", m_settings),
              CCrashReport::SEND_OK)
        << report.LastError();
    // The dump is checked before waiting for the mail, so its deletion is part of a successful
    // Send and not a later step.
    EXPECT_FALSE(platform::FileExists(m_tmp.Path(dumpName)));
    ASSERT_TRUE(m_smtp.WaitForMails(1)) << m_smtp.Log();

    const ReceivedMail got = ReadReceivedMail(m_smtp.Mails().front());
    ASSERT_EQ(got.error, "");
    EXPECT_EQ(got.mailFrom, "crash@qor.test");
    EXPECT_EQ(got.rcptTo, "team@crash.test, second@crash.test");
    // Worked example of the body after Python has read it: the CRLFs become LF, giving "- Computer
    // Info -\n", then 42 slashes and "\n", then the command line and "\n", then the address and
    // "\n".
    EXPECT_EQ(got.text, "- Computer Info -\n" + std::string(42, '/') + "\n" + commandLine + "\nplayer@example.test\n");
    EXPECT_EQ(got.attachmentType, "application/octet-stream");
    EXPECT_EQ(got.attachmentName, dumpName);
    EXPECT_EQ(got.subject, "QOR crash report " + dumpName);
    EXPECT_EQ(got.messageId.front(), '<');
    // The Message-ID is bracketed and ends in the domain of the sender set in SetUp.
    EXPECT_TRUE(got.messageId.ends_with("@qor.test>")) << got.messageId;
    EXPECT_EQ(std::vector<uint8_t>(got.attachment.begin(), got.attachment.end()), dumpBytes);
    m_tmp.Write("decoded.dmp", got.attachment);
    platform::CrashDump dump;
    // The attachment is decoded and then parsed again as a crash dump, which shows that base64
    // encoding and delivery changed no byte the dump reader needs.
    ASSERT_TRUE(platform::ReadCrashDump(m_tmp.Path("decoded.dmp"), &dump));
    EXPECT_EQ(dump.signal, uint32_t(SIGSEGV));
}

TEST_F(CrashReport, FailedSendsKeepTheDumpAndMaySendAgain) {
    QOR_NEED_SERVER(m_smtp.Started(), "aiosmtpd", m_smtp.Log());
    const std::string dumpName = CrashedChildDump(m_tmp.path());
    ASSERT_FALSE(dumpName.empty());
    CCrashReport report;
    report.SetDumpName(dumpName, m_tmp.path());

    // The settings are copied, so each send below changes only one setting on top of the fixture's
    // settings.
    CCrashReport::Settings noMx = m_settings;
    // Overriding mailDomain sends the exchanger lookup to a domain with no MX record, so Send
    // fails before any connection and reports SEND_NO_EXCHANGER.
    noMx.mailDomain = "nowhere.test";
    EXPECT_EQ(report.Send("r", "c", "e", noMx), CCrashReport::SEND_NO_EXCHANGER);
    EXPECT_TRUE(platform::FileExists(m_tmp.Path(dumpName)));

    CScriptedSmtpPeer peer;
    // The script follows the client step by step; after DATA is refused with 554, the client must
    // send RSET and then QUIT for the peer to report no failures.
    peer.Accept().Send("220 mx\r\n").Expect("HELO").Send("250 hi\r\n").Expect("MAIL FROM:<crash@qor.test>");
    peer.Send("250 ok\r\n").Expect("RCPT TO:<team@crash.test>").Send("250 ok\r\n");
    peer.Expect("RCPT TO:<second@crash.test>").Send("250 ok\r\n").Expect("DATA").Send("554 refused\r\n");
    peer.Expect("RSET").Send("250 ok\r\n").Expect("QUIT").Send("221 bye\r\n");
    peer.Start();
    CCrashReport::Settings refusing = m_settings;
    refusing.smtpPort = peer.Port();
    EXPECT_EQ(report.Send("r", "c", "e", refusing), CCrashReport::SEND_FAILED);
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_TRUE(peer.Failures().empty()) << peer.Failures().front();
    EXPECT_TRUE(platform::FileExists(m_tmp.Path(dumpName)));

    // The same report object, with the original settings, now succeeds and deletes the dump, so
    // neither earlier failure left the report unusable or the dump missing.
    EXPECT_EQ(report.Send("r", "c", "e", m_settings), CCrashReport::SEND_OK) << report.LastError();
    EXPECT_FALSE(platform::FileExists(m_tmp.Path(dumpName)));
    EXPECT_TRUE(m_smtp.WaitForMails(1));
}

TEST(CrashReportDump, CancelAndTheDeletionRule) {
    TempFolder tmp;
    const std::string dumpName = CrashedChildDump(tmp.path());
    ASSERT_FALSE(dumpName.empty());
    CCrashReport report;
    report.SetDumpName(dumpName, tmp.path());
    // A dump that sits in the folder passed to SetDumpName is deletable, and Cancel then removes
    // it.
    EXPECT_TRUE(report.DumpDeletable());
    report.Cancel();
    EXPECT_FALSE(platform::FileExists(tmp.Path(dumpName)));

    const std::string inner = tmp.path() + "/game";
    ASSERT_TRUE(platform::CreateFolder(inner));
    // x.dmp holds real dump bytes but sits one level above the folder the rows use; notes.dmp has
    // the right extension but plain-text contents; kept.txt holds dump bytes under another
    // extension.
    std::vector<uint8_t> dump = platform::EncodeCrashDump({});
    platform::WriteWholeFile(tmp.Path("x.dmp"), dump.data(), dump.size());
    platform::WriteWholeFile(inner + "/notes.dmp", "just text", 9);
    platform::WriteWholeFile(inner + "/kept.txt", dump.data(), dump.size());
    struct Row {
        const char* name;
        const char* path;
    } kept[] = {{"../x.dmp", "x.dmp"},        {"notes.dmp", "game/notes.dmp"}, {"kept.txt", "game/kept.txt"},
                {"sub/../../x.dmp", "x.dmp"}, {"..\\x.dmp", "x.dmp"},          {"", "x.dmp"}};
    // Each row names a file that must not be deleted: a relative climb out of the folder
    // (directly, through a subfolder, or written with a backslash), a non-dump, a wrong extension,
    // or an empty name. The path column names the file that must still exist after Cancel.
    for (const Row& r : kept) {
        CCrashReport c;
        c.SetDumpName(r.name, inner);
        EXPECT_FALSE(c.DumpDeletable()) << r.name;
        c.Cancel();
        EXPECT_TRUE(platform::FileExists(tmp.Path(r.path))) << r.name;
    }
}

TEST_F(CrashReport, WithoutAMailKeyOrADumpName) {
    QOR_NEED_SERVER(m_smtp.Started(), "aiosmtpd", m_smtp.Log());
    CCrashReport report;
    // "QOR" names no file in the folder.
    report.SetDumpName("QOR", m_tmp.path());
    // No dump: the report alone, nothing deleted.
    EXPECT_EQ(report.Send("r", "QORPatch.run 1.004410 QOR", "", m_settings), CCrashReport::SEND_OK);
    ASSERT_TRUE(m_smtp.WaitForMails(1));
    // With no attachment the message carries no multipart boundary, so it goes out as a single
    // text part.
    EXPECT_EQ(m_smtp.Mails().front().find("boundary="), std::string::npos);

    // The same report object fails once VAZE.INI has no MAIL key, so Send reads the recipients
    // from the file on each call.
    m_tmp.Write("VAZE.INI", "[INFO]\r\nSERVER=1.2.3.4\r\n");
    EXPECT_EQ(report.Send("r", "c", "e", m_settings), CCrashReport::SEND_FAILED);
}

TEST_F(CrashReport, OneBoundForTheWholeSendAndAStopFlag) {
    const std::string dumpName = CrashedChildDump(m_tmp.path());
    ASSERT_FALSE(dumpName.empty());
    CCrashReport report;
    report.SetDumpName(dumpName, m_tmp.path());
    // Silent after the data: without one bound the reply wait and RSET's would add up.
    auto silentAfterData = [](CScriptedSmtpPeer& peer) {
        peer.Accept().Send("220 mx\r\n").Expect("HELO").Send("250 hi\r\n").Expect("MAIL FROM:").Send("250 ok\r\n");
        peer.Expect("RCPT TO:").Send("250 ok\r\n").Expect("RCPT TO:").Send("250 ok\r\n");
        peer.Expect("DATA").Send("354 go\r\n").ExpectData();
        peer.Start();
    };
    {
        CScriptedSmtpPeer peer;
        silentAfterData(peer);
        CCrashReport::Settings settings = m_settings;
        settings.smtpPort = peer.Port();
        // The reply wait is set far above the test's bound, so only sendTimeoutMs can end this
        // send in time.
        settings.replyTimeoutMs = 30000;
        // Long enough for a busy machine to reach the data, far below one reply wait.
        settings.sendTimeoutMs = test_time::BoundMs(5000);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(report.Send("r", "c", "e", settings), CCrashReport::SEND_FAILED);
        EXPECT_LT(std::chrono::steady_clock::now() - start, test_time::Bound(std::chrono::seconds(20)));
        EXPECT_EQ(report.LastError(), "the send took too long");
        // Nothing after the silence: no RSET or QUIT on a session out of step.
        ASSERT_TRUE(peer.WaitDone());
        ASSERT_FALSE(peer.Lines().empty());
        EXPECT_EQ(peer.Lines().back(), ".");
    }
    {
        CScriptedSmtpPeer peer;
        silentAfterData(peer);
        CCrashReport::Settings settings = m_settings;
        settings.smtpPort = peer.Port();
        // Send reads the flag from its own thread while this thread sets it, so the flag is
        // atomic.
        std::atomic<bool> stop{false};
        // The sender thread writes result; join makes the write visible before it is read below.
        CCrashReport::SendResult result = CCrashReport::SEND_OK;
        std::thread sender([&] { result = report.Send("r", "c", "e", settings, &stop); });
        // The data is in; the server is silent now.
        const bool dataIn = peer.WaitDone(test_time::BoundMs(20000));
        // The clock starts at the stop, so the bound measures how quickly the flag ends a send
        // that is waiting for a reply.
        const auto start = std::chrono::steady_clock::now();
        stop = true;
        sender.join();
        // The check comes after join, so a failed assertion never destroys a thread that can still
        // be joined.
        ASSERT_TRUE(dataIn);
        EXPECT_LT(std::chrono::steady_clock::now() - start, test_time::Bound(std::chrono::seconds(20)));
        EXPECT_EQ(result, CCrashReport::SEND_FAILED);
        EXPECT_EQ(report.LastError(), "stopped");
    }
    // Neither the time limit nor the stop flag deletes the dump; only a successful Send or Cancel
    // does.
    EXPECT_TRUE(platform::FileExists(m_tmp.Path(dumpName)));
}
