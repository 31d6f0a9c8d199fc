// Failed downloads leave the old file byte-equal and nothing beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "patcher/PatchEngine.h"
#include "patcher/PatchStrings.h"
#include "platform/Ini.h"
#include "platform/Internet.h"
#include "platform/Md5.h"
#include "platform/NameHash.h"
#include "tests/patcher/PatchTestSupport.h"
#include "tests/servers/LocalFtpServer.h"
#include "tests/servers/LocalHttpServer.h"
#include "tests/servers/ScriptedHttpPeer.h"
#include "tests/servers/RealServer.h"
#include "tools/PatchServerFolder.h"

namespace fs = std::filesystem;

namespace {

// Builds the list entry a download is checked against: name, name hash, byte size and MD5 of the
// content the list promises. Tests pass content that differs from what is served to make the size
// or digest check fail.
PatchFileEntry EntryFor(const std::string& name, const std::string& content) {
    PatchFileEntry e;
    e.name = name;
    e.key = platform::NameHash(name);
    e.size = static_cast<uint32_t>(content.size());
    platform::Md5(content.data(), content.size(), e.md5);
    return e;
}

class DownloadErrors : public ::testing::Test {
protected:
    std::unique_ptr<CPatchEngine> Engine(const std::string& server, bool ftp = false) {
        // A small MSG.DAT goes beside the ini in the game folder for the config load.
        tmp.Write("game/MSG.DAT", "x");
        std::string ini = tmp.Path("game/VAZE.INI");
        // Each call rewrites the INFO section, so one test can make a fresh engine for each server
        // it starts. Server files are looked for under "patch", as the texts at 631 show.
        platform::WriteProfileString("INFO", "PATCH_SERVER", server, ini);
        platform::WriteProfileString("INFO", "ROOT_PATH", "patch", ini);
        platform::WriteProfileString("INFO", "CONNECT", ftp ? "FTP" : "HTTP", ini);
        platform::WriteProfileString("INFO", "LANGUAGE", "ENG", ini);
        auto engine = std::make_unique<CPatchEngine>(kLanguageEnglish, view);
        EXPECT_EQ(engine->LoadPatchConfig("QOR", tmp.Path("game")), 1);
        return engine;
    }
    std::string Local(const std::string& name) const { return tmp.Path("game/" + name); }
    // The old file is there, byte-equal, and nothing was left beside it.
    void ExpectUntouched(const std::string& name, const std::string& old) {
        // Also used after a good download with the new content (698, 720), where it checks that
        // the file arrived whole and no part or .DRZ file is left.
        EXPECT_EQ(ReadFileText(Local(name)), old) << name;
        EXPECT_TRUE(PartFiles(tmp.Path("game")).empty()) << name;
        EXPECT_FALSE(fs::exists(Local(name) + ".DRZ")) << name;
    }

    PatchTestEnvironment env;
    TempFolder tmp;
    CRecordingPatchView view;
};

}  // namespace

// Each status is returned by nginx at /patch/S<status>. Statuses without their own text fall back
// to "Unknown server error (n) [path]".
TEST_F(DownloadErrors, StatusesFailWithTheirTexts) {
    CLocalHttpServer http(tmp.Path("www"), tmp.path());
    fs::create_directories(tmp.Path("www/patch"));
    struct Case {
        int status;
        std::string text;
    };
    const Case cases[] = {{400, "The request cannot be processed. (400) [patch/S400]"},
                          {403, "Unknown server error (403) [patch/S403]"},
                          {404, "Unable to find the requested file patch/S404"},
                          {405, "Server cannot support this method. (405) [patch/S405]"},
                          {500, "Unknown server error (500) [patch/S500]"},
                          {503, "It exceeded the capacity of the server's process. (503) [patch/S503]"},
                          {302, "Unknown server error (302) [patch/S302]"}};
    for (const Case& c : cases) {
        // 404 needs no location: the file simply is not there.
        if (c.status == 404) continue;  // simply missing
        // 302 sends the client to /patch/OTHER, which exists, so a followed redirect would get a
        // body. The count at 657 proves it was not fetched.
        std::string target = c.status == 302 ? " /patch/OTHER" : "";
        http.AddLocation("location = /patch/S" + std::to_string(c.status) + " { return " + std::to_string(c.status) +
                         target + "; }");
    }
    tmp.Write("www/patch/OTHER", "redirected body");
    QOR_NEED_SERVER(http.Start(), "nginx", http.Log());
    auto engine = Engine("127.0.0.1:" + std::to_string(http.Port()));
    ASSERT_EQ(engine->ConnectPatchServer(), 1) << engine->ErrorText();
    for (const Case& c : cases) {
        std::string name = "S" + std::to_string(c.status);
        tmp.Write("game/" + name, "old");
        // The list name ".\S400" is fetched from patch/S400 on the server and saved as game/S400.
        PatchFileEntry e = EntryFor(".\\" + name, "new");
        EXPECT_EQ(engine->DownloadFile(e, CPatchEngine::kListedFile), 0) << c.status;
        EXPECT_EQ(engine->ErrorText(), c.text);
        // These failures count as status failures. The size, digest and transfer failures below do
        // not.
        EXPECT_TRUE(engine->LastFailureWasStatus());
        ExpectUntouched(name, "old");
    }
    EXPECT_EQ(http.CountRequests("GET /patch/OTHER"), 0);  // redirects stay unfollowed
}

