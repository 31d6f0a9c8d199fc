/*
 * Tests the process helpers. InstanceLock is checked within one process, across fork and after a
 * holder is killed, and its path must land under $HOME/.cache/qor whatever XDG session variables
 * are set. Spawn must pass each argument untouched with no shell, resolve game-style paths and
 * bare names, and defer to a test hook when one is set. User-name fallback and the documents
 * folder are checked last.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/File.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/TempFolder.h"

namespace {

// Binary mode keeps the recorded bytes exactly as the stub wrote them.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True only when this pid is reaped and it exited normally with status 0; a child ended by a
// signal counts as a failure.
bool WaitOk(int pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(Process, InstanceLockIsHeldUntilReleased) {
    TempFolder tmp;
    ScopedEnv runtime("HOME", tmp.path().c_str());
    const char* name = "-Morvane-";
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(platform::InstanceLock::LockPath(name).rfind(tmp.path() + "/.cache/qor/qor-", 0), 0u);
    {
        platform::InstanceLock first(name);
        EXPECT_FALSE(first.HeldElsewhere());
        // A second lock object in the same process sees the name held, not only other processes.
        platform::InstanceLock second(name);
        EXPECT_TRUE(second.HeldElsewhere());
        EXPECT_FALSE(platform::InstanceLock("other name").HeldElsewhere());

        // Another process sees it held too.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // _exit skips the parent's atexit and gtest teardown in the child; exit code 0 means the
        // child saw the lock held.
        if (child == 0) ::_exit(platform::InstanceLock(name).HeldElsewhere() ? 0 : 1);
        EXPECT_TRUE(WaitOk(child));
    }
    // Both locks left scope, so their destructors released the name.
    EXPECT_FALSE(platform::InstanceLock(name).HeldElsewhere());

    // A lock held by a process is freed when that process ends, however it ends.
    int ready[2];
    // The pipe makes the parent wait until the holder has taken the lock; without it the check
    // below could run first.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        platform::InstanceLock held(name);
        char c = held.HeldElsewhere() ? 'n' : 'y';
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_TRUE(platform::InstanceLock(name).HeldElsewhere());
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // SIGKILL runs no destructor, so this release comes from the process ending.
    EXPECT_FALSE(platform::InstanceLock(name).HeldElsewhere());
}

TEST(Process, EveryCopyOfAUserMeetsAtOneLockWhateverItsSessionVariables) {
    // A copy started from a desktop session has a runtime folder (and maybe a
    // cache folder of its own); one started from su, ssh or cron has neither.
    struct Session {
        const char* name;
        const char* runtime;  // XDG_RUNTIME_DIR, or null
        const char* cache;    // XDG_CACHE_HOME, or null
    };
    TempFolder home;
    TempFolder elsewhere;
    const std::string runtime = elsewhere.Path("runtime");
    const std::string cache = elsewhere.Path("cache");
    ASSERT_TRUE(platform::CreateFolders(runtime));
    ASSERT_TRUE(platform::CreateFolders(cache));
    // The four sessions cover each presence combination of the two variables.
    const Session sessions[] = {
        {"no session variables", nullptr, nullptr},
        {"a runtime folder", runtime.c_str(), nullptr},
        {"a runtime and a cache folder", runtime.c_str(), cache.c_str()},
        {"a cache folder", nullptr, cache.c_str()},
    };
    ScopedEnv homeEnv("HOME", home.path().c_str());
    std::unique_ptr<platform::InstanceLock> first;
    {
        // The first lock is taken with a runtime folder set; the loop then asks from other
        // environments whether they meet the same lock.
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.c_str());
        first = std::make_unique<platform::InstanceLock>("-Morvane-");
    }
    ASSERT_FALSE(first->HeldElsewhere());
    for (const Session& s : sessions) {
        SCOPED_TRACE(s.name);
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", s.runtime);
        ScopedEnv cacheEnv("XDG_CACHE_HOME", s.cache);
        const std::string path = platform::InstanceLock::LockPath("-Morvane-");
        EXPECT_EQ(path.rfind(home.path() + "/.cache/qor/qor-", 0), 0u) << path;
        EXPECT_TRUE(platform::InstanceLock("-Morvane-").HeldElsewhere());
    }
    struct stat folder{};
    ASSERT_EQ(::stat((home.path() + "/.cache/qor").c_str(), &folder), 0);
    // Masking with 077 keeps only the group and other permission bits, which must all be clear.
    EXPECT_EQ(folder.st_mode & 077, 0u) << "others may write the lock's folder";
}

TEST(Process, SpawnPassesEveryArgumentAsGivenWithoutAShell) {
    TempFolder tmp;
    std::string out = tmp.Path("argv.txt");
    // The recording program: a shell script is fine as the stub, the spawn itself uses none.
    std::string stub =
        tmp.Write("Record.run", "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s|' \"$a\"; done > \"$OUT\"\n");
    // The stub writes $0 and each argument, each followed by '|', into $OUT; 0755 makes it
    // executable.
    ASSERT_EQ(::chmod(stub.c_str(), 0755), 0);
    ScopedEnv target("OUT", out.c_str());

    // A space, shell syntax, a glob and an empty string would each be split, expanded or dropped
    // if a shell ran them.
    const std::vector<std::string> args = {"go", "two words", "$HOME; touch pwned", "*", ""};
    int pid = -1;
    // The backslash and the lower-case name still reach Record.run, as $0 in the output shows.
    ASSERT_TRUE(platform::Spawn(tmp.path() + "\\record.RUN", args, &pid));  // a game path, any case
    ASSERT_TRUE(WaitOk(pid));
    // The final "||" is the empty last argument, kept as its own argument.
    EXPECT_EQ(ReadText(out), tmp.path() + "/Record.run|go|two words|$HOME; touch pwned|*||");
    EXPECT_FALSE(std::ifstream(tmp.Path("pwned")).good());

    EXPECT_FALSE(platform::Spawn(tmp.Path("Missing.run"), {}, &pid));
    // A failed spawn leaves pid at -1.
    EXPECT_EQ(pid, -1);
    EXPECT_FALSE(platform::Spawn("", {}));
    ASSERT_TRUE(platform::Spawn("true", {}, &pid));  // a bare name is looked for along $PATH
    EXPECT_TRUE(WaitOk(pid));
}

TEST(Process, ASpawnHookRecordsInsteadOfStarting) {
    std::vector<std::pair<std::string, std::vector<std::string>>> spawned;
    // While set, the hook's return value becomes Spawn's result and nothing is started.
    platform::SetSpawnHook([&](const std::string& program, const std::vector<std::string>& args) {
        spawned.emplace_back(program, args);
        return program == "QOR.run";
    });
    EXPECT_TRUE(platform::Spawn("QOR.run", {"go"}));
    EXPECT_FALSE(platform::Spawn("QORPatch.run", {"1.5", "dump.dmp"}));
    // Clearing the hook lets later tests spawn for real.
    platform::SetSpawnHook(nullptr);
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0].second, std::vector<std::string>{"go"});
    EXPECT_EQ(spawned[1].first, "QORPatch.run");
    EXPECT_EQ(spawned[1].second, (std::vector<std::string>{"1.5", "dump.dmp"}));
}

TEST(Process, UserNameFallsBackToUnknown) {
    struct Case {
        const char* account;
        const char* variable;
        const char* expected;
    } cases[] = {{"kim", "lee", "kim"},
                 {nullptr, "lee", "lee"},
                 {"", "lee", "lee"},
                 {nullptr, nullptr, "Unknown"},
                 {"", "", "Unknown"}};
    // The account name wins unless null or empty; then the variable; then "Unknown".
    for (const Case& c : cases) EXPECT_EQ(platform::PickUserName(c.account, c.variable), c.expected);
    EXPECT_FALSE(platform::UserName().empty());
}

TEST(Process, DocumentsFolderFollowsTheUsersFolders) {
    TempFolder tmp;
    ScopedEnv home("HOME", tmp.path().c_str());
    {
        ScopedEnv documents("XDG_DOCUMENTS_DIR", "/srv/docs");
        EXPECT_EQ(platform::DocumentsFolder(), "/srv/docs");
    }
    ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
    // With XDG_DOCUMENTS_DIR unset, a Documents folder in home is used only once it exists, which
    // writing a file into it brings about.
    EXPECT_EQ(platform::DocumentsFolder(), tmp.path());  // no Documents folder: home
    tmp.Write("Documents/keep", "");
    EXPECT_EQ(platform::DocumentsFolder(), tmp.path() + "/Documents");
}
