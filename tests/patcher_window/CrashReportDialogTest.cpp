// The crash-report window under Xvfb with a dump from a child that really
// crashed: the e-mail typed with real keys, Send through dnsmasq and aiosmtpd,
// a failed send that keeps the dump and the window, and Cancel.
#include <gtest/gtest.h>

#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <signal.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "patcher/PatchStrings.h"
#include "patcher/mail/ZEMErrorDlg.h"
#include "platform/Crash.h"
#include "platform/Dialog.h"
#include "platform/Dns.h"
#include "platform/File.h"
#include "tests/fixtures/CrashedChild.h"
#include "tests/fixtures/ProgramOutput.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/patcher_window/PatchWindowSupport.h"
#include "tests/servers/LocalDnsServer.h"
#include "tests/servers/LocalSmtpServer.h"
#include "tests/servers/ScriptedSmtpPeer.h"
#include "tests/servers/RealServer.h"

namespace {

// The dialog hook records each message box instead of showing it and answers true; the hook and
// BoxTexts share m_mutex. Each test starts with a fresh crashed-child dump and keeps its bytes for
// comparison.
class CrashReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::StartDialogs()) << "no display";
        QOR_NEED_SERVER(m_dns.Started(), "dnsmasq", m_dns.Log());
        platform::SetDnsServer("127.0.0.1", m_dns.Port());
        platform::SetDialogHook([this](const platform::DialogBox& box) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_boxes.push_back(box);
            return true;
        });
        m_tmp.Write("VAZE.INI", "[INFO]\r\nMAIL=QOR Team <team@crash.test>\r\n");
        m_dumpName = CrashedChildDump(m_tmp.path());
        ASSERT_FALSE(m_dumpName.empty());
        ASSERT_TRUE(platform::ReadWholeFile(m_tmp.Path(m_dumpName), m_dumpBytes));
    }
    void TearDown() override {
        // The dialog is destroyed before the hook and the resolver override are removed.
        m_dialog.reset();
        // The window's end reaches the X server now, not with some later request.
        Fl::check();
        platform::SetDialogHook(nullptr);
        platform::SetDnsServer("", 0);
    }
    // Opens the dialog with the fixture's dump and a given SMTP port, shortens the reply wait to 3
    // s, and waits until the window has an X id before settling.
    void Open(uint16_t smtpPort) {
        m_dialog = std::make_unique<CZEMErrorDlg>(kLanguageEnglish);
        m_dialog->SetDumpName(m_dumpName, m_tmp.path());
        m_dialog->SetCommandLine("QORPatch.run 1.004410 " + m_dumpName);
        CCrashReport::Settings settings = m_dialog->Settings();
        settings.smtpPort = smtpPort;
        settings.replyTimeoutMs = 3000;
        m_dialog->SetSettings(settings);
        m_dialog->OnInitDialog();
        ASSERT_TRUE(PumpUntil(5000, [&] { return WindowId(*m_dialog) != 0; }));
        Settle();
    }
    // Clicks the centre of the widget, through the dialog window.
    void Click(Fl_Widget& w) { ASSERT_TRUE(ClickAt(*m_dialog, w.x() + w.w() / 2, w.y() + w.h() / 2)); }
    std::vector<std::string> BoxTexts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> texts;
        for (const auto& b : m_boxes) texts.push_back(b.title + ": " + b.text);
        return texts;
    }
    bool DumpKept() { return platform::FileExists(m_tmp.Path(m_dumpName)); }

    CLocalDnsServer m_dns{CLocalDnsServer::CrashTestRecords()};
    TempFolder m_tmp;
    std::string m_dumpName;
    std::vector<uint8_t> m_dumpBytes;
    std::unique_ptr<CZEMErrorDlg> m_dialog;
    std::mutex m_mutex;
    std::vector<platform::DialogBox> m_boxes;
};

}  // namespace

