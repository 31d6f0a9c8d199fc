/*
 * Starts programs under test with a chosen environment, folder and output, waits for them within a
 * bound, and lays out the folders and options file a client run uses. StartProgram and
 * WaitForProgram form a pair: with ownGroup the child leads its own process group, so a wait that
 * runs out kills the whole group. ProgramHome supplies the Env entries that StartProgram lays over
 * the inherited environment.
 */
#include "tests/program/ProgramRun.h"
#include "tests/fixtures/TestTime.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Options.h"

pid_t StartProgram(const ProgramStart& start) {
    std::vector<std::string> all;
    // The given entries replace inherited ones; the sound library's own settings are the machine's.
    auto overridden = [&start](const std::string& entry) {
        if (entry.rfind("ALSOFT_", 0) == 0) return true;
        // The key keeps its '=', so "HOME=/a" matches only "HOME=..." and not "HOMEDIR=...".
        const std::string key = entry.substr(0, entry.find('=') + 1);
        for (const std::string& e : start.env)
            if (e.rfind(key, 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!overridden(*e)) all.push_back(*e);
    all.insert(all.end(), start.env.begin(), start.env.end());
    // The argument and environment arrays are built before fork, so the child only calls setpgid,
    // chdir, open, dup2 and execve; the pointers stay valid because `all` and `words` outlive
    // execve.
    std::vector<char*> envp, argv;
    for (std::string& s : all) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = start.args;
    words.insert(words.begin(), start.program);
    for (std::string& s : words) argv.push_back(s.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (start.ownGroup) setpgid(0, 0);
        // 126 marks a failed setup in the child and 127 a failed execve, so they can be told apart
        // from the program's own exit codes.
        if (chdir(start.folder.c_str()) != 0) _exit(126);
        if (!start.errors.empty()) {
            // The file is truncated and takes both standard output and standard error.
            const int fd = open(start.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
            close(fd);
        } else if (start.errorsFd >= 0) {
            if (dup2(start.errorsFd, 1) < 0 || dup2(start.errorsFd, 2) < 0) _exit(126);
        }
        execve(start.program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // Set here as well, so that a signal to the group right after the start reaches the child.
    if (child > 0 && start.ownGroup) setpgid(child, child);
    return child;
}

int WaitForProgram(pid_t child, std::chrono::milliseconds bound, bool ownGroup) {
    const auto end = test_time::Deadline(bound);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        const pid_t r = waitpid(child, &status, WNOHANG);
        // A child ended by a signal reads like a shell status: SIGTERM (15) gives 143.
        if (r == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A bound that runs out kills the child, or its whole group, and reaps it before returning -1.
    kill(ownGroup ? -child : child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

bool StartClientWindowed(const std::string& configHome) {
    std::error_code error;
    // A failed directory creation is not checked here; it shows as a failed open in the returned
    // stream state.
    std::filesystem::create_directories(configHome + "/qor", error);
    std::ofstream file(configHome + "/qor/registry.txt");
    file << "qor-registry 1\ndword\t" << kOptionsKeyPath << "\tWindowMode\t1\n";
    return file.flush().good();
}

ProgramHome::ProgramHome(const std::string& folder)
    : runtime(folder + "/runtime"), config(folder + "/config"), documents(folder + "/documents") {}

bool ProgramHome::Make() const {
    std::error_code error;
    for (const std::string* sub : {&runtime, &config, &documents}) {
        std::filesystem::create_directories(*sub, error);
        if (error) return false;
    }
    // The runtime folder, which is also HOME, is restricted to its owner.
    return chmod(runtime.c_str(), 0700) == 0;
}

std::vector<std::string> ProgramHome::Env(const std::vector<std::string>& more) const {
    std::vector<std::string> env = {"HOME=" + runtime, "XDG_CONFIG_HOME=" + config, "XDG_DOCUMENTS_DIR=" + documents,
                                    "LSAN_OPTIONS=suppressions=" LSAN_SYSTEM_SUPPRESSIONS};
    for (const std::string& entry : more) {
        // A later entry replaces an earlier one with the same key: "HOME=/x" drops the default
        // HOME.
        const std::string key = entry.substr(0, entry.find('=')) + "=";
        std::erase_if(env, [&key](const std::string& e) { return e.rfind(key, 0) == 0; });
        env.push_back(entry);
    }
    return env;
}