TEST_F(DownloadErrors, ShortOversizedAndWrongFilesAreRefused) {
    CLocalHttpServer http(tmp.Path("www"), tmp.path());
    tmp.Write("www/patch/F.DAT", "hello world");
    tmp.Write("www/patch/BAD.DRP.DRZ", "this is not zlib");
    std::vector<uint8_t> packed = CompressDrz({'p', 'a', 'c', 'k', 'a', 'g', 'e'});
    // The same packed bytes less their last 3 make a package that cannot be unpacked whole.
    tmp.Write("www/patch/CUT.DRP.DRZ", std::vector<unsigned char>(packed.begin(), packed.end() - 3));
    tmp.Write("www/patch/OTHER.DRP.DRZ", std::vector<unsigned char>(packed.begin(), packed.end()));
    QOR_NEED_SERVER(http.Start(), "nginx", http.Log());
    auto engine = Engine("127.0.0.1:" + std::to_string(http.Port()));
    ASSERT_EQ(engine->ConnectPatchServer(), 1);

    struct Case {
        std::string name;
        PatchFileEntry entry;
        std::string error;
    };
    // The server sends "hello world", 11 bytes. One entry expects 20 bytes, one expects 5, and one
    // has the right size but a digest with one bit flipped.
    PatchFileEntry shortEntry = EntryFor(".\\F.DAT", "hello world and more");
    PatchFileEntry longEntry = EntryFor(".\\F.DAT", "hello");
    PatchFileEntry wrongDigest = EntryFor(".\\F.DAT", "hello world");
    wrongDigest.md5[0] ^= 1;
    const Case cases[] = {
        {"F.DAT", shortEntry, "Failed to bring the file [.\\F.DAT]"},
        {"F.DAT", longEntry, "Failed to bring the file [.\\F.DAT]"},
        {"F.DAT", wrongDigest, "Failed to bring the file [.\\F.DAT]"},
        {"BAD.DRP", EntryFor(".\\BAD.DRP", "package"), "BAD.DRP Failed to unzip the files"},
        {"CUT.DRP", EntryFor(".\\CUT.DRP", "package"), "CUT.DRP Failed to unzip the files"},
        {"OTHER.DRP", EntryFor(".\\OTHER.DRP", "packagf"), "Failed to bring the file [.\\OTHER.DRP]"},
    };
    for (Case c : cases) {
        tmp.Write("game/" + c.name, "old");
        EXPECT_EQ(engine->DownloadFile(c.entry, CPatchEngine::kListedFile), 0) << c.name;
        EXPECT_EQ(engine->ErrorText(), c.error);
        EXPECT_FALSE(engine->LastFailureWasStatus());
        ExpectUntouched(c.name, "old");
    }
    // The same package with its right digest arrives.
    PatchFileEntry good = EntryFor(".\\OTHER.DRP", "package");
    // The list name OTHER.DRP is served as OTHER.DRP.DRZ, and with the digest of "package" it is
    // unpacked and stored.
    EXPECT_EQ(engine->DownloadFile(good, CPatchEngine::kListedFile), 1) << engine->ErrorText();
    ExpectUntouched("OTHER.DRP", "package");
    EXPECT_FALSE(view.fileOverRange);
}

