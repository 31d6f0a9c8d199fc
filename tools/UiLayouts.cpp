#include "tools/UiLayouts.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <variant>
#include <vector>

#include "platform/GfxTypes.h"
#include "tools/ChatLayouts.h"
#include "tools/DdsWriter.h"
#include "tools/PackageWriter.h"

namespace {

constexpr uint32_t kButton = 0x10000001, kCombo = 0x10000002, kList = 0x10000003, kGauge = 0x10000004,
                   kSlider = 0x10000005, kScroll = 0x10000006, kEdit = 0x10000007, kStatic = 0x10000008,
                   kCheck = 0x10000009;
// The check button's style bit that centres its caption on it.
constexpr uint32_t kCheckCaptionCentred = 0x40000000;
// A control with this flag returns no input: the pointer passes to what lies under it.
constexpr uint32_t kFlagTakesNoInput = 0x8;
// A static's style bit that centres its text in its box.
constexpr uint32_t kStaticCentreText = 0x100;

LayoutRecordSpec Record(uint32_t type, const std::string& name, float x, float y, float w, float h) {
    LayoutRecordSpec r;
    r.type = type;
    r.name = name;
    r.rect[0] = x;
    r.rect[1] = y;
    r.rect[2] = w;
    r.rect[3] = h;
    return r;
}

LayoutButtonPart ButtonFields(const std::string& caption, bool check) {
    LayoutButtonPart p;
    p.caption = caption;
    p.withCheckShift = check;
    p.checkShift = check ? 1 : 0;
    return p;
}

}  // namespace

LayoutRecordSpec StaticRecord(const std::string& name, float x, float y, float w, float h, const std::string& text) {
    LayoutRecordSpec r = Record(kStatic, name, x, y, w, h);
    const float black[4] = {0, 0, 0, 1};
    r.part = StaticPart(text, black, 0, 0, 0, 0);
    // A label stands on its window: the small font leaves no margin, so on
    // a box of its own its text would start on the box's left edge.
    if (!text.empty()) r.colour[3] = 0.0f;
    return r;
}

LayoutRecordSpec LabelOnButton(const std::string& name, float x, float y, float w, float h, const std::string& text) {
    LayoutRecordSpec r = StaticRecord(name, x, y, w, h, text);
    r.flags |= kFlagTakesNoInput;
    return r;
}

LayoutRecordSpec ButtonRecord(const std::string& name, float x, float y, float w, float h, const std::string& caption,
                              const std::string& clickSound) {
    LayoutRecordSpec r = Record(kButton, name, x, y, w, h);
    Tint(r, 0.3f, 0.5f, 0.9f);
    LayoutButtonPart part = ButtonFields(caption, false);
    part.clickSound = clickSound;
    r.part = ButtonPart(part);
    return r;
}

LayoutRecordSpec CheckButtonRecord(const std::string& name, float x, float y, float w, float h,
                                   const std::string& caption, bool onDark, const std::string& checkedImage) {
    LayoutRecordSpec r = Record(kCheck, name, x, y, w, h);
    Tint(r, 0.9f, 0.6f, 0.1f);
    LayoutButtonPart part = ButtonFields(caption, true);
    part.stateImage[2] = checkedImage;
    // A check button draws its caption beside itself, on the screen's light
    // ground, unless it is a tab wide enough to carry the caption inside:
    // dark letters read on both.
    const float dark[4] = {0.08f, 0.08f, 0.12f, 1.0f}, light[4] = {1, 1, 1, 1};
    const float* ink = onDark ? light : dark;
    std::copy(ink, ink + 4, std::begin(part.captionColour));
    if (!caption.empty() && w >= 2 * h) r.flags |= kCheckCaptionCentred;
    r.part = ButtonPart(part);
    return r;
}

const char* const kCheckedBox = "CHECKED_BOX.DDS";
const char* const kCheckedFrame = "CHECKED_FRAME.DDS";

