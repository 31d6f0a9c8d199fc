/*
 * A crash report is built and sent here. BodyText joins the typed texts into the mail body.
 * BuildMessage fills a multipart message: the sender, the recipients from the INI of the recorded
 * folder, the subject, the body and the dump. Send delivers it over one SMTP connection and
 * deletes the dump only after delivery. Every deletion passes DumpDeletable first.
 */
#include "patcher/mail/CrashReport.h"

#include <chrono>

#include "patcher/mail/AddressList.h"
#include "patcher/mail/MailFormats.h"
#include "patcher/mail/MimeEncoder.h"
#include "patcher/mail/MimeMessage.h"
#include "patcher/mail/SmtpConnection.h"
#include "platform/CodePage.h"
#include "platform/Crash.h"
#include "platform/File.h"
#include "platform/Ini.h"

namespace {

constexpr const char* kSubject = "QOR crash report";

// A substring test, so "a.dmp.txt" counts as a dump too.
bool NamesADump(const std::string& name) { return name.find(".dmp") != std::string::npos; }

}  // namespace

void CCrashReport::SetDumpName(const std::string& name, const std::string& folder) {
    m_dumpName = name;
    m_folder = folder;
}

std::string CCrashReport::DumpPath() const { return m_folder + "/" + m_dumpName; }

std::string CCrashReport::BodyText(const std::string& report, const std::string& commandLine,
                                   const std::string& email) {
    // The whole joined text is converted once, separator and CRLFs included.
    return platform::Cp949ToUtf8(report + "//////////////////////////////////////////\r\n" + commandLine + "\r\n" +
                                 email);
}

void CCrashReport::BuildMessage(CMimeMultipartMessage* message, const std::string& body,
                                const Settings& settings) const {
    message->SetFrom(settings.sender);
    message->SetTo(platform::GetProfileString("INFO", "MAIL", "", m_folder + "/VAZE.INI"));
    // A named dump adds its name, converted to UTF-8, after the fixed subject.
    message->SetSubject(m_dumpName.empty() ? std::string(kSubject) : std::string(kSubject) + " " + platform::Cp949ToUtf8(m_dumpName));
    // A length of -1 keeps the whole body.
    message->AddTextPart(body, -1, CharsetForCodePage());
    // A dump is sent unchanged, whatever the extension's registered type.
    if (!m_dumpName.empty() && NamesADump(m_dumpName))
        message->AddAttachment(DumpPath(), MIME_BASE64, {}, "application/octet-stream");
}

CCrashReport::SendResult CCrashReport::Send(const std::string& report, const std::string& commandLine,
                                            const std::string& email, const Settings& settings,
                                            const std::atomic<bool>* stop) {
    CMimeMultipartMessage message;
    BuildMessage(&message, BodyText(report, commandLine, email), settings);
    // Recipients come from To and CC; an entry without an envelope address is dropped, so an INI
    // value with no usable address fails here.
    const std::vector<std::string> recipients = message.EnvelopeRecipients();
    if (recipients.empty()) {
        m_lastError = "no recipients: [INFO] MAIL of VAZE.INI is empty";
        return SEND_FAILED;
    }
    std::string domain = settings.mailDomain;
    if (domain.empty()) {
        const size_t at = recipients.front().rfind('@');
        // Without a configured domain, the part after the last '@' of the first recipient is used.
        // An address without '@' leaves the domain empty, and Send reports no exchanger.
        domain = at == std::string::npos ? std::string() : recipients.front().substr(at + 1);
    }

    CSmtpConnection connection;
    connection.SetPort(settings.smtpPort);
    connection.SetReplyTimeout(settings.replyTimeoutMs);
    connection.SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.sendTimeoutMs));
    connection.SetStopFlag(stop);
    if (domain.empty() || !connection.ConnectToMx(domain, settings.connectTimeoutMs)) {
        m_lastError = connection.LastError();
        return SEND_NO_EXCHANGER;
    }
    if (!connection.SendMail(message)) {
        m_lastError = connection.LastError();
        // The connection is closed with Quit after a failed send as well.
        connection.Quit();
        return SEND_FAILED;
    }
    connection.Quit();
    // The dump goes only after the mail is delivered; a failed or stopped send keeps it for
    // another try.
    DeleteDump();
    return SEND_OK;
}

void CCrashReport::Cancel() { DeleteDump(); }

bool CCrashReport::DumpDeletable() const {
    if (m_dumpName.empty() || !NamesADump(m_dumpName)) return false;
    // A name with a folder separator or ".." is refused, so a deletion stays inside the recorded
    // folder.
    if (m_dumpName.find_first_of("/\\") != std::string::npos || m_dumpName.find("..") != std::string::npos)
        return false;
    platform::CrashDump dump;
    // Only a file that ReadCrashDump accepts as a dump may be deleted.
    return platform::ReadCrashDump(DumpPath(), &dump);
}

void CCrashReport::DeleteDump() {
    if (DumpDeletable()) platform::DeleteFile(DumpPath());
}
