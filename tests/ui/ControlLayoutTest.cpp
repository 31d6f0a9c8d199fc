/*
 * Checks that layout files built from a LayoutFileSpec load into the real UI controls. The tests
 * cover each control's type-specific fields, a save-and-reload byte round trip, clamping of
 * out-of-range geometry, load failures that name a missing bound control, sound loads that fail
 * while the layout still loads, and older 1.07 records. ControlsFixture writes spec-built files
 * into its temporary folder. MessageBench builds on it: it loads a message box, puts it in the
 * upper layer and drives it one scripted input frame at a time. The tooltip and popup tests go
 * through the UI manager and check timing and placement frame by frame.
 */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <iterator>

#include "engine/core/NameHash.h"
#include "tests/fixtures/IndexedFolder.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/ui/UiFixture.h"
#include "tools/SampleGameFolder.h"
#include "tools/UiLayouts.h"
#include "ui/UiComboBox.h"
#include "ui/UiControls.h"
#include "ui/UiEditBox.h"
#include "ui/UiFramedWindow.h"
#include "ui/UiGauge.h"
#include "ui/UiMessageBox.h"
#include "ui/UiPopupMenu.h"
#include "ui/UiSlider.h"

namespace {

// The UI fixture with the real controls registered in place of its test ones.
struct ControlsFixture : UiFixture {
    // The base fixture is fully built before this runs, so the real control registrations are in
    // place before any layout in a test is loaded; the dynamic_casts below only succeed when the
    // loader creates these concrete classes.
    ControlsFixture() { RegisterUiControls(); }
    // Serializes the spec with BuildLayout and stores the bytes under the given name in the
    // fixture's folder, returning the path that folder.Write gives back; the copy only converts
    // uint8_t to unsigned char for the folder's interface.
    std::string Write(const std::string& name, const LayoutFileSpec& spec) {
        std::vector<uint8_t> bytes = BuildLayout(spec);
        return folder.Write(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    // Lives as long as the fixture, so every path handed out by Write or folder.Path stays valid
    // for the whole test.
    TempFolder folder;
};

// Reads the file as raw bytes through istreambuf_iterator in binary mode, so nothing is
// translated; a file that cannot be opened yields an empty vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Finds a direct child by the hash of its name and casts it to T; the result is null both when no
// child has that name and when it is of another class, which is why each use is asserted non-null
// first.
template <class T>
T* Control(CUiWindow& window, const char* name) {
    return dynamic_cast<T*>(window.FindChild(NameHash(name)));
}

}  // namespace

TEST(UiControlLayout, EveryControlTypeLoadsAndSavesStably) {
    ControlsFixture f;
    const std::string path = f.Write("ALL.DUI", AllControlsLayout());
    CUiWindow window;
    ASSERT_EQ(window.LoadLayout(path.c_str(), 0), 1) << ErrorReport().Text();
    // The count is of the window's direct children as AllControlsLayout lays them out.
    EXPECT_EQ(window.Children().size(), 8u);
    // Each control is checked through values that only its own part of the record carries: row
    // counts, scroll bar geometry, button, head and thumb lengths, the check shift and caption.
    auto* list = Control<CUiListBox>(window, "ID_LIST_ITEMS");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Rows(), 4u);
    EXPECT_FLOAT_EQ(list->ScrollBar().Size().x, 20.0f);
    EXPECT_FLOAT_EQ(list->ScrollBar().DownArrow().Position().y, 80.0f);
    auto* combo = Control<CUiComboBox>(window, "ID_COMBO_MODE");
    ASSERT_NE(combo, nullptr);
    EXPECT_FLOAT_EQ(combo->ButtonWidth(), 24.0f);
    EXPECT_EQ(combo->List().Rows(), 3u);
    EXPECT_FLOAT_EQ(combo->List().Position().y, 24.0f);
    auto* gauge = Control<CUiGauge>(window, "ID_PROGRESS_LOAD");
    ASSERT_NE(gauge, nullptr);
    EXPECT_FLOAT_EQ(gauge->HeadLength(), 8.0f);
    auto* slider = Control<CUiSlider>(window, "ID_SLIDER_VOLUME");
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->ThumbLength(), 16.0f);
    auto* check = Control<CUiCheckButton>(window, "ID_CHECKBUTTON_OPTION");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->CheckShift(), 1);
    EXPECT_EQ(check->Caption(), "Option");
    ASSERT_NE(Control<CUiEditBox>(window, "ID_EDIT_NAME"), nullptr);

    // Written and read again, the layout writes the same bytes.
    const std::string first = f.folder.Path("FIRST.DUI"), second = f.folder.Path("SECOND.DUI");
    // Saving, loading that file into a fresh window and saving again must give identical bytes, so
    // every field the loader reads has to be written back in the same order and form; any field
    // dropped or reformatted on save would show up as a difference between first and second.
    ASSERT_EQ(window.SaveLayout(first.c_str()), 1);
    CUiWindow again;
    ASSERT_EQ(again.LoadLayout(first.c_str(), 0), 1) << ErrorReport().Text();
    ASSERT_EQ(again.SaveLayout(second.c_str()), 1);
    EXPECT_EQ(ReadAll(first), ReadAll(second));
}