TEST_F(CrashReportDialogTest, SendMailsTheReportTheTypedAddressAndTheDumpThenDeletesIt) {
    CLocalSmtpServer smtp;
    QOR_NEED_SERVER(smtp.Started(), "aiosmtpd", smtp.Log());
    Open(smtp.Port());
    EXPECT_STREQ(m_dialog->label(), "QOR Send Message");
    // The report text starts with the computer information block.
    EXPECT_EQ(m_dialog->ReportText().rfind("- Computer Info -\r\nTotal Memory : ", 0), 0u);

    // Real keys: the field takes the address; Enter and Escape do nothing.
    FocusWindow(*m_dialog);
    Click(m_dialog->EmailInput());
    ASSERT_TRUE(XdoTool({"type", "--delay", "20", "player@example.test"}));
    // Neither Return nor Escape ends the dialog or shows a box.
    ASSERT_TRUE(XdoTool({"key", "Return", "Escape"}));
    EXPECT_STREQ(m_dialog->EmailInput().value(), "player@example.test");
    EXPECT_FALSE(m_dialog->Ended());
    EXPECT_TRUE(BoxTexts().empty());

    Click(m_dialog->SendButton());
    // PumpUntil keeps the event loop running until the dialog ends, so the send and its message
    // box can finish.
    ASSERT_TRUE(PumpUntil(20000, [&] { return m_dialog->Ended(); })) << ::testing::PrintToString(BoxTexts());
    // Exactly one box, the success message.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"QOR Send Message: The mail is successfully sent."});
    EXPECT_FALSE(DumpKept());
    ASSERT_TRUE(smtp.WaitForMails(1)) << smtp.Log();

    const ReceivedMail got = ReadReceivedMail(smtp.Mails().front());
    ASSERT_EQ(got.error, "");
    EXPECT_EQ(got.rcptTo, "team@crash.test");
    EXPECT_EQ(got.text.rfind("- Computer Info -\nTotal Memory : ", 0), 0u) << got.text;
    EXPECT_NE(got.text.find(std::string(42, '/') + "\nQORPatch.run 1.004410 " + m_dumpName + "\nplayer@example.test\n"),
              std::string::npos)
        << got.text;
    EXPECT_EQ(std::vector<uint8_t>(got.attachment.begin(), got.attachment.end()), m_dumpBytes);
    m_tmp.Write("decoded.dmp", got.attachment);
    platform::CrashDump dump;
    ASSERT_TRUE(platform::ReadCrashDump(m_tmp.Path("decoded.dmp"), &dump));
    EXPECT_EQ(dump.signal, uint32_t(SIGSEGV));
}

TEST_F(CrashReportDialogTest, FailedSendsKeepTheDumpAndTheWindow) {
    CLocalSmtpServer smtp;
    QOR_NEED_SERVER(smtp.Started(), "aiosmtpd", smtp.Log());
    // No exchanger for the domain: 125.
    Open(smtp.Port());
    CCrashReport::Settings settings = m_dialog->Settings();
    CCrashReport::Settings noMx = settings;
    noMx.mailDomain = "nowhere.test";
    m_dialog->SetSettings(noMx);
    Click(m_dialog->SendButton());
    ASSERT_TRUE(PumpUntil(10000, [&] { return BoxTexts().size() == 1; }));
    // Only the prefix is compared, because the DNS status number can vary.
    EXPECT_EQ(BoxTexts().back().rfind("QOR Send Message: Failed to connect to the mail server\nno mail exchanger for "
                                      "nowhere.test (DNS status ",
                                      0),
              0u)
        << BoxTexts().back();
    EXPECT_TRUE(DumpKept());
    EXPECT_FALSE(m_dialog->Ended());

    // DATA refused: 124; then Send again against aiosmtpd works.
    CScriptedSmtpPeer peer;
    peer.Accept().Send("220 mx\r\n").Expect("HELO").Send("250 hi\r\n").Expect("MAIL FROM:");
    peer.Send("250 ok\r\n").Expect("RCPT TO:<team@crash.test>").Send("250 ok\r\n");
    // With one recipient, the refused DATA is followed by RSET.
    peer.Expect("DATA").Send("554 refused\r\n").Expect("RSET").Send("250 ok\r\n");
    peer.Start();
    CCrashReport::Settings refusing = settings;
    refusing.smtpPort = peer.Port();
    m_dialog->SetSettings(refusing);
    Click(m_dialog->SendButton());
    ASSERT_TRUE(PumpUntil(10000, [&] { return BoxTexts().size() == 2; }));
    EXPECT_EQ(BoxTexts().back(), "QOR Send Message: The mail is failed to send.\nDATA refused: 554 refused");
    ASSERT_TRUE(peer.WaitDone());
    EXPECT_TRUE(DumpKept());
    EXPECT_FALSE(m_dialog->Ended());

    // Restoring the original settings on the same dialog sends the mail, ends the window and
    // deletes the dump.
    m_dialog->SetSettings(settings);
    Click(m_dialog->SendButton());
    ASSERT_TRUE(PumpUntil(20000, [&] { return m_dialog->Ended(); }));
    EXPECT_EQ(BoxTexts().back(), "QOR Send Message: The mail is successfully sent.");
    EXPECT_FALSE(DumpKept());
    EXPECT_TRUE(smtp.WaitForMails(1));
}

