/*
 * Keeps the application's error report slot, with a separate report per thread when no report is
 * bound. It also turns a failed device call's result code into a name and a description.
 * SetDxError reads the text hook atomically, so a render device can install its table from another
 * thread while errors are being set.
 */
#include "engine/core/ErrorReport.h"

#include <atomic>
#include <cstdio>

CServiceSlot<CErrorReport> g_pErrorReport{"g_pErrorReport"};

namespace {

std::atomic<CErrorReport::DeviceErrorTextHook> g_deviceErrorHook{nullptr};

void DefaultDeviceErrorText(long result, std::string* name, std::string* description) {
    char buf[32];
    // The mask keeps only the low 32 bits, so a negative result such as -1 prints as 0xFFFFFFFF
    // even where long is 64 bits wide.
    std::snprintf(buf, sizeof(buf), "0x%08lX", static_cast<unsigned long>(result) & 0xFFFFFFFFul);
    *name = buf;
    *description = "Unknown error.";
}

}  // namespace

void CErrorReport::Set(uint32_t code, std::string text) {
    m_code = code;
    m_text = std::move(text);
}

void CErrorReport::SetDxError(uint32_t code, const char* sourceFile, int line, long result) {
    std::string name, description;
    DeviceErrorTextHook hook = g_deviceErrorHook.load();
    (hook ? hook : DefaultDeviceErrorText)(result, &name, &description);
    SetError(code, "File : %s\nLine : %d\n%s : %s", sourceFile ? sourceFile : "", line, name, description);
}

void CErrorReport::SetDeviceErrorTextHook(DeviceErrorTextHook hook) { g_deviceErrorHook.store(hook); }

CErrorReport& ErrorReport() {
    // Without a bound report each thread gets its own, so that two threads of
    // a tool never race on one string.
    if (g_pErrorReport.IsBound()) return g_pErrorReport.Get();
    static thread_local CErrorReport fallback;
    return fallback;
}