TEST(UiControlLayout, GeometryOutsideTheScreenRangeIsClampedWhereItIsRead) {
    ControlsFixture f;
    LayoutFileSpec spec;
    spec.window.name = "FAR";
    spec.window.rect[2] = spec.window.rect[3] = 100;
    // The window's part is four floats; the loader keeps them as the drag area
    // (Layout.RoundTripThroughOurWriter reads the width back through DragArea).
    spec.window.part = {LayoutFloat(0), LayoutFloat(0), LayoutFloat(100), LayoutFloat(20)};
    // Huge values on both sides and a NaN, in positions and in a size, so each path that reads
    // geometry meets an out-of-range value.
    spec.children = {StaticRecord("ID_STATIC_FAR", 3e9f, -3e9f, 50, 20, "far"),
                     ButtonRecord("ID_BUTTON_FAR", 1e30f, std::nanf(""), 50, 20, "far"),
                     EditBoxRecord("ID_EDIT_FAR", 5, 4e9f, -1e20f, 20)};
    const std::string path = f.Write("FAR.DUI", spec);
    // Allocated with new because the window is handed to the UI manager for drawing and removed
    // through DeleteWindow at the end.
    auto* window = new CUiWindow;
    ASSERT_EQ(window->LoadLayout(path.c_str(), 0), 1) << ErrorReport().Text();
    auto* label = window->FindChild(NameHash("ID_STATIC_FAR"));
    auto* button = window->FindChild(NameHash("ID_BUTTON_FAR"));
    auto* edit = window->FindChild(NameHash("ID_EDIT_FAR"));
    ASSERT_TRUE(label && button && edit);
    // 3e9 and 1e30 read as kUiCoordMax and -3e9 as kUiCoordMin; the clamp is applied as the record
    // is read, so the stored values are already in range.
    EXPECT_EQ(label->Position().x, kUiCoordMax);
    EXPECT_EQ(label->Position().y, kUiCoordMin);
    EXPECT_EQ(button->Position().x, kUiCoordMax);
    EXPECT_EQ(button->Position().y, 0.0f);  // NaN
    // The edit box's width was written far below the range and reads back as kUiCoordMin.
    EXPECT_EQ(edit->Size().x, kUiCoordMin);
    // Drawn text lands at whole pixels inside the range (the sanitized build
    // stops on a float that does not fit the integer).
    f.ui.AddLowerWindow(window);
    // The fixture's fixed fonts record every string drawn, with its integer position, during this
    // render.
    f.ui.RenderWindows();
    for (const FixedFont& font : {f.font0, f.font1})
        for (const FixedFont::Drawn& d : font.drawn) {
            // A coordinate that escaped the clamp would show up here as a huge or wrapped
            // position.
            EXPECT_LE(std::abs(d.x), 65536) << d.text;
            EXPECT_LE(std::abs(d.y), 65536) << d.text;
        }
    f.ui.DeleteWindow(window);
}

TEST(UiControlLayout, AMissingBoundControlFailsTheLoadNamingIt) {
    ControlsFixture f;
    LayoutFileSpec spec = MessageBoxLayout();
    // With the last child record gone, the message box finds no control for one of the names it
    // binds.
    spec.children.pop_back();  // no Cancel button
    const std::string path = f.Write("MESSAGE_BOX.DUI", spec);
    CUiMessageBox box;
    // The load returns 0, and the report names both the missing control and the window that binds
    // it.
    EXPECT_EQ(box.LoadLayout(path.c_str(), 0), 0);
    EXPECT_NE(ErrorReport().Text().find("ID_BTN_CANCEL"), std::string::npos) << ErrorReport().Text();
    EXPECT_NE(ErrorReport().Text().find("WND_MESSAGE_BOX"), std::string::npos) << ErrorReport().Text();
}