TEST_F(CrashReportDialogTest, CancelAndTheWindowsCloseDeleteTheDump) {
    // Port 1 is never contacted, because the dialog is closed without sending.
    Open(1);
    Click(m_dialog->CancelButton());
    ASSERT_TRUE(PumpUntil(5000, [&] { return m_dialog->Ended(); }));
    EXPECT_FALSE(DumpKept());
    EXPECT_TRUE(BoxTexts().empty());

    // The first dump is gone, so a new crashed child provides a dump for the window-close case.
    m_dumpName = CrashedChildDump(m_tmp.path());
    ASSERT_FALSE(m_dumpName.empty());
    Open(1);
    // Closing through the window manager deletes the dump, just as Cancel does.
    SendDeleteWindow(*m_dialog);
    ASSERT_TRUE(PumpUntil(5000, [&] { return m_dialog->Ended(); }));
    EXPECT_FALSE(DumpKept());
}

TEST_F(CrashReportDialogTest, ASilentServerNeitherFreezesTheWindowNorHoldsCancel) {
    // The server takes the data and then says nothing, with the real reply time-out.
    CScriptedSmtpPeer peer;
    peer.Accept().Send("220 mx\r\n").Expect("HELO").Send("250 hi\r\n").Expect("MAIL FROM:").Send("250 ok\r\n");
    peer.Expect("RCPT TO:").Send("250 ok\r\n").Expect("DATA").Send("354 go\r\n").ExpectData();
    peer.Start();
    Open(peer.Port());
    CCrashReport::Settings settings = m_dialog->Settings();
    // The default reply wait, far longer than the test's bounds, so only Cancel can end the dialog
    // quickly.
    settings.replyTimeoutMs = CCrashReport::Settings().replyTimeoutMs;
    m_dialog->SetSettings(settings);
    Click(m_dialog->SendButton());
    // The event loop runs while the mail goes out: the pump gets to see the server's silence.
    ASSERT_TRUE(PumpUntil(20000, [&] { return peer.WaitDone(0); })) << ::testing::PrintToString(peer.Failures());
    EXPECT_TRUE(m_dialog->Sending());
    // While a send is running the Send button is inactive, so a second send cannot start.
    EXPECT_FALSE(m_dialog->SendButton().active());
    const auto start = std::chrono::steady_clock::now();
    Click(m_dialog->CancelButton());
    // Bounds generous for a busy machine, and still far below the 30 s of one reply wait.
    ASSERT_TRUE(PumpUntil(20000, [&] { return m_dialog->Ended(); }));
    EXPECT_FALSE(DumpKept());
    EXPECT_TRUE(BoxTexts().empty());
    m_dialog.reset();  // the send stops at its next wait
    // The time is measured from the Cancel click through the dialog's destruction.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}