int AddCheckedPictures(CPackageWriter& textures) {
    // Wide and flat like the bars it mostly frames, so the stretched edge
    // stays a thin line on a bar and still shows on a card. The face is white:
    // under the tint it is the button's own colour.
    constexpr uint32_t kWidth = 64, kHeight = 16;
    std::vector<uint32_t> frame(kWidth * kHeight, 0xFFFFFFFFu);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) frame[y * kWidth + x] = 0xFF000000u;
    // A toggle box checked carries a bold dark tick in a dark border: an
    // empty box reads as off, a ticked one as on, whatever its tint.
    constexpr uint32_t kBox = 16;
    std::vector<uint32_t> box(kBox * kBox, 0xFFFFFFFFu);
    auto ink = [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < static_cast<int32_t>(kBox) && y < static_cast<int32_t>(kBox))
            box[static_cast<size_t>(y) * kBox + static_cast<size_t>(x)] = 0xFF000000u;
    };
    for (int32_t i = 0; i < static_cast<int32_t>(kBox); ++i) {
        ink(i, 0);
        ink(i, kBox - 1);
        ink(0, i);
        ink(kBox - 1, i);
    }
    // The tick: down from (3, 8) to (6, 11), then up to (12, 4), three pixels thick.
    for (int32_t t = 0; t <= 3; ++t)
        for (int32_t w = 0; w < 3; ++w) ink(3 + t, 7 + t + w);
    for (int32_t t = 0; t <= 6; ++t)
        for (int32_t w = 0; w < 3; ++w) ink(6 + t, 9 - t + w);
    bool ok = textures.Add(kCheckedBox, CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kBox, kBox, box)) != 0;
    ok = ok && textures.Add(kCheckedFrame, CDdsWriter::FromArgb(platform::FMT_A8R8G8B8, kWidth, kHeight, frame));
    return ok ? 1 : 0;
}

LayoutRecordSpec ScrollBarRecord(const std::string& name, float x, float y, float w, float h) {
    LayoutRecordSpec r = Record(kScroll, name, x, y, w, h);
    Tint(r, 0.5f, 0.5f, 0.5f);
    r.nested = {ButtonRecord("MID_FrontCtrl", 0, 0, w, 20), ButtonRecord("MID_SideButton1", 0, 0, w, w),
                ButtonRecord("MID_SideButton2", 0, h - w, w, w)};
    return r;
}

LayoutRecordSpec ListBoxRecord(const std::string& name, float x, float y, float w, float h, uint32_t columns,
                               uint32_t rows, float scrollBarWidth) {
    LayoutRecordSpec r = Record(kList, name, x, y, w, h);
    Tint(r, 0.1f, 0.2f, 0.3f);
    const float white[4] = {1, 1, 1, 1};
    r.part = ListBoxPart(columns, rows, scrollBarWidth, white, 0);
    LayoutRecordSpec marking = StaticRecord("MID_ItemMarking", 0, 0, w - scrollBarWidth, rows ? h / rows : h);
    Tint(marking, 0.3f, 0.3f, 0.6f);
    r.nested = {marking, ScrollBarRecord("MID_Scroll", w - scrollBarWidth, 0, scrollBarWidth, h)};
    return r;
}

LayoutRecordSpec ComboBoxRecord(const std::string& name, float x, float y, float w, float h, float buttonWidth,
                                float listHeight, uint32_t listRows) {
    LayoutRecordSpec r = Record(kCombo, name, x, y, w, h);
    // The chosen item is written on the control in the default dark letters:
    // a light face keeps it readable.
    Tint(r, 0.92f, 0.92f, 0.88f);
    r.part = ComboBoxPart(buttonWidth, listHeight, listRows);
    r.nested = {CheckButtonRecord("MID_Button", w - buttonWidth, 0, buttonWidth, h),
                ListBoxRecord("MID_List", 0, h, w, listHeight, 1, listRows, 20)};
    return r;
}

LayoutRecordSpec GaugeRecord(const std::string& name, float x, float y, float w, float h, float headLength) {
    LayoutRecordSpec r = Record(kGauge, name, x, y, w, h);
    Tint(r, 0.15f, 0.15f, 0.15f);
    r.part = GaugePart(headLength);
    LayoutRecordSpec fill = StaticRecord("MID_Front", 0, 0, 0, h);
    Tint(fill, 0.1f, 0.8f, 0.1f);
    LayoutRecordSpec head = StaticRecord("MID_FRONTHEAD", 0, 0, headLength, h);
    Tint(head, 0.9f, 0.9f, 0.2f);
    r.nested = {fill, head};
    return r;
}