namespace {

// Each bench writes and loads its own box file. The load result is stored rather than asserted so
// each test can assert it together with the error report.
struct MessageBench : ControlsFixture {
    MessageBench() {
        path = Write("MESSAGE_BOX.DUI", MessageBoxLayout());
        box = new CUiMessageBox;
        loaded = box->LoadLayout(path.c_str(), 0);
        // Registered both in the upper layer and as the manager's message box; the destructor's
        // DeleteWindow takes it out again, so each bench owns exactly one box.
        ui.AddUpperWindow(box);
        ui.SetMessageBox(box);
    }
    ~MessageBench() { ui.DeleteWindow(box); }
    // Sets the Return key's state, advances the scripted input one frame and feeds it straight to
    // the box with a 16 ms step; the manager's hit testing does not run, so pointer-over state has
    // to be set by hand. The default of false means a plain Frame() has Return up.
    void Frame(bool enter = false) {
        in.Key(platform::DIK_RETURN, enter);
        in.Frame();
        box->ProcessInput(0.016f, in.input);
    }
    std::string path;
    CUiMessageBox* box = nullptr;
    int loaded = 0;
    // Kept across frames so cursor and button states carry from one Frame to the next.
    ScriptedFrame in;
};

}  // namespace

TEST(UiMessageBox, ModesButtonsAndEnter) {
    struct Case {
        int mode;
        bool okShown, cancelShown;
        int32_t afterEnter;
    } cases[] = {
        {CUiMessageBox::MODE_NONE, false, false, -1},
        {CUiMessageBox::MODE_OK, true, false, 1},
        {CUiMessageBox::MODE_OK_CANCEL, true, true, -1},
    };
    for (const Case& c : cases) {
        MessageBench b;
        ASSERT_EQ(b.loaded, 1) << ErrorReport().Text();
        // A freshly loaded box stays hidden until it is shown.
        EXPECT_TRUE(b.box->HasFlags(UI_HIDDEN));
        ShowMessageBox(*b.box, "A rather long message for the box", c.mode, 1);
        // While a box is shown, the manager dims what lies under it to 0.4.
        EXPECT_FLOAT_EQ(b.ui.MessageBoxDim(), 0.4f);
        EXPECT_FALSE(b.box->HasFlags(UI_HIDDEN));
        EXPECT_EQ(!b.box->OkButton()->HasFlags(UI_HIDDEN), c.okShown) << c.mode;
        EXPECT_EQ(!b.box->CancelButton()->HasFlags(UI_HIDDEN), c.cancelShown) << c.mode;
        b.Frame(true);
        // -1 means no answer yet. Enter answers 1 only in MODE_OK; in MODE_NONE and MODE_OK_CANCEL
        // it leaves the question open.
        EXPECT_EQ(PollMessageBoxResult(*b.box), c.afterEnter) << c.mode;
        // The box hides exactly when an answer was taken.
        EXPECT_EQ(b.box->HasFlags(UI_HIDDEN), c.afterEnter != -1) << c.mode;
    }
}

// A box hidden under a held button (a screen answers it, a match leaves)
// never sees that button's release: the next question it asks still takes
// a click on either of its buttons.
TEST(UiMessageBox, ABoxHiddenUnderAHeldButtonTakesBothButtonsWhenItAsksAgain) {
    MessageBench b;
    ASSERT_EQ(b.loaded, 1) << ErrorReport().Text();
    // Aims the cursor 5 pixels inside the button's top-left corner in screen coordinates and marks
    // the box as under the pointer, because Frame bypasses the manager's hit testing.
    auto press = [&](CUiObject* button, bool down) {
        const UiPoint at = button->GetAbsolutePos();
        b.in.Cursor(static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 5);
        b.box->AddFlags(UI_POINTER_OVER);
        b.in.Button(0, down);
        b.Frame();
    };
    for (const bool cancelHeld : {true, false}) {
        SCOPED_TRACE(cancelHeld ? "Cancel held" : "OK held");
        ShowMessageBox(*b.box, "Leave the game?", CUiMessageBox::MODE_OK_CANCEL, 1);
        // Pressed in two frames running, so the button is held down rather than just pressed.
        press(cancelHeld ? b.box->CancelButton() : b.box->OkButton(), true);
        press(cancelHeld ? b.box->CancelButton() : b.box->OkButton(), true);
        // The box is hidden and the release goes only to the input frame, never to ProcessInput,
        // so the box does not see the button come up.
        b.box->HideBox();
        b.in.Button(0, false);
        b.in.Frame();  // released while the box is away
        ShowMessageBox(*b.box, "Leave the game?", CUiMessageBox::MODE_OK_CANCEL, 1);
        CUiObject* other = cancelHeld ? b.box->OkButton() : b.box->CancelButton();
        press(other, true);
        press(other, false);
        // OK answers 1 and Cancel 0, so with Cancel held the other button, OK, must give 1.
        EXPECT_EQ(PollMessageBoxResult(*b.box), cancelHeld ? 1 : 0) << "the other button took no click";
    }
}