TEST_F(DownloadErrors, SizesArriveByteExact) {
    CLocalHttpServer http(tmp.Path("www"), tmp.path());
    QOR_NEED_SERVER(http.Start(), "nginx", http.Log());
    auto engine = Engine("127.0.0.1:" + std::to_string(http.Port()));
    ASSERT_EQ(engine->ConnectPatchServer(), 1);
    // The sizes are 0, one either side of 10000, 10000 and twice it, and 3000000.
    for (size_t size : {0u, 9999u, 10000u, 10001u, 20000u, 3000000u}) {
        std::string content(size, '\0');
        // i * 13 % 256 runs through all 256 byte values, since 13 and 256 share no factor, so a
        // lost, repeated or shifted stretch changes the bytes compared at 714.
        for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 13 % 256);
        std::string name = "S" + std::to_string(size);
        tmp.Write("www/patch/" + name, content);
        PatchFileEntry e = EntryFor(".\\" + name, content);
        EXPECT_EQ(engine->DownloadFile(e, CPatchEngine::kListedFile), 1) << engine->ErrorText();
        EXPECT_EQ(ReadFileText(Local(name)), content) << size;
        // And as a package.
        std::vector<uint8_t> packed = CompressDrz(std::vector<uint8_t>(content.begin(), content.end()));
        tmp.Write("www/patch/" + name + ".DRP.DRZ", std::vector<unsigned char>(packed.begin(), packed.end()));
        PatchFileEntry p = EntryFor(".\\" + name + ".DRP", content);
        EXPECT_EQ(engine->DownloadFile(p, CPatchEngine::kListedFile), 1) << engine->ErrorText();
        ExpectUntouched(name + ".DRP", content);
    }
}

TEST_F(DownloadErrors, UnreachableServers) {
    // No server listens on this port, and both HTTP and FTP must fail to connect with the same
    // text.
    uint16_t port = FreeLoopbackPort();
    for (bool ftp : {false, true}) {
        auto engine = Engine("127.0.0.1:" + std::to_string(port), ftp);
        EXPECT_EQ(engine->ConnectPatchServer(), 0);
        EXPECT_EQ(engine->ErrorText(), "No response from the server");
    }
}

