// Whole messages as they are written to the connection, read back with
// Python's email package.
#include "patcher/mail/MimeMessage.h"

#include <gtest/gtest.h>


#include "patcher/mail/MailFormats.h"
#include "patcher/mail/MimeAttachment.h"
#include "tests/fixtures/ProgramOutput.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempFolder.h"

namespace {

// Writes the whole message into a string through a CStringMailWriter and records a test failure if
// Send returns false.
std::string Write(const CMimeMessage& m) {
    CStringMailWriter out;
    EXPECT_TRUE(m.Send(out));
    return out.Text();
}

// Adding (i >> 8) * 3 changes the pattern for each run of 256 bytes, so it does not repeat every
// 256 bytes and an offset error across a block edge changes the output.
std::string Bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + (i >> 8) * 3) & 0xFF);
    return s;
}

}  // namespace

TEST(MimeMessage, OnePartHasNoBoundaryTwoPartsAreMultipart) {
    TempFolder tmp;
    CMimeMultipartMessage m;
    m.SetFrom("crash@qor.test");
    m.SetTo("QOR Team <team@qor.test>, b@qor.test");
    m.SetSubject("Report");
    // A fixed date keeps the header text predictable; the Date header still comes first, as
    // checked below.
    m.SetDate(0);
    ASSERT_TRUE(m.AddTextPart("hello\r\n"));
    std::string text = Write(m);
    EXPECT_EQ(text.find("boundary"), std::string::npos);
    // A single text part has no boundary. The headers run To, X-Priority, MIME-Version, then a
    // Content-Type folded onto a tab-indented charset line, and 8bit encoding.
    EXPECT_NE(text.find("\r\nTo: QOR Team <team@qor.test>, b@qor.test\r\nX-Priority: 3\r\nMIME-Version: 1.0\r\n"
                        "Content-Type: text/plain;\r\n\tcharset=\"utf-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                        "hello\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.rfind("Date: ", 0), 0u);
    // Header values stay on their line; a subject outside ASCII is an encoded word.
    m.SetSubject("\xED\x95\x9C\xEA\xB8\x80\r\nBcc: x@y");
    // CR and LF in the subject are each replaced by a space before the non-ASCII subject is
    // base64-encoded as a UTF-8 encoded word.
    EXPECT_NE(Write(m).find("\r\nSubject: =?utf-8?B?7ZWc6riAICBCY2M6IHhAeQ==?=\r\n"), std::string::npos);
    m.SetSubject("Report\r\nBcc: x@y");
    // ASCII case of the same rule: "Report\r\nBcc: x@y" becomes "Report  Bcc: x@y", so no Bcc
    // header can be injected.
    EXPECT_NE(Write(m).find("\r\nSubject: Report  Bcc: x@y\r\n"), std::string::npos);

    // A file that cannot be opened is left out, and the message stays single.
    EXPECT_FALSE(m.AddAttachment(tmp.Path("missing.dmp")));
    // Encoding 3 is beyond the 0 to 2 used below, so this attachment is refused even though its
    // file exists.
    EXPECT_FALSE(m.AddAttachment(tmp.Write("a.bin", "x"), 3));
    EXPECT_EQ(m.PartCount(), 1u);

    // Not listed in /etc/mime.types.
    ASSERT_TRUE(m.AddAttachment(tmp.Write("a.qdump", "dump")));
    text = Write(m);
    const size_t b = text.find("boundary=\"------=_Next_Part_");
    ASSERT_NE(b, std::string::npos) << text;
    // b + 10 skips the ten characters of `boundary="`, and the value runs up to the next quote.
    const std::string boundary = text.substr(b + 10, text.find('"', b + 10) - b - 10);
    // The generated boundary has the same length as the 32-character template, so its numeric
    // parts have fixed widths.
    EXPECT_EQ(boundary.size(), std::string("------=_Next_Part_0123456789.123").size()) << boundary;
    // In the multipart layout, the headers are followed by a blank line and an empty preamble
    // before the first delimiter.
    EXPECT_NE(text.find("X-Priority: 3\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"" +
                        boundary + "\"\r\n\r\n\r\n--" + boundary + "\r\nContent-Type: text/plain;"),
              std::string::npos);
    EXPECT_NE(
        text.find("\r\n\r\n--" + boundary +
                  "\r\nContent-Type: application/octet-stream;"
                  "\r\n\tname=\"a.qdump\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment;"
                  "\r\n\tfilename=\"a.qdump\"\r\n\r\nZHVtcA=="),
        std::string::npos)
        << text;
    // The last 10 + boundary-length characters are the closing delimiter: 4 for the blank line, 2
    // and 2 for the dashes, 2 for the final CRLF.
    EXPECT_EQ(text.substr(text.size() - boundary.size() - 10), "\r\n\r\n--" + boundary + "--\r\n");
}

TEST(MimeMessage, ContentTypesComeFromTheMimeTypesTable) {
    TempFolder tmp;
    // The table format allows comment lines, several extensions per type, blank lines and a
    // trailing # comment.
    SetMimeTypesPath(
        tmp.Write("mime.types", "# comment\ntext/plain\t\ttxt text\nimage/png png\n\napplication/x-q q # x\n"));
    // Extensions match without regard to case, and a backslash counts as a folder separator.
    EXPECT_EQ(ContentTypeForFile("a.TXT"), "text/plain");
    EXPECT_EQ(ContentTypeForFile("dir\\b.png"), "image/png");
    EXPECT_EQ(ContentTypeForFile("b.q"), "application/x-q");
    EXPECT_EQ(ContentTypeForFile("kim2026-01-01-00-00-00.dmp"), "application/octet-stream");
    EXPECT_EQ(ContentTypeForFile("noext"), "application/octet-stream");
    // A table path that does not exist gives octet-stream for every name, while an empty path goes
    // back to the system table.
    SetMimeTypesPath(tmp.Path("none"));
    EXPECT_EQ(ContentTypeForFile("a.txt"), "application/octet-stream");
    SetMimeTypesPath("");
    EXPECT_EQ(ContentTypeForFile("a.txt"), "text/plain");
}

TEST(MimeMessage, DateCarriesTheLocalOffset) {
    struct Row {
        const char* zone;
        time_t when;
        const char* date;
    } rows[] = {
        {"UTC", 0, "Thu, 1 Jan 1970 00:00:00 +0000"},
        {"Asia/Kolkata", 1765400000, "Thu, 11 Dec 2025 02:23:20 +0530"},
        {"America/St_Johns", 1765400000, "Wed, 10 Dec 2025 17:23:20 -0330"},
        {"America/St_Johns", 1752000000, "Tue, 8 Jul 2025 16:10:00 -0230"},
    };
    for (const Row& r : rows) {
        ScopedEnv tz("TZ", r.zone);
        tzset();
        EXPECT_EQ(MailDate(r.when), r.date) << r.zone;
    }
    tzset();
}

TEST(MimeMessage, AttachmentsDecodeByteEqualWithPythonsEmailPackage) {
    TempFolder tmp;
    const size_t block = CMimeAttachment::kReadBlock;
    std::vector<std::string> args;
    std::vector<std::string> originals;
    for (int encoding : {0, 1, 2}) {
        // For each encoding, the sizes cover empty, one byte, and the edges of one and two read
        // blocks, where an off-by-one in the block loop would show.
        for (size_t size : {size_t(0), size_t(1), block - 2, block - 1, block, block + 1, block + 2, 2 * block + 1}) {
            const std::string name = "f" + std::to_string(encoding) + "_" + std::to_string(size);
            const std::string data = Bytes(size);
            CMimeMultipartMessage m;
            m.SetFrom("crash@qor.test");
            m.SetTo("team@qor.test");
            ASSERT_TRUE(m.AddTextPart("report line\r\n.\r\n"));
            // The second argument selects the transfer encoding.
            ASSERT_TRUE(m.AddAttachment(tmp.Write(name + ".dmp", data), encoding));
            args.push_back(tmp.Write(name + ".eml", Write(m)));
            originals.push_back(data);
        }
    }
    // Python checks each file's structure and attachment name, requires every Message-ID to
    // differ, and writes the decoded payload to a .out file for a byte comparison.
    const ProgramResult r = RunPython(
        "import email, email.policy, sys\n"
        "ids = set()\n"
        "for path in sys.argv[1:]:\n"
        "    msg = email.message_from_binary_file(open(path, 'rb'), policy=email.policy.default)\n"
        "    assert msg.is_multipart() and len(msg.defects) == 0, path\n"
        "    parts = list(msg.iter_parts())\n"
        "    assert parts[0].get_content_type() == 'text/plain'\n"
        "    assert parts[0].get_content().startswith('report line\\n.\\n')\n"
        "    att = parts[1]\n"
        "    assert att.get_filename() == path.split('/')[-1][:-4] + '.dmp', att.get_filename()\n"
        "    assert att.get_content_maintype() == 'application', att.get_content_type()\n"
        "    params = att['Content-Type'].params\n"
        "    assert params.get('name') == att.get_filename() and 'charset' not in params, dict(params)\n"
        "    ids.add(msg['Message-ID'].strip())\n"
        "    assert msg['Message-ID'].strip().endswith('@qor.test>'), msg['Message-ID']\n"
        "    open(path + '.out', 'wb').write(att.get_payload(decode=True))\n"
        "assert len(ids) == len(sys.argv) - 1, ids\n"
        "print('done')\n",
        args);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "done\n");
    for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(ReadFileText(args[i] + ".out"), originals[i]) << args[i];
}