TEST(UiMessageBox, ShortTextGetsTwoAndAHalfButtonsWithButtonsAtTheEdges) {
    MessageBench b;
    ASSERT_EQ(b.loaded, 1) << ErrorReport().Text();
    ShowMessageBox(*b.box, "Hi", CUiMessageBox::MODE_OK_CANCEL, 0);
    // OK buttons are 60 wide, corners 8: 150 of text area.
    EXPECT_FLOAT_EQ(b.box->Size().x, 8 + 150 + 8);
    EXPECT_TRUE(b.box->TextStatic()->HasFlags(CUiStatic::kFlagCentreText));
    EXPECT_FLOAT_EQ(b.box->OkButton()->Position().x, 8);
    // The buttons sit at the two edges of the text area: OK at its left edge and Cancel with its
    // right edge on 150, at 150 - 60 = 90.
    EXPECT_FLOAT_EQ(b.box->CancelButton()->Position().x, 8 + 150 - 60);
    // A long text: the box is as wide as the text with 5 pixels of room on
    // each side, where the text stands; the buttons at 0.2 and 0.8.
    const std::string text(40, 'x');  // 280 pixels
    ShowMessageBox(*b.box, text.c_str(), CUiMessageBox::MODE_OK_CANCEL, 0);
    EXPECT_FLOAT_EQ(b.box->Size().x, 8 + 5 + 280 + 5 + 8);
    EXPECT_TRUE(b.box->TextStatic()->HasFlags(CUiStatic::kFlagRightText));
    EXPECT_FLOAT_EQ(b.box->TextStatic()->Position().x, 8 + 5);
    // The buttons are placed at 0.2 and 0.8 of the width left over once a button is taken away:
    // the text area is 5 + 280 + 5 = 290, the free width 290 - 60 = 230, and 0.2 x 230 = 46 and
    // 0.8 x 230 = 184.
    EXPECT_FLOAT_EQ(b.box->OkButton()->Position().x, 8 + 46);
    EXPECT_FLOAT_EQ(b.box->CancelButton()->Position().x, 8 + 184);

    // A click on Cancel answers 0.
    const UiPoint at = b.box->CancelButton()->GetAbsolutePos();
    b.in.Cursor(static_cast<int>(at.x) + 5, static_cast<int>(at.y) + 5);
    b.box->AddFlags(UI_POINTER_OVER);
    b.in.Button(0, true);
    // Down in one frame and up in the next is a full click on Cancel.
    b.Frame();
    b.in.Button(0, false);
    b.Frame();
    EXPECT_EQ(PollMessageBoxResult(*b.box), 0);

    // A text between two and a half and three buttons wide keeps the short
    // form, centred, in a box as wide as the text and its room: nothing runs
    // past its box.
    const std::string middling(24, 'x');  // 168 pixels
    ShowMessageBox(*b.box, middling.c_str(), CUiMessageBox::MODE_OK, 0);
    EXPECT_TRUE(b.box->TextStatic()->HasFlags(CUiStatic::kFlagCentreText));
    EXPECT_FLOAT_EQ(b.box->Size().x, 8 + 178 + 8);
    EXPECT_FLOAT_EQ(b.box->TextStatic()->Size().x, 178);
    EXPECT_FLOAT_EQ(b.box->OkButton()->Position().x, 8 + (178 - 60) / 2);
}

