#include "tools/ChatLayouts.h"

#include "tools/PackageWriter.h"
#include "ui/UiListBox.h"
#include "tools/UiLayouts.h"

LayoutRecordSpec ChatLogRecord(float x, float y, float w, float h, uint32_t rows, float scrollBarWidth) {
    LayoutRecordSpec list = ListBoxRecord("ID_LIST_CHAT", x, y, w, h, 1, rows, scrollBarWidth);
    // A lit row under the pointer offers a pick that a chat log does not have.
    list.flags |= CUiListBox::kStyleNoHighlight;
    // New lines come in at the bottom: the view follows them once the log is full.
    list.flags |= CUiListBox::kStyleFollowLast;
    return list;
}

LayoutFileSpec PlayChatBoxLayout() {
    LayoutFileSpec spec = WindowLayout("WND_PLAY_CHAT_BOX", 0, 400, 420, 190);
    // The match shows through the box; only the list and the input part have colour.
    for (float& c : spec.window.colour) c = 0.0f;
    // Part of the HUD from the match's start, which no key brings back: Esc
    // leaves it (it closes the typed line's part by its own keys).
    spec.window.flags = UI_STAY_BEHIND;
    auto& c = spec.children;
    // Without the hover highlight, the closed box, which lets the pointer
    // through to the match, lays no row band over the ground where the
    // player gives orders.
    LayoutRecordSpec list = ChatLogRecord(4, 4, 412, 144, 8);
    list.colour[3] = 0.2f;
    c.push_back(list);
    LayoutRecordSpec main = StaticRecord("ID_STATIC_MAIN", 0, 152, 420, 34);
    main.colour[0] = main.colour[1] = main.colour[2] = 0.1f;
    main.colour[3] = 0.7f;
    c.push_back(main);
    // A notice over the log's last line: the log keeps its clicks.
    c.push_back(LabelOnButton("ID_STATIC_ALARM", 8, 130, 300, 18));
    // The addressees, the team's in yellow, in light letters on the input part's dark frame.
    c.push_back(LightLabel(StaticRecord("ID_STATIC_TO", 8, 159, 110, 20), false));
    LayoutRecordSpec edit = EditBoxRecord("ID_EDIT_CHAT", 122, 159, 290, 20);
    edit.colour[0] = edit.colour[1] = edit.colour[2] = 0.95f;
    c.push_back(edit);
    return spec;
}

int AddChatLayouts(CPackageWriter& layouts) {
    return layouts.Add("PLAY_CHAT_BOX.DUI", BuildLayout(PlayChatBoxLayout()), false) != 0 ? 1 : 0;
}
