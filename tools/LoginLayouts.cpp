/*
 * Builds the screens before the lobby as layout specs and writes them into a package through
 * BuildLayout: login, replay list, channel choice, and nickname choice and creation. It also makes
 * the sample folder's media: two solid gauge textures, and three sine tones encoded as Ogg streams
 * for the music and the click sound. Each chain of Add calls stops at the first failure and
 * returns 1 or 0. The buttons name kSampleClickSound, and AddLoginMedia stores a tone under that
 * same name.
 */
#include "tools/LoginLayouts.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/GfxTypes.h"
#include "tools/DdsWriter.h"
#include "tools/OggWriter.h"
#include "tools/PackageWriter.h"
#include "tools/UiLayouts.h"
#include "ui/UiEditBox.h"

// Fills one second of 16-bit samples at 22050 a second, two bytes each, so the buffer holds 44100
// bytes. Each sample is a sine of peak 3000, about a tenth of the 16-bit range.
std::vector<uint8_t> SampleTune(double frequency) {
    constexpr uint32_t kRate = 22050;
    std::vector<uint8_t> pcm(kRate * 2);
    // Loops over samples, not bytes: pcm.size() / 2 is 22050.
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // At 330 Hz one whole cycle spans 22050 / 330, about 67 samples.
        const auto v = static_cast<int16_t>(3000.0 * std::sin(2.0 * 3.14159265358979 * frequency * t));
        // Stores the low byte first, then the high byte taken by the shift and mask: v = -2
        // (0xFFFE) is stored as 0xFE, 0xFF.
        pcm[2 * i] = static_cast<uint8_t>(v & 0xFF);
        pcm[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    return EncodeOgg(pcm, 1, kRate);
}

LayoutFileSpec LoginLayout() {
    LayoutFileSpec spec = WindowLayout("WND_LOGIN", 0, 0, 1024, 768);
    // A grey that the back buffer holds exactly; the screen's centre shows it.
    spec.window.colour[0] = spec.window.colour[1] = spec.window.colour[2] = 0.8f;
    // The controls sit near the centre: labels at x 380 and boxes at 470. The 58-high login button
    // at 660 spans both rows, from 300 to 358.
    spec.children = {
        StaticRecord("ID_STATIC_ID", 380, 300, 80, 24, "ID"),
        EditBoxRecord("ID_EDIT_ID", 470, 300, 180, 24),
        StaticRecord("ID_STATIC_PASS", 380, 334, 80, 24, "Password"),
        EditBoxRecord("ID_EDIT_PASS", 470, 334, 180, 24, CUiEditBox::kStylePassword),
        ButtonRecord("ID_BUTTON_LOGIN", 660, 300, 80, 58, "Login", kSampleClickSound),
        ButtonRecord("ID_BUTTON_HOMEPAGE", 380, 430, 110, 28, "Home page"),
        ButtonRecord("ID_BUTTON_JOIN", 500, 430, 110, 28, "Join"),
        ButtonRecord("ID_BUTTON_REPLAY", 620, 430, 120, 28, "Replays"),
        ButtonRecord("ID_BUTTON_EXIT", 900, 720, 100, 28, "Exit"),
    };
    return spec;
}

LayoutFileSpec ReplayListLayout() {
    LayoutFileSpec spec = WindowLayout("WND_REPLAY_LIST", 0, 0, 400, 320);
    // The client marks the chosen row with a light grey of its own: dark
    // names on a light list read on it, on the row under the pointer and on
    // the others.
    LayoutRecordSpec list = ListBoxRecord("ID_LIST_MAIN", 10, 10, 380, 250, 1, 10, 20);
    // Dark ink for the list's text, passed to ListBoxPart, whose result replaces the part that
    // ListBoxRecord made.
    const float ink[4] = {0.05f, 0.05f, 0.1f, 1.0f};
    list.part = ListBoxPart(1, 10, 20, ink, 0);
    // The list itself is near white and its first nested record light blue, so the dark ink reads
    // on both.
    Tint(list, 0.95f, 0.95f, 0.9f);
    Tint(list.nested.front(), 0.75f, 0.85f, 1.0f);
    spec.children = {
        list,
        ButtonRecord("ID_BUTTON_START", 180, 280, 100, 28, "Start"),
        ButtonRecord("ID_BUTTON_EXIT", 290, 280, 100, 28, "Close"),
    };
    return spec;
}

LayoutFileSpec SelectChannelLayout() {
    // The window is centred on the 1024 x 768 screen: (1024 - 500) / 2 = 262 and (768 - 500) / 2 =
    // 134.
    LayoutFileSpec spec = WindowLayout("WND_SELECT_CHANNEL", 262, 134, 500, 500);
    // Ten rows numbered 1 to 10, 40 apart: row 10 at y 380 ends at 410, above the buttons at 450.
    // Each 20-high check box is set 6 rows into its row.
    for (int i = 1; i <= 10; ++i) {
        const float y = 20.0f + 40.0f * static_cast<float>(i - 1);
        spec.children.push_back(CheckButtonRecord("ID_CHECKBUTTON_CHANNEL_" + std::to_string(i), 20, y + 6, 20, 20, {},
                                                  false, kCheckedBox));
        spec.children.push_back(StaticRecord("ID_STATIC_CHANNEL" + std::to_string(i), 50, y, 150, 30));
    }
    spec.children.push_back(ButtonRecord("ID_BUTTON_JOIN", 280, 450, 100, 30, "Join", kSampleClickSound));
    spec.children.push_back(ButtonRecord("ID_BUTTON_BACK", 390, 450, 100, 30, "Back"));
    return spec;
}

LayoutFileSpec SelectNicknameLayout() {
    // Centred like the channel window: (1024 - 600) / 2 = 212 and (768 - 400) / 2 = 184.
    LayoutFileSpec spec = WindowLayout("WND_SELECT_NICKNAME", 212, 184, 600, 400);
    // Headings over the columns of numbers.
    spec.children.push_back(Centred(StaticRecord("ID_STATIC_HEAD_WIN", 400, 2, 80, 16, "Wins")));
    spec.children.push_back(Centred(StaticRecord("ID_STATIC_HEAD_LOSE", 490, 2, 80, 16, "Losses")));
    spec.children.push_back(Centred(StaticRecord("ID_STATIC_HEAD_DISCOUNT", 330, 222, 60, 16, "Leaves")));
    spec.children.push_back(Centred(StaticRecord("ID_STATIC_HEAD_DISPOINT", 400, 222, 60, 16, "Points")));
    // Three rows 70 apart, at y 20, 90 and 160. The third ends at 220, just above the headings at
    // 222.
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        const float y = 20.0f + 70.0f * static_cast<float>(i - 1);
        // The row's texts let a click through to the row.
        spec.children.push_back(CheckButtonRecord("ID_CHECKBUTTON_BAR_" + n, 10, y, 580, 60, {}, false, kCheckedFrame));
        // The rank's text is written over its icon, which fills the box, and
        // the others on white boxes: centred, they stand clear of the edges.
        spec.children.push_back(Centred(LabelOnButton("ID_STATIC_CLASS" + n, 20, y + 5, 200, 24)));
        spec.children.push_back(Centred(LabelOnButton("ID_STATIC_NICK" + n, 230, y + 5, 160, 24)));
        spec.children.push_back(Centred(LabelOnButton("ID_STATIC_WIN" + n, 400, y + 5, 80, 24)));
        spec.children.push_back(Centred(LabelOnButton("ID_STATIC_LOSE" + n, 490, y + 5, 80, 24)));
    }
    spec.children.push_back(StaticRecord("ID_STATIC_DISGRACE", 20, 240, 300, 24));
    spec.children.push_back(Centred(StaticRecord("ID_STATIC_DISCOUNT", 330, 240, 60, 24)));
    spec.children.push_back(Centred(StaticRecord("ID_STATIC_DISPOINT", 400, 240, 60, 24)));
    spec.children.push_back(StaticRecord("ID_STATIC_DISHELP", 20, 270, 560, 24));
    spec.children.push_back(ButtonRecord("ID_BUTTON_JOIN", 20, 350, 120, 30, "Join", kSampleClickSound));
    spec.children.push_back(ButtonRecord("ID_BUTTON_NICKMAKE", 160, 350, 120, 30, "Make"));
    spec.children.push_back(ButtonRecord("ID_BUTTON_DELETE", 300, 350, 120, 30, "Delete"));
    spec.children.push_back(ButtonRecord("ID_BUTTON_BACK", 460, 350, 120, 30, "Back"));
    return spec;
}