TEST(UiFramedWindow, TooltipAfterAThirdOfASecondOnATextedElement) {
    ControlsFixture f;
    const std::string path = f.Write("TOOLTIP.DUI", TooltipLayout());
    // Allocated with new and handed to the manager as its tooltip; it is removed with DeleteWindow
    // at the end.
    auto* tip = new CUiFramedWindow;
    ASSERT_EQ(tip->LoadLayout(path.c_str(), 0), 1) << ErrorReport().Text();
    f.ui.AddUpperWindow(tip);
    f.ui.SetTooltip(tip);
    // The window spans 100..300 by 100..200, so the named label covers 110..160 by 110..130 and
    // the blank one 110..160 by 150..170; the pointer at (120, 115) rests on the named label and
    // at (120, 155) on the blank one.
    HookWindow* win = f.AddWindow("WND_UNDER", 100, 100, 200, 100);
    TestLabel* named = UiFixture::AddLabel(win, "ID_STT_NAMED", 10, 10, 50, 20);
    named->SetText("Hello");
    UiFixture::AddLabel(win, "ID_STT_BLANK", 10, 50, 50, 20);

    ScriptedFrame in;
    // Holds the cursor still and runs 0.05 s frames through the manager's DispatchInput until the
    // time reaches seconds, so hit testing and the layers run as in the game.
    auto run = [&](int x, int y, float seconds) {
        in.Cursor(x, y);
        for (float t = 0; t < seconds; t += 0.05f) {
            in.Frame(0.05f);
            f.ui.DispatchInput(0.05f, in.input);
        }
    };
    // The manager names the target after the upper layer ran: the tooltip
    // sees it one frame late, and starts counting the frame after.
    run(120, 115, 0.2f);
    EXPECT_FALSE(tip->Drawn());
    EXPECT_LE(tip->HoverTime(), 0.3f);
    run(120, 115, 0.25f);
    ASSERT_TRUE(tip->Drawn());
    EXPECT_EQ(tip->TextStatic()->GetText(), "Hello");
    // "Hello" is 5 x 7 = 35 pixels, with 10 of room and an 8-pixel frame on each side.
    EXPECT_FLOAT_EQ(tip->Size().x, 8 + 35 + 10 + 8);
    // The element's text changes under the resting pointer (an item spent):
    // the tip shows the new text, and goes when the text does.
    named->SetText("Hello again");
    run(120, 115, 0.1f);
    ASSERT_TRUE(tip->Drawn());
    EXPECT_EQ(tip->TextStatic()->GetText(), "Hello again");
    named->SetText("");
    run(120, 115, 0.1f);
    EXPECT_FALSE(tip->Drawn());
    named->SetText("Hello");
    run(120, 115, 0.1f);
    EXPECT_TRUE(tip->Drawn());
    run(120, 155, 0.1f);  // another element: hidden once the manager names it
    EXPECT_FALSE(tip->Drawn());
    run(120, 155, 0.5f);  // no text: stays hidden
    EXPECT_FALSE(tip->Drawn());

    // Off every window (the pointer over the world) the manager names no new
    // target: the tip goes all the same, at once, and stays away.
    run(120, 115, 0.5f);
    ASSERT_TRUE(tip->Drawn());
    // (500, 500) lies outside the window, which ends at 300 by 200.
    run(500, 500, 0.1f);
    EXPECT_FALSE(tip->Drawn());
    run(500, 500, 0.5f);
    EXPECT_FALSE(tip->Drawn());
    // Its window closed under the resting pointer: the element is off the screen.
    run(120, 115, 0.5f);
    ASSERT_TRUE(tip->Drawn());
    // Hiding the window under the resting pointer is enough for the tip to go.
    win->AddFlags(UI_HIDDEN);
    run(120, 115, 0.5f);
    EXPECT_FALSE(tip->Drawn());
    f.ui.DeleteWindow(tip);
    // Deleting the tooltip window also clears the manager's pointer to it.
    EXPECT_EQ(f.ui.Tooltip(), nullptr);
}

