#include "patcher/PatchApp.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "patcher/PatchEngine.h"
#include "patcher/PatchStrings.h"
#include "patcher/TextPatchView.h"
#include "patcher/ZEMPatchDlg.h"
#include "patcher/mail/ZEMErrorDlg.h"
#include "platform/Dialog.h"
#include "platform/File.h"
#include "platform/Ini.h"
#include "platform/MessageSink.h"
#include "platform/Process.h"
#include "platform/StopSignals.h"

PatchAppMode ChooseMode(const std::string& commandLine, std::string* dumpName) {
    if (commandLine.find(".dmp") != std::string::npos) {
        if (dumpName) {
            size_t blank = commandLine.find(' ');
            *dumpName = blank == std::string::npos ? commandLine : commandLine.substr(blank + 1);
        }
        return PatchAppMode::CrashReport;
    }
    if (commandLine.empty() || commandLine == "QOR") return PatchAppMode::Patch;
    return PatchAppMode::Unknown;
}

uint16_t LanguageIdOf(const std::string& language, std::string* error) {
    if (language == "KOR") return kLanguageKorean;
    if (language == "ENG" || language == "USA" || language == "SG") return kLanguageEnglish;
    if (error) *error = language.empty() ? "Unknown LanguageID!" : "Unknown LanguageID!!";
    return 0;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i) line += ' ';
        line += arguments[i];
    }
    return line;
}

namespace {

int RunPatchDialog(uint16_t languageId, const std::string& commandLine, const std::string& folder) {
    CZEMPatchDlg dialog(languageId);
    if (!dialog.LoadPatchConfig(commandLine, folder)) return dialog.Engine().ErrorText().empty() ? 0 : 1;
    dialog.OnInitDialog();
    return dialog.RunModal();
}

int RunPatch(uint16_t languageId, const std::string& commandLine, const std::string& folder,
             std::unique_ptr<platform::InstanceLock>& lock) {
    // The display is checked before FLTK touches it: FLTK's own failure ends the process.
    if (platform::StartDialogs()) return RunPatchDialog(languageId, commandLine, folder);
    // Without a display the patch still runs, reporting on standard error.
    CTextPatchView view;
    CPatchEngine engine(languageId, view);
    if (!engine.LoadPatchConfig(commandLine, folder)) return engine.ErrorText().empty() ? 0 : 1;
    // No window to paint: the worker may start at once.
    engine.SetReady();
    engine.StartWorker();
    // A stop signal cancels like the dialog's Cancel: the transfer ends and its part goes.
    while (!(engine.Flags() & PATCH_FLAG_WORKER_DONE)) {
        if (platform::StopRequested()) engine.Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (platform::StopRequested()) {
        engine.WaitWorker();
        std::fprintf(stderr,
                     "QORPatch: stopped by a signal; the files that came are kept, and the next run fetches the "
                     "file that was on its way again from its beginning\n");
        return 1;
    }
    // The relaunched patcher takes the lock once this one lets it go.
    lock.reset();
    int launcher = -1;
    PatchHandOverChoice choice = engine.HandOver(&launcher);
    if (!choice.close) return 0;
    std::string error = engine.ErrorText();
    if (!error.empty()) platform::ShowMessage("Patch Message", error);
    if (!choice.launcherArgument || !error.empty()) return 1;
    // A key-file update hands the patch over to the launcher, which runs the
    // new patcher: a script waiting for this process sees the whole patch
    // end, with its status.
    return launcher > 0 ? platform::WaitForProcess(launcher) : 0;
}

int RunCrashReport(uint16_t languageId, const std::string& commandLine, const std::string& dumpName,
                   const std::string& folder) {
    if (!platform::StartDialogs()) {
        if (dumpName.empty())
            std::fprintf(stderr, "QORPatch: no display for the crash report.\n");
        else
            std::fprintf(stderr, "QORPatch: no display for the crash report; the dump %s is kept.\n", dumpName.c_str());
        return 1;
    }
    CZEMErrorDlg dialog(languageId);
    dialog.SetDumpName(dumpName, folder);
    dialog.SetCommandLine("QORPatch.run " + commandLine);
    dialog.OnInitDialog();
    return dialog.RunModal();
}

}  // namespace

int RunPatchApp(const std::string& commandLine, const std::string& folder) {
    // Before anything can show a box: SIGTERM, SIGINT and SIGHUP close a box, cancel
    // a patch and end every path.
    platform::StopSignalsInstalled stopSignals;
    auto lock = std::make_unique<platform::InstanceLock>("Morvane");
    if (lock->HeldElsewhere()) {
        // A script or player must not take this for a finished patch.
        const char* text = "QORPatch is already running; this one ends without patching.";
        if (platform::DialogDisplayAvailable()) std::fprintf(stderr, "QORPatch: %s\n", text);
        platform::ShowMessage("Patch Message", text);  // standard error when there is no display
        return 1;
    }
    if (!lock->Failure().empty()) {
        // Without the lock a second patcher could write the same files at once.
        std::fprintf(stderr, "QORPatch: the lock that keeps one patcher per user cannot be made: %s; this one ends "
                             "without patching.\n", lock->Failure().c_str());
        return 1;
    }

    std::string error;
    uint16_t languageId = LanguageIdOf(
        platform::GetProfileString("INFO", "LANGUAGE", "", platform::HostPath(folder + "/VAZE.INI")), &error);
    if (!languageId) {
        platform::ShowMessage("Patch Error", error);
        return 1;
    }

    std::string dumpName;
    switch (ChooseMode(commandLine, &dumpName)) {
        case PatchAppMode::Patch:
            return RunPatch(languageId, commandLine, folder, lock);
        case PatchAppMode::CrashReport:
            return RunCrashReport(languageId, commandLine, dumpName, folder);
        case PatchAppMode::Unknown:
            // A start the patcher does not know: the text is shown, then the
            // crash report opens without a dump, so a report can still be sent.
            platform::ShowMessage("", commandLine);
            if (platform::StopRequested()) return 1;
            return RunCrashReport(languageId, commandLine, std::string(), folder);
    }
    return 0;
}
