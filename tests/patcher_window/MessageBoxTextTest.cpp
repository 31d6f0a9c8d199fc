// The patcher's message boxes under Xvfb show their texts whole: server
// replies, file names and addresses carry "@", which FLTK would otherwise
// read as a symbol mark and cut the text there.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <string>

#include "platform/Dialog.h"
#include "tests/patcher_window/PatchWindowSupport.h"

namespace {

struct ShownBox {
    std::string expected;
    bool found = false;
    bool whole = false;
    std::string why;
};

// Runs inside the box's own loop: finds the text of the modal box, checks
// how it draws, and closes the box.
void CheckAndClose(void* data) {
    auto* shown = static_cast<ShownBox*>(data);
    Fl_Window* box = Fl::modal();
    if (!box || !box->shown()) {
        Fl::repeat_timeout(0.02, &CheckAndClose, data);
        return;
    }
    Fl_Widget* icon = fl_message_icon();
    for (int i = 0; i < box->children(); ++i) {
        Fl_Widget* child = box->child(i);
        if (child == icon || !child->label() || dynamic_cast<Fl_Button*>(child)) continue;
        shown->found = true;
        shown->whole = LabelShowsText(*child, shown->expected, &shown->why);
    }
    box->hide();
}

}  // namespace

TEST(MessageBoxTextTest, EveryCharacterOfTheTextIsShown) {
    ASSERT_TRUE(platform::StartDialogs()) << "no display";
    platform::SetDialogHook(nullptr);
    // Texts as the patcher gets them (code page 949), and what the player must read.
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"RCPT TO:<crash@report.test>: 550 no such user", "RCPT TO:<crash@report.test>: 550 no such user"},
        {"Failed to bring the file [.\\DATA\\player@home.cfg]", "Failed to bring the file [.\\DATA\\player@home.cfg]"},
        {"@home.cfg is missing", "@home.cfg is missing"},
        {"a name that ends in @", "a name that ends in @"},
        {"two marks @@ and @->", "two marks @@ and @->"},
        {"50% & more %s", "50% & more %s"},
        {platform::FromDialogText("메일@서버 오류"), "메일@서버 오류"},
    };
    for (const Case& c : cases) {
        for (bool question : {false, true}) {
            ShownBox shown;
            shown.expected = c.shown;
            Fl::add_timeout(0.02, &CheckAndClose, &shown);
            if (question)
                platform::DialogAsk("Patch Message", c.text);
            else
                platform::DialogMessage("Patch Message", c.text);
            Fl::remove_timeout(&CheckAndClose, &shown);
            ASSERT_TRUE(shown.found) << c.shown;
            EXPECT_TRUE(shown.whole) << (question ? "question: " : "message: ") << c.shown << ": " << shown.why;
        }
    }
}