TEST(UiPopupMenu, GrowsWithItemsStartsHiddenAndStaysOnScreen) {
    ControlsFixture f;
    auto* popup = new CUiPopupMenu;
    // A new popup is hidden and already placed in one of the manager's layers.
    popup->Create("WND_POPUP");
    EXPECT_TRUE(popup->HasFlags(UI_HIDDEN));
    EXPECT_TRUE(f.ui.IsInLayer(popup));
    popup->AddItem("Invite", {1, 1, 1, 1});
    popup->AddItem("Whisper", {1, 1, 1, 1});
    popup->AddItem("A very long entry of the menu", {1, 1, 1, 0.95f});  // 203 pixels
    // The list is 15 wider than the longest item (203 + 15 = 218) and the popup 10 more than the
    // list each way: 218 + 10 = 228 wide and 80 + 10 = 90 high.
    EXPECT_FLOAT_EQ(popup->Size().y, 90.0f);
    EXPECT_FLOAT_EQ(popup->List().Size().y, 80.0f);
    EXPECT_FLOAT_EQ(popup->Size().x, 203.0f + 25.0f);
    EXPECT_FLOAT_EQ(popup->List().Size().x, 203.0f + 15.0f);
    EXPECT_EQ(popup->List().Rows(), 3u);

    popup->ClearFlags(UI_HIDDEN);
    popup->SetPosition(1000, 700);
    ScriptedFrame in;
    in.Frame();
    // A single input pass moves the popup back onto the screen.
    popup->ProcessInput(0.016f, in.input);
    // At (1000, 700) the popup would run past the right and bottom edges, so it is pulled in until
    // its right edge is at 1024 and its bottom at 768: x = 1024 - 228 and y = 768 - 90.
    EXPECT_FLOAT_EQ(popup->Position().x, 1024.0f - 228.0f);
    EXPECT_FLOAT_EQ(popup->Position().y, 768.0f - 90.0f);
    f.ui.DeleteWindow(popup);
}

TEST(UiControlLayout, SampleGameFolderLayoutsLoadFromTheirPackage) {
    ControlsFixture f;
    IndexedFolder folder;
    // Builds the sample game folder in the index's temporary path and indexes it, so layouts are
    // found as package entries.
    ASSERT_EQ(MakeSampleGameFolder(folder.tmp.path()), 1) << ErrorReport().Text();
    ASSERT_TRUE(folder.Index());
    auto resolve = [&](const char* name, uint32_t* offset, uint32_t* size) {
        // Returns the file holding the named entry and fills in the entry's byte offset and size
        // within that file.
        return folder.index.ResolvePath(name, offset, size);
    };
    uint32_t offset = 0, size = 0;
    std::string_view path = resolve("TOOLTIP.DUI", &offset, &size);
    CUiFramedWindow tooltip;
    // Passing offset and size makes the load read only that entry's bytes of the package.
    EXPECT_EQ(tooltip.LoadLayout(path.data(), offset, size), 1) << ErrorReport().Text();
    path = resolve("MESSAGE_BOX.DUI", &offset, &size);
    CUiMessageBox box;
    EXPECT_EQ(box.LoadLayout(path.data(), offset, size), 1) << ErrorReport().Text();
    path = resolve("ALL_CONTROLS.DUI", &offset, &size);
    CUiWindow all;
    EXPECT_EQ(all.LoadLayout(path.data(), offset, size), 1) << ErrorReport().Text();
    EXPECT_EQ(all.Children().size(), 8u);
}

namespace {

class StubSound : public CResource {
public:
    // Load always succeeds without reading anything, so whether a sound is held depends only on
    // whether the manager finds its file.
    StubSound() : CResource(RES_SOUND_EFFECT) {}
    int Load(const char*, int) override { return 1; }
};

// A button that tells which sounds it holds.
class CountingButton : public CUiButton {
public:
    // Reads the button's protected sound members, which are otherwise hidden from the test.
    bool HasHoverSound() const { return m_hoverSound != nullptr; }
    bool HasClickSound() const { return m_clickSound != nullptr; }
};

}  // namespace

TEST(UiControlLayout, AMissingSoundLeavesTheButtonSilentAndTheLayoutLoads) {
    ControlsFixture f;
    // Only CLICK.WAV is written, so HOVER.WAV cannot be found in the folder.
    f.folder.Write("CLICK.WAV", std::string("RIFF"));
    CBound<CResourceManager> resources(f.folder.path());
    resources.SetFactory(RES_SOUND_EFFECT, [](CUiWindow*) { return new StubSound; });
    LayoutFileSpec spec = AllControlsLayout();
    LayoutButtonPart part;
    part.caption = "Push";
    part.hoverSound = "HOVER.WAV";
    part.clickSound = "CLICK.WAV";
    // The second child record is given a button part that names both sounds.
    spec.children[1].part = ButtonPart(part);
    const std::string path = f.Write("SOUNDS.DUI", spec);

    CUiWindow window;
    CountingButton button;
    button.SetName("ID_BTN_PUSH");
    // Pre-bound under the record's name, so the loader fills this button instead of creating one.
    window.AddPreBound(&button);
    ASSERT_EQ(window.LoadLayout(path.c_str(), 0), 1) << ErrorReport().Text();
    // The load still returns 1; the missing sound is only noted in the error report.
    EXPECT_NE(ErrorReport().Text().find("Sound load fail HOVER.WAV"), std::string::npos) << ErrorReport().Text();
    EXPECT_EQ(button.Caption(), "Push");
    EXPECT_FALSE(button.HasHoverSound());
    EXPECT_TRUE(button.HasClickSound()) << ErrorReport().Text();
}

