// A file the real patcher cannot write says why (no space, a name too long),
// and a failed file leaves nothing of itself: no part, no packed package, no
// folder made for it, the old file as it was. The small full disk is a tmpfs
// in a user and mount namespace of its own ("unshare -rm").
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <optional>

#include "patcher/FileList.h"
#include "patcher/PartFile.h"
#include "platform/File.h"
#include "platform/Registry.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/patcher/PatchTestSupport.h"
#include "tests/servers/LocalHttpServer.h"
#include "tests/servers/RealServer.h"
#include "tools/FileListWriter.h"
#include "tools/PatchServerFolder.h"

namespace fs = std::filesystem;

namespace {

// Runs the patcher in the game folder, on a tmpfs of kbytes laid over it
// when kbytes is not 0; what the run left is copied to result.
const char* const kOnSmallDisk = R"(set -e
game=$1 result=$2 kbytes=$3 patcher=$4
mkdir -p "$result.stage"
cp -a "$game/." "$result.stage/"
mount -t tmpfs -o size=${kbytes}k qor-small-disk "$game"
cp -a "$result.stage/." "$game/"
cd "$game"
set +e
"$patcher" QOR
status=$?
cp -a "$game/." "$result/"
exit $status
)";

bool SmallDisksCanBeMade() {
    int pid = StartChild("/usr/bin/unshare", {"-rm", "/bin/sh", "-c", "mount -t tmpfs -o size=64k none /tmp"}, "/",
                         "/dev/null");
    return pid > 0 && WaitChild(pid, 10000) == 0;
}

uint64_t FolderBytes(const std::string& folder) {
    uint64_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

}  // namespace

TEST(WriteFailureTest, AFileThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    struct Case {
        std::string label;
        std::string host;                // the file's path in the game folder
        std::optional<std::string> old;  // the installed file, if any
        std::string bytes;               // what the list describes
        bool served;                     // false: the server answers 404
        bool smallDisk;
        std::string error;   // after the game folder's path
        std::string absent;  // a folder of the name that must not stay
    };
    const std::string longName(255 + 1, 'N');
    const std::vector<Case> cases = {
        {"full disk, a file", "BIG.DAT", "old", UnpackableBytes(4 << 20), true, true,
         "/BIG.DAT]: No space left on device", ""},
        {"full disk, unpacking a package", "DATA/ZERO.DRP", "old", std::string(8 << 20, '\0'), true, true,
         "/DATA/ZERO.DRP]: No space left on device", ""},
        {"a name too long", longName, std::nullopt, "long", true, false, "/" + longName + "]: File name too long", ""},
        {"a file the server lacks, in new folders", "NEW/DEEP/F.DAT", std::nullopt, "deep", false, false, "", "NEW"},
    };

    TempFolder tmp;
    CServedPatchSite site(tmp, tmp.path(), true);
    // Each file is served from a short name, so the server needs no long one.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (!c.served) continue;
        bool package = c.host.size() > 4 && c.host.compare(c.host.size() - 4, 4, ".DRP") == 0;
        std::string served = site.www + "/files/" + std::to_string(i);
        if (package) {
            std::vector<uint8_t> packed = CompressDrz(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
            tmp.Write("www/files/" + std::to_string(i), std::vector<unsigned char>(packed.begin(), packed.end()));
        } else {
            tmp.Write("www/files/" + std::to_string(i), c.bytes);
        }
        // A pattern, not "location =": nginx matches no exact location longer than 255 bytes.
        std::string pattern;
        for (char ch : c.host + (package ? ".DRZ" : "")) pattern += ch == '.' ? std::string("\\.") : std::string(1, ch);
        site.http.AddLocation("location ~ \"^/patch/" + pattern + "$\" { alias " + served + "; }");
    }
    QOR_NEED_SERVER(site.http.Start(), "nginx", site.http.Log());
    ASSERT_TRUE(site.MakeServedVersions());
    const bool smallDisks = SmallDisksCanBeMade();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.smallDisk && !smallDisks) {
            std::printf("[  SKIPPED ] %s: no tmpfs can be made here (unshare -rm refused)\n", c.label.c_str());
            continue;
        }
        // Version A as it is, and the case's file listed beside it.
        ASSERT_TRUE(site.Publish(site.a, 2));
        std::vector<uint8_t> listBytes;
        ASSERT_TRUE(platform::ReadWholeFile(site.www + "/patch/FILELIST.DAT", listBytes));
        CFileList published;
        ASSERT_EQ(published.Parse(listBytes.data(), listBytes.size()), CFileList::ParseError::None);
        CFileListWriter list(2);
        for (const auto& [key, e] : published.Files())
            list.AddRecord(key, e.md5, e.size, static_cast<uint32_t>(e.name.size()), e.name);
        std::string listName = ".\\" + c.host;
        for (char& ch : listName)
            if (ch == '/') ch = '\\';
        list.AddFile(listName, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        ASSERT_TRUE(list.Write(site.www + "/patch/FILELIST.DAT"));
        ASSERT_TRUE(site.Install(site.a));
        if (c.old) tmp.Write("game/" + c.host, *c.old);
        platform::CreateFileRegistry()->SetDword("SOFTWARE\\Brimholt\\QOR_ENG", "PatchKey", 1);

        const std::string result = site.work + "/result";
        fs::remove_all(result);
        fs::remove_all(result + ".stage");
        fs::create_directories(result);
        const std::string log = site.work + "/patch.log";
        fs::remove(log);
        int pid;
        if (c.smallDisk) {
            const uint64_t kbytes = FolderBytes(site.game) / 1024 + 512;
            pid = StartChild("/usr/bin/unshare",
                             {"-rm", "/bin/sh", "-c", kOnSmallDisk, "sh", site.game, result, std::to_string(kbytes),
                              QOR_PATCH_PROGRAM},
                             site.game, log);
        } else {
            pid = StartChild(QOR_PATCH_PROGRAM, {"QOR"}, site.game, log);
        }
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitChild(pid, 120000), 1) << ReadFileText(log);
        const std::string left = c.smallDisk ? result : site.game;

        std::string error = c.error.empty() ? "Unable to find the requested file patch/" + c.host
                                            : "Cannot overwrite the file.[" + site.game + c.error;
        EXPECT_NE(ReadFileText(log).find("Patch Message: " + error + "\n"), std::string::npos)
            << ReadFileText(log) << site.http.Log();
        if (c.old) {
            EXPECT_EQ(ReadFileText(left + "/" + c.host), *c.old);
        } else {
            std::error_code ec;
            EXPECT_FALSE(fs::exists(left + "/" + c.host, ec));
        }
        EXPECT_FALSE(fs::exists(PartialFolder(left)));
        for (const auto& e : fs::recursive_directory_iterator(left))
            EXPECT_NE(e.path().extension(), ".DRZ") << e.path();
        if (!c.absent.empty()) {
            EXPECT_FALSE(fs::exists(left + "/" + c.absent));
        }
    }
}
