// Entry of the game client. Started by the patcher as "QOR.run go" in the game folder.
#include <string>

#include "app/ClientEntry.h"
#include "app/GameApp.h"
#include "platform/GfxSystem.h"
#include "platform/Input.h"
#include "platform/Window.h"

int main(int argc, char** argv) {
    std::string whole;
    // Joins the arguments after the program name with single spaces, so argv {prog, "go", "x"}
    // gives "go x"; with no arguments it stays empty.
    for (int i = 1; i < argc; ++i) whole += (i > 1 ? " " : "") + std::string(argv[i]);
    ClientEntryHooks hooks;
    // The hook builds the client on the command line and fits it with an SDL window, the GL system
    // and SDL input from that window's id.
    hooks.makeApp = [](const std::string& commandLine) {
        auto app = std::make_unique<CGameApp>(commandLine);
        app->SetWindowMaker([](const std::string& title, int width, int height, bool windowed, std::string* error) {
            return platform::CreateSdlWindow(title, width, height, windowed, true, error);
        });
        app->SetSystemMaker([] { return std::make_unique<platform::CGfxGlSystem>(); });
        app->SetInputMaker([](platform::CWindow* window) { return platform::CreateSdlInputSystem(window->Id()); });
        return app;
    };
    // The first argument alone goes first, or an empty string when there is none.
    return ClientMain(argc > 1 ? argv[1] : "", whole, hooks);
}