// Every layout the tools write: unique control names, and every control a
// window binds by name is there.
TEST(UiControlLayout, ToolLayoutsHaveUniqueNamesAndTheirBoundControls) {
    ControlsFixture f;
    struct Case {
        const char* name;
        LayoutFileSpec spec;
    } cases[] = {{"TOOLTIP.DUI", TooltipLayout()},
                 {"MESSAGE_BOX.DUI", MessageBoxLayout()},
                 {"ALL_CONTROLS.DUI", AllControlsLayout()},
                 {"LOADING.DUI", LoadingLayout()}};
    for (const Case& c : cases) {
        std::set<std::string> names;
        // insert gives false as its second value for a name already seen, which marks a duplicate.
        for (const LayoutRecordSpec& r : c.spec.children) EXPECT_TRUE(names.insert(r.name).second) << r.name;
        const std::string path = f.Write(c.name, c.spec);
        CUiMessageBox box;
        CUiFramedWindow frame;
        CUiWindow plain;
        // Each file is loaded into the class that binds its controls by name, so a bound control
        // missing from a tool layout fails the load; the other files go into a plain window.
        CUiWindow& window = std::string(c.name) == "MESSAGE_BOX.DUI" ? box
                            : std::string(c.name) == "TOOLTIP.DUI"   ? static_cast<CUiWindow&>(frame)
                                                                     : plain;
        EXPECT_EQ(window.LoadLayout(path.c_str(), 0), 1) << c.name << ": " << ErrorReport().Text();
        if (std::string(c.name) == "LOADING.DUI") {
            // The full loading screen's child count is checked exactly, as is the last of the
            // numbered progress gauges.
            EXPECT_EQ(plain.Children().size(), 8u + 12u * 4u);
            EXPECT_NE(Control<CUiGauge>(plain, "ID_PROGRESS_PLAYER_LOADING_12"), nullptr);
            auto* chat = Control<CUiListBox>(plain, "ID_LIST_CHAT");
            ASSERT_NE(chat, nullptr);
            // The list's scroll bar keeps the name written in its nested record.
            EXPECT_EQ(chat->ScrollBar().Name(), "MID_Scroll");
        }
    }
}

// Version 1.07 layouts: check buttons end before the caption shift and edit
// boxes have no font index (font 0).
TEST(UiControlLayout, OlderVersionLoads) {
    ControlsFixture f;
    LayoutFileSpec spec = AllControlsLayout();
    spec.version = 1.07f;
    for (LayoutRecordSpec& r : spec.children) {
        // Dropping the last part field gives the 1.07 form: a check button without its caption
        // shift and an edit box without its font index; check buttons nested in compound records
        // are cut the same way.
        if (r.type == UI_TYPE_CHECKBUTTON) r.part.pop_back();
        if (r.type == UI_TYPE_EDITBOX) r.part.pop_back();
        for (LayoutRecordSpec& n : r.nested)
            if (n.type == UI_TYPE_CHECKBUTTON) n.part.pop_back();
    }
    const std::string path = f.Write("OLD.DUI", spec);
    CUiWindow window;
    ASSERT_EQ(window.LoadLayout(path.c_str(), 0), 1) << ErrorReport().Text();
    auto* check = Control<CUiCheckButton>(window, "ID_CHECKBUTTON_OPTION");
    ASSERT_NE(check, nullptr);
    // A shift that the file does not carry reads as 0.
    EXPECT_EQ(check->CheckShift(), 0);
    EXPECT_EQ(check->Caption(), "Option");
    auto* edit = Control<CUiEditBox>(window, "ID_EDIT_NAME");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->FontIndex(), 0u);
    ASSERT_NE(Control<CUiComboBox>(window, "ID_COMBO_MODE"), nullptr);
}