TEST(MimeMessage, AMessageAttachedToAnother) {
    // A CMimeMessage added as a part is written as message/rfc822 and named by SetAttachmentName.
    auto inner = std::make_unique<CMimeMessage>();
    inner->SetFrom("a@x");
    inner->SetTo("b@y");
    inner->SetAttachmentName("first.eml");
    ASSERT_TRUE(inner->AddTextPart("inner"));
    CMimeMultipartMessage outer;
    outer.SetFrom("a@x");
    outer.SetTo("b@y");
    ASSERT_TRUE(outer.AddTextPart("outer"));
    // The outer message takes ownership of the inner one.
    ASSERT_TRUE(outer.AddPart(std::move(inner)));
    const std::string text = Write(outer);
    EXPECT_NE(text.find("\r\nContent-Type: message/rfc822;\r\n\tname=\"first.eml\"\r\n"), std::string::npos) << text;
    TempFolder tmp;
    const ProgramResult r = RunPython(
        "import email, email.policy, sys\n"
        "msg = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
        "inner = list(msg.iter_parts())[1].get_payload()[0]\n"
        "print(inner['To'], inner.get_content().strip())\n",
        {tmp.Write("m.eml", text)});
    // Python reaches the inner message through the outer message's second part and prints its To
    // header and body.
    EXPECT_EQ(r.output, "b@y inner\n");
}
