/*
 * Starts an aiosmtpd child with its Maildir handler on a free loopback port, then reads back what
 * it stored, while ReadReceivedMail hands one stored mail to Python's email package and gathers
 * the fields it writes out. The constructor leaves m_port at 0 unless some attempt got the server
 * to greet; Started() reports exactly that. Mails lists Maildir/new on each call, and WaitForMails
 * polls it.
 */
#include "tests/servers/LocalSmtpServer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/fixtures/ProgramOutput.h"

// The mail is written to got.eml in a temporary folder, and the script stores each field as its
// own file there, writing a missing header as empty text; the first two parts are taken as text
// and attachment.
ReceivedMail ReadReceivedMail(const std::string& mail) {
    TempFolder folder;
    const ProgramResult r = RunPython(
        "import email, email.policy, os, sys\n"
        "msg = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
        "text, att = list(msg.iter_parts())[:2]\n"
        "out = lambda name, data: open(os.path.join(sys.argv[2], name), 'wb').write(\n"
        "    data if isinstance(data, bytes) else str(data or '').encode())\n"
        "out('from', msg['X-MailFrom']); out('rcpt', msg['X-RcptTo'])\n"
        "out('subject', msg['Subject']); out('id', msg['Message-ID'])\n"
        "out('text', text.get_content())\n"
        "out('type', att.get_content_type()); out('name', att.get_filename())\n"
        "out('attachment', att.get_payload(decode=True))\n",
        {folder.Write("got.eml", mail), folder.path()});
    ReceivedMail got;
    // A mail with fewer than two parts makes the script's unpacking raise, so Python exits
    // nonzero: every field stays empty and the error carries Python's output.
    if (r.status != 0) {
        got.error = r.output;
        return got;
    }
    got.mailFrom = ReadFileText(folder.Path("from"));
    got.rcptTo = ReadFileText(folder.Path("rcpt"));
    got.subject = ReadFileText(folder.Path("subject"));
    got.messageId = ReadFileText(folder.Path("id"));
    got.text = ReadFileText(folder.Path("text"));
    got.attachmentType = ReadFileText(folder.Path("type"));
    got.attachmentName = ReadFileText(folder.Path("name"));
    got.attachment = ReadFileText(folder.Path("attachment"));
    return got;
}

CLocalSmtpServer::CLocalSmtpServer() {
    // Another program may take the port between the look and the bind: try a few.
    for (int attempt = 0; attempt < 3 && !m_port; ++attempt) {
        // A zero port means none was found; that attempt is used up and the loop goes on.
        const uint16_t port = FreeLoopbackPort();
        if (!port) continue;
        const std::vector<std::string> args = {"/usr/bin/python3",
                                               "-m",
                                               "aiosmtpd",
                                               "-n",
                                               "-l",
                                               "127.0.0.1:" + std::to_string(port),
                                               "-c",
                                               "aiosmtpd.handlers.Mailbox",
                                               m_folder.Path("Maildir")};
        // A child that cannot be started ends all attempts at once, so Started() is false.
        if (!m_child.Start(args, m_folder.Path("server.log"))) break;
        // The server counts only once the port answers with the SMTP greeting 220 within 15
        // seconds; otherwise the child is stopped and the next attempt asks for a new port.
        if (WaitForTcpServer(port, m_child, "220", 15000))
            m_port = port;
        else
            m_child.Stop();
    }
}

std::vector<std::string> CLocalSmtpServer::Mails() const {
    std::vector<std::string> names;
    // With the error_code form, a Maildir/new that does not exist yet gives an empty list instead
    // of throwing.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(m_folder.Path("Maildir/new"), ec))
        names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> mails;
    for (const std::string& n : names) mails.push_back(ReadFileText(n));
    return mails;
}

bool CLocalSmtpServer::WaitForMails(size_t count, int timeoutMs) const {
    // The check runs at waited = 0, 20, … up to timeoutMs, so a timeoutMs of 100 gives six looks
    // at the folder.
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        if (Mails().size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string CLocalSmtpServer::Log() const { return ReadFileText(m_folder.Path("server.log")); }