LayoutFileSpec CreateNicknameLayout() {
    LayoutFileSpec spec = WindowLayout("WND_CREATE_NICKNAME", 0, 0, 360, 160);
    spec.children = {
        StaticRecord("ID_STATIC_INFO", 10, 10, 340, 40),
        EditBoxRecord("ID_EDIT_NICKNAME", 10, 60, 340, 26),
        ButtonRecord("ID_BUTTON_OK", 140, 110, 100, 30, "OK"),
        ButtonRecord("ID_BUTTON_CANCEL", 250, 110, 100, 30, "Cancel"),
    };
    return spec;
}

// Adds the five layouts in order, and a failed Add skips the rest. The later results serve
// directly as conditions, which means the same as the first call's != 0.
int AddLoginLayouts(CPackageWriter& package) {
    // Layouts are read as they lie in the package: no digest.
    bool ok = package.Add("LOGIN.DUI", BuildLayout(LoginLayout()), false) != 0;
    ok = ok && package.Add("REPLAY_LIST.DUI", BuildLayout(ReplayListLayout()), false);
    ok = ok && package.Add("SELECT_CHANNEL.DUI", BuildLayout(SelectChannelLayout()), false);
    ok = ok && package.Add("SELECT_NICKNAME.DUI", BuildLayout(SelectNicknameLayout()), false);
    ok = ok && package.Add("CREATE_NICKNAME.DUI", BuildLayout(CreateNicknameLayout()), false);
    return ok ? 1 : 0;
}

// The two channel-gauge pieces are 8 x 14 solid green and red. The tones are 330 Hz and 392 Hz for
// the login and lobby music and 880 Hz for the click, each one second long.
int AddLoginMedia(CPackageWriter& package) {
    bool ok = package.Add("SELECT_CHANNEL_GRAPH_GREEN.DDS",
                          CDdsWriter::Solid(platform::FMT_A8R8G8B8, 8, 14, 0xFF30C040u)) != 0;
    ok = ok &&
         package.Add("SELECT_CHANNEL_GRAPH_RED.DDS", CDdsWriter::Solid(platform::FMT_A8R8G8B8, 8, 14, 0xFFE03020u));
    ok = ok && package.Add("BGM-LOGIN.OGG", SampleTune(330.0));
    ok = ok && package.Add("BGM-LOBBY.OGG", SampleTune(392.0));
    ok = ok && package.Add(kSampleClickSound, SampleTune(880.0));
    return ok ? 1 : 0;
}