TEST_F(DownloadErrors, CancelUnderARateLimit) {
    CLocalHttpServer http(tmp.Path("www"), tmp.path());
    http.AddLocation("location = /patch/SLOW.DAT { limit_rate 200k; }");
    // 4 << 20 is 4194304 bytes. At 200 KB a second it takes about 20 seconds, so the download is
    // still running when Cancel comes.
    std::string content(4 << 20, 'x');
    tmp.Write("www/patch/SLOW.DAT", content);
    QOR_NEED_SERVER(http.Start(), "nginx", http.Log());
    auto engine = Engine("127.0.0.1:" + std::to_string(http.Port()));
    ASSERT_EQ(engine->ConnectPatchServer(), 1);
    tmp.Write("game/SLOW.DAT", "old");
    PatchFileEntry e = EntryFor(".\\SLOW.DAT", content);
    int result = -1;
    // result is written only by the worker and read only after join.
    std::thread worker([&] { result = engine->DownloadFile(e, CPatchEngine::kListedFile); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits up to 20 seconds for the part file to appear, so Cancel hits a transfer already under
    // way.
    while (std::chrono::steady_clock::now() < deadline && !PartArriving(tmp.Path("game")))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine->Cancel();
    worker.join();
    EXPECT_EQ(result, 0);
    ExpectUntouched("SLOW.DAT", "old");
}

TEST_F(DownloadErrors, BodyCutShortOrStalled) {
    // The timeouts are put back to 21 and 30 at 786.
    platform::SetInternetTimeouts(5, 1);
    struct Case {
        std::string response;
        bool stall;
        std::string error;  // empty: the transfer library's own text
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'a'), false, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", true, "No response from the server"},
    };
    for (const Case& c : cases) {
        CScriptedHttpPeer peer(c.response, c.stall);
        ASSERT_TRUE(peer.Start());
        auto engine = Engine("127.0.0.1:" + std::to_string(peer.Port()));
        ASSERT_EQ(engine->ConnectPatchServer(), 1);
        tmp.Write("game/CUT.DAT", "old");
        PatchFileEntry e = EntryFor(".\\CUT.DAT", std::string(100, 'a'));
        EXPECT_EQ(engine->DownloadFile(e, CPatchEngine::kListedFile), 0);
        if (c.error.empty())
            EXPECT_FALSE(engine->ErrorText().empty());
        else
            EXPECT_EQ(engine->ErrorText(), c.error);
        EXPECT_FALSE(engine->LastFailureWasStatus());
        ExpectUntouched("CUT.DAT", "old");
        // Outside the list (a stop notice) the same break ends the run.
        PatchFileEntry notice = EntryFor(".\\PatchStop.txt", "");
        // The same broken response for a file outside the list also fails, and no PatchStop.txt is
        // written.
        EXPECT_EQ(engine->DownloadFile(notice, CPatchEngine::kOutsideList), 0);
        EXPECT_FALSE(engine->LastFailureWasStatus());
        EXPECT_FALSE(fs::exists(Local("PatchStop.txt")));
        peer.Stop();
    }
    platform::SetInternetTimeouts(21, 30);
}

TEST_F(DownloadErrors, ACutFtpTransferSaysSoNotAnEarlierStep) {
    // The file is shorter than the server's SIZE: the transfer ends early.
    tmp.Write("www/patch/CUT.DAT", std::string(100000, 'c'));
    CLocalFtpServer ftp(tmp.Path("www"), tmp.path(), "qor", "secret");
    // The server is told to claim files longer than they are. The 100000-byte file is listed at
    // 200000, so the transfer itself ends early.
    ftp.ClaimLongerFiles(100000);
    QOR_NEED_SERVER(ftp.Start(), "pyftpdlib", ftp.Log());
    auto engine = Engine("127.0.0.1:" + std::to_string(ftp.Port()), true);
    platform::WriteProfileString("INFO", "USER", "qor", tmp.Path("game/VAZE.INI"));
    platform::WriteProfileString("INFO", "PASS", "secret", tmp.Path("game/VAZE.INI"));
    // USER and PASS are written after Engine loaded the config, so it is loaded again to pick them
    // up.
    ASSERT_EQ(engine->LoadPatchConfig("QOR", tmp.Path("game")), 1);
    ASSERT_EQ(engine->ConnectPatchServer(), 1) << engine->ErrorText();
    tmp.Write("game/CUT.DAT", "old");
    PatchFileEntry e = EntryFor(".\\CUT.DAT", std::string(200000, 'c'));
    EXPECT_EQ(engine->DownloadFile(e, CPatchEngine::kListedFile), 0);
    EXPECT_EQ(engine->ErrorText(), "Transferred a partial file") << ftp.Log();
    ExpectUntouched("CUT.DAT", "old");
}

TEST_F(DownloadErrors, AServerThatTricklesIsGivenUpOn) {
    // 2 KB a second never stalls, but stays under the rule's 64 KB a second.
    platform::SetInternetSlowRule(64 * 1024, 1);
    CLocalHttpServer http(tmp.Path("www"), tmp.path());
    http.AddLocation("location = /patch/TRICKLE.DAT { limit_rate 2k; }");
    const std::string content(1 << 20, 't');
    tmp.Write("www/patch/TRICKLE.DAT", content);
    QOR_NEED_SERVER(http.Start(), "nginx", http.Log());
    auto engine = Engine("127.0.0.1:" + std::to_string(http.Port()));
    ASSERT_EQ(engine->ConnectPatchServer(), 1);
    tmp.Write("game/TRICKLE.DAT", "old");
    PatchFileEntry e = EntryFor(".\\TRICKLE.DAT", content);
    EXPECT_EQ(engine->DownloadFile(e, CPatchEngine::kListedFile), 0);
    EXPECT_EQ(engine->ErrorText(), platform::kSlowTransferText);
    EXPECT_FALSE(engine->LastFailureWasStatus());
    ExpectUntouched("TRICKLE.DAT", "old");
    // The slow rule goes back to 1024 and 60 for later tests.
    platform::SetInternetSlowRule(1024, 60);
}