LayoutRecordSpec SliderRecord(const std::string& name, float x, float y, float w, float h, float thumbLength) {
    LayoutRecordSpec r = Record(kSlider, name, x, y, w, h);
    Tint(r, 0.4f, 0.4f, 0.4f);
    r.part = SliderPart(thumbLength);
    r.nested = {ButtonRecord("MID_FrontCtrl", 0, 0, thumbLength, h)};
    return r;
}

LayoutRecordSpec EditBoxRecord(const std::string& name, float x, float y, float w, float h, uint32_t style) {
    LayoutRecordSpec r = Record(kEdit, name, x, y, w, h);
    r.flags = style;
    const float black[4] = {0, 0, 0, 1};
    r.part = EditBoxPart(black, 0, 0, true);
    return r;
}

LayoutFileSpec FramedWindow(const std::string& name) {
    LayoutFileSpec spec;
    spec.window.name = name;
    spec.window.rect[2] = 200;
    spec.window.rect[3] = 80;
    spec.window.part = {LayoutFloat(0), LayoutFloat(0), LayoutFloat(0), LayoutFloat(0)};
    // The text static is sized to the text: its own dark ground is the
    // frame's inside, under light letters that the marked-up colours (a
    // yellow title, a red price) read on too.
    spec.children = {LightLabel(StaticRecord("ID_STT_STRING", 8, 8, 100, 20), true)};
    const char* decor[] = {"ID_STT_SIDE_DECOR1",     "ID_STT_SIDE_DECOR2",     "ID_STT_SIDE_DECOR3",
                           "ID_STT_SIDE_DECOR4",     "ID_STT_SIDE_TOP_DECOR",  "ID_STT_SIDE_BOTTOM_DECOR",
                           "ID_STT_SIDE_LEFT_DECOR", "ID_STT_SIDE_RIGHT_DECOR"};
    for (const char* d : decor) {
        LayoutRecordSpec s = StaticRecord(d, 0, 0, 8, 8);
        Tint(s, 0.8f, 0.7f, 0.4f);
        spec.children.push_back(s);
    }
    return spec;
}

LayoutFileSpec TooltipLayout() { return FramedWindow("WND_TOOLTIP"); }

LayoutFileSpec MessageBoxLayout() {
    LayoutFileSpec spec = FramedWindow("WND_MESSAGE_BOX");
    LayoutRecordSpec background = StaticRecord("ID_STT_BG_DECOR", 8, 8, 100, 40);
    Tint(background, 0.1f, 0.1f, 0.25f);
    // The text shows in light letters on the dark background, not on a white
    // strip of its own (the box trims the text's height to the lines).
    for (LayoutRecordSpec& child : spec.children)
        if (child.name == "ID_STT_STRING") child = LightLabel(child, false);
    // The background first, so that the text and the buttons are drawn over it.
    spec.children.insert(spec.children.begin(), background);
    spec.children.push_back(ButtonRecord("ID_BTN_OK", 0, 0, 60, 24, "OK"));
    spec.children.push_back(ButtonRecord("ID_BTN_CANCEL", 0, 0, 60, 24, "Cancel"));
    return spec;
}

LayoutFileSpec AllControlsLayout() {
    LayoutFileSpec spec;
    spec.window.name = "WND_ALL_CONTROLS";
    spec.window.rect[0] = 100;
    spec.window.rect[1] = 100;
    spec.window.rect[2] = 600;
    spec.window.rect[3] = 400;
    Tint(spec.window, 0.85f, 0.85f, 0.85f);
    spec.window.part = {LayoutFloat(0), LayoutFloat(0), LayoutFloat(600), LayoutFloat(20)};
    LayoutRecordSpec label = StaticRecord("ID_STT_TITLE", 10, 10, 200, 20, "All controls");
    label.text = "The title";
    spec.children = {
        label,
        ButtonRecord("ID_BTN_PUSH", 10, 40, 100, 30, "Push"),
        CheckButtonRecord("ID_CHECKBUTTON_OPTION", 10, 80, 20, 20, "Option"),
        ListBoxRecord("ID_LIST_ITEMS", 10, 120, 200, 100, 1, 4, 20),
        EditBoxRecord("ID_EDIT_NAME", 250, 40, 200, 24),
        GaugeRecord("ID_PROGRESS_LOAD", 250, 80, 200, 16, 8),
        SliderRecord("ID_SLIDER_VOLUME", 250, 110, 200, 16, 16),
        // Last: its list opens over the controls below it.
        ComboBoxRecord("ID_COMBO_MODE", 250, 150, 200, 24, 24, 90, 3),
    };
    return spec;
}

