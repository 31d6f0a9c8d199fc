// A real SMTP server on 127.0.0.1 for the mail tests: aiosmtpd with its
// Maildir handler, run by /usr/bin/python3 in a folder of its own. Each mail
// it takes is one file in <folder>/new, opened by X-MailFrom and X-RcptTo
// headers that name the envelope.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fixtures/TempFolder.h"
#include "tests/servers/ChildProcess.h"

// A mail as the server received it, read by Python's own mail parser, so
// that what the mail code writes is judged by a reader it did not write: the
// envelope, the headers the tests look at, the first part's text and the
// second part, the attachment, decoded.
struct ReceivedMail {
    std::string mailFrom, rcptTo, subject, messageId;
    std::string text;
    std::string attachmentType, attachmentName;
    std::string attachment;
    // What the parser said when the mail could not be read so; else empty.
    std::string error;
};
ReceivedMail ReadReceivedMail(const std::string& mail);

class CLocalSmtpServer {
public:
    // Starts the server; Started() tells whether it answers.
    CLocalSmtpServer();
    ~CLocalSmtpServer() { m_child.Stop(); }

    bool Started() const { return m_port != 0; }
    uint16_t Port() const { return m_port; }
    // The mails received so far, oldest first (by file name order of arrival is not
    // kept by a Maildir, so tests that send several mails read them all).
    std::vector<std::string> Mails() const;
    // Waits (bounded) until at least count mails have arrived.
    bool WaitForMails(size_t count, int timeoutMs = 10000) const;
    // The server's output, for failure messages.
    std::string Log() const;

private:
    TempFolder m_folder;
    CChildProcess m_child;
    uint16_t m_port = 0;
};