void Tint(LayoutRecordSpec& record, float red, float green, float blue) {
    record.colour[0] = red;
    record.colour[1] = green;
    record.colour[2] = blue;
    record.colour[3] = 1.0f;
}

LayoutRecordSpec LightLabel(LayoutRecordSpec record, bool plate) {
    const float white[4] = {1, 1, 1, 1};
    const std::string text = record.part.empty() ? std::string() : std::get<std::string>(record.part.front().value);
    record.part = StaticPart(text, white, 0, 0, 0, 0);
    if (plate)
        Tint(record, 0.1f, 0.1f, 0.14f);
    else
        record.colour[3] = 0.0f;
    return record;
}

LayoutRecordSpec Centred(LayoutRecordSpec record) {
    record.flags |= kStaticCentreText;
    return record;
}

bool StaticTextColour(const LayoutRecordSpec& record, float colour[4]) {
    if (record.part.size() < 5) return false;
    for (size_t i = 0; i < 4; ++i) {
        const float* value = std::get_if<float>(&record.part[i + 1].value);
        if (!value) return false;
        colour[i] = *value;
    }
    return true;
}

LayoutFileSpec WindowLayout(const std::string& name, float x, float y, float w, float h) {
    LayoutFileSpec spec;
    spec.window.name = name;
    spec.window.rect[0] = x;
    spec.window.rect[1] = y;
    spec.window.rect[2] = w;
    spec.window.rect[3] = h;
    spec.window.colour[0] = spec.window.colour[1] = spec.window.colour[2] = 0.85f;
    spec.window.colour[3] = 1.0f;
    spec.window.part = {LayoutFloat(0), LayoutFloat(0), LayoutFloat(0), LayoutFloat(0)};
    return spec;
}

LayoutFileSpec LoadingLayout() {
    LayoutFileSpec spec;
    spec.window.name = "WND_LOADING";
    spec.window.rect[2] = 1024;
    spec.window.rect[3] = 768;
    // A clear window: the map's picture behind it shows through.
    spec.window.colour[0] = spec.window.colour[1] = spec.window.colour[2] = spec.window.colour[3] = 0.0f;
    spec.window.part = {LayoutFloat(0), LayoutFloat(0), LayoutFloat(1024), LayoutFloat(20)};
    spec.children = {
        StaticRecord("ID_STATIC_LOAD", 412, 640, 200, 20, "Please wait..."),
        StaticRecord("ID_STATIC_TOOLTIP", 112, 700, 800, 20),
        GaugeRecord("ID_PROGRESS_LOAD", 112, 730, 800, 16, 8),
        StaticRecord("ID_STATIC_HELP", 620, 450, 380, 20),
        // The chat's addressees, the team's in yellow: on a dark plate.
        LightLabel(StaticRecord("ID_STATIC_MESSAGETO", 620, 610, 80, 20), true),
        StaticRecord("ID_STATIC_CHAT", 620, 470, 380, 20),
        ChatLogRecord(620, 490, 380, 110, 8),
        EditBoxRecord("ID_EDIT_CHAT", 700, 610, 300, 20),
    };
    // Rows 1-6 the first team on the left, 7-12 the second below them.
    char name[64];
    for (int row = 1; row <= 12; ++row) {
        const float y = 40.0f + 32.0f * static_cast<float>(row - 1);
        std::snprintf(name, sizeof(name), "ID_STATIC_PLAYERNAME_%d", row);
        spec.children.push_back(StaticRecord(name, 24, y, 160, 20));
        std::snprintf(name, sizeof(name), "ID_STATIC_OTHERPLAYER_LOADING_TEXT%d", row);
        spec.children.push_back(StaticRecord(name, 190, y, 50, 20));
        std::snprintf(name, sizeof(name), "ID_STATIC_PLAYER_LOADING_SHEL_%d", row);
        spec.children.push_back(StaticRecord(name, 244, y, 208, 20));
        std::snprintf(name, sizeof(name), "ID_PROGRESS_PLAYER_LOADING_%d", row);
        spec.children.push_back(GaugeRecord(name, 248, y + 4, 200, 12, 6));
    }
    return spec;
}
