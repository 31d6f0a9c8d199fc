// The SDL input system and input context on SDL's dummy video driver, fed with
// synthetic events: no display is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/Ime.h"
#include "platform/Input.h"

namespace {

// Each test gets a hidden 64 x 64 window on SDL's dummy driver. Every synthetic event carries
// m_id, the window's id, so the input system or context made for that window takes it. Devices
// must be acquired while the window has the focus.
class SdlWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // This must come before SDL_Init, which picks the video driver; with the dummy driver no
        // display is needed.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_window = SDL_CreateWindow("input", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        m_id = SDL_GetWindowID(m_window);
    }
    void TearDown() override {
        // Devices and the input system go before the window they read from and before SDL_Quit,
        // and the mouse goes before the system that made it.
        m_mouse.reset();
        m_system.reset();
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_Quit();
    }

    // SDL_PushEvent returns 1 once the event is queued. A failed ASSERT here only leaves this
    // helper, so callers that go on must check it, as OpenMouse's caller does with
    // ASSERT_NO_FATAL_FAILURE.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void Focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = m_id;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Push(e);
    }
    // Only the scancode is set, so the key code read back can come from nothing else.
    void Key(SDL_Scancode scancode, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = m_id;
        e.key.keysym.scancode = scancode;
        Push(e);
    }

    // The window's input system and its mouse, acquired with the window in front.
    void OpenMouse() {
        m_system = platform::CreateSdlInputSystem(m_id);
        ASSERT_TRUE(m_system);
        ASSERT_EQ(m_system->CreateMouse(&m_mouse), platform::DI_OK);
        // Acquiring without the focus is refused with DIERR_OTHERAPPHASPRIO, so the focus event is
        // queued first.
        Focus(true);
        ASSERT_EQ(m_mouse->Acquire(), platform::DI_OK);
    }

    SDL_Window* m_window = nullptr;
    uint32_t m_id = 0;
    std::unique_ptr<platform::InputSystem> m_system;
    std::unique_ptr<platform::MouseDevice> m_mouse;
};

}  // namespace

// Each scancode pressed alone must show in exactly one of the kKeyCount entries, as 0x80 at its
// DirectInput code, with every other entry 0.
TEST_F(SdlWindowTest, ScancodesBecomeDirectInputKeyCodes) {
    const struct {
        SDL_Scancode scancode;
        uint8_t key;
    } table[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},    {SDL_SCANCODE_0, 0x0B},           {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_Q, 0x10},         {SDL_SCANCODE_RETURN, 0x1C},      {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_M, 0x32},           {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39},     {SDL_SCANCODE_F1, 0x3B},          {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_F12, 0x58},       {SDL_SCANCODE_KP_ENTER, 0x9C},    {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_UP, 0xC8},        {SDL_SCANCODE_PAGEDOWN, 0xD1},    {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_LGUI, 0xDB},
    };
    auto system = platform::CreateSdlInputSystem(m_id);
    ASSERT_TRUE(system);
    std::unique_ptr<platform::KeyboardDevice> keyboard;
    ASSERT_EQ(system->CreateKeyboard(false, &keyboard), platform::DI_OK);
    Focus(true);
    ASSERT_EQ(keyboard->Acquire(), platform::DI_OK);
    for (const auto& row : table) {
        Key(row.scancode, true);
        platform::KeyboardState state;
        ASSERT_EQ(keyboard->GetState(&state), platform::DI_OK);
        for (int k = 0; k < platform::kKeyCount; ++k)
            EXPECT_EQ(state.keys[k], k == row.key ? 0x80 : 0) << SDL_GetScancodeName(row.scancode) << " key " << k;
        // The key is released before the next row, so no key is still held when the next row is
        // checked.
        Key(row.scancode, false);
    }
}

TEST_F(SdlWindowTest, DevicesAreForegroundOnly) {
    auto system = platform::CreateSdlInputSystem(m_id);
    ASSERT_TRUE(system);
    std::unique_ptr<platform::KeyboardDevice> keyboard;
    ASSERT_EQ(system->CreateKeyboard(false, &keyboard), platform::DI_OK);
    platform::KeyboardState state;
    Focus(false);
    // There is no focus yet, so the acquire is refused and the state cannot be read.
    EXPECT_EQ(keyboard->Acquire(), platform::DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(keyboard->GetState(&state), platform::DIERR_NOTACQUIRED);
    Focus(true);
    ASSERT_EQ(keyboard->Acquire(), platform::DI_OK);
    Key(SDL_SCANCODE_W, true);
    Focus(false);
    // Losing the focus after an acquire makes the next read fail with DIERR_INPUTLOST, and a new
    // acquire is needed.
    EXPECT_EQ(keyboard->GetState(&state), platform::DIERR_INPUTLOST);
    Focus(true);
    ASSERT_EQ(keyboard->Acquire(), platform::DI_OK);
    ASSERT_EQ(keyboard->GetState(&state), platform::DI_OK);
    EXPECT_EQ(state.keys[platform::DIK_W], 0) << "keys held when the focus went read as up";
    // An id that no window has gives no input system.
    EXPECT_EQ(platform::CreateSdlInputSystem(m_id + 100), nullptr);
}

// A tap shorter than a frame: pressed and released between two reads.
TEST_F(SdlWindowTest, TapsBetweenTwoReadsAreKeptInOrder) {
    auto system = platform::CreateSdlInputSystem(m_id);
    ASSERT_TRUE(system);
    std::unique_ptr<platform::KeyboardDevice> keyboard;
    std::unique_ptr<platform::MouseDevice> mouse;
    ASSERT_EQ(system->CreateKeyboard(false, &keyboard), platform::DI_OK);
    ASSERT_EQ(system->CreateMouse(&mouse), platform::DI_OK);
    Focus(true);
    ASSERT_EQ(keyboard->Acquire(), platform::DI_OK);
    ASSERT_EQ(mouse->Acquire(), platform::DI_OK);

    // Tab tapped, then A tapped, all before the next frame: Tab reads down
    // first, and A never overtakes it.
    Key(SDL_SCANCODE_TAB, true);
    Key(SDL_SCANCODE_TAB, false);
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, false);
    const struct {
        uint8_t tab, a;
    } reads[] = {{0x80, 0}, {0, 0x80}, {0, 0}, {0, 0}};
    for (const auto& expected : reads) {
        platform::KeyboardState state;
        ASSERT_EQ(keyboard->GetState(&state), platform::DI_OK);
        EXPECT_EQ(state.keys[platform::DIK_TAB], expected.tab);
        EXPECT_EQ(state.keys[platform::DIK_A], expected.a);
    }

    // A click between two reads is a press in one and a release in the next.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = m_id;
    e.button.button = SDL_BUTTON_LEFT;
    Push(e);
    // Only the type changes, so the release has the same window and button as the press.
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
    platform::MouseState state;
    ASSERT_EQ(mouse->GetState(&state), platform::DI_OK);
    EXPECT_EQ(state.buttons[0], 0x80);
    ASSERT_EQ(mouse->GetState(&state), platform::DI_OK);
    EXPECT_EQ(state.buttons[0], 0);

    // The focus going takes what was queued with it.
    Key(SDL_SCANCODE_B, true);
    // B's press is still queued when the focus goes, so it never reads as down once the focus is
    // back.
    Focus(false);
    Focus(true);
    ASSERT_EQ(keyboard->Acquire(), platform::DI_OK);
    platform::KeyboardState keys;
    ASSERT_EQ(keyboard->GetState(&keys), platform::DI_OK);
    EXPECT_EQ(keys.keys[platform::DIK_B], 0);
}

// A program held up (a loaded machine) reads two clicks made far apart only
// after the pointer has gone on: each press and release reads with the point
// it was made at, and the live point comes back once the clicks are read.
TEST_F(SdlWindowTest, ClicksReadLateAreReadWhereTheyWereMade) {
    ASSERT_NO_FATAL_FAILURE(OpenMouse());
    auto motion = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = m_id;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    };
    auto click = [&](int x, int y) {
        motion(x, y);
        SDL_Event e{};
        e.button.windowID = m_id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            e.type = type;
            Push(e);
        }
    };
    click(10, 12);
    click(50, 40);
    // After the two clicks, the pointer is moved on to 60,61 before anything is read.
    motion(60, 61);
    const struct {
        uint8_t left;
        int x, y;
    } reads[] = {{0x80, 10, 12}, {0, 10, 12}, {0x80, 50, 40}, {0, 50, 40}, {0, 60, 61}};
    for (const auto& r : reads) {
        SCOPED_TRACE(testing::Message() << "read at " << r.x << "," << r.y);
        platform::MouseState state;
        ASSERT_EQ(m_mouse->GetState(&state), platform::DI_OK);
        EXPECT_EQ(state.buttons[0], r.left);
        platform::CursorPoint p;
        ASSERT_TRUE(m_system->GetCursorPos(&p));
        EXPECT_EQ(p.x, r.x);
        EXPECT_EQ(p.y, r.y);
    }
    // The point serves the look of the frame that read the click; a busy
    // screen that reads no buttons follows the pointer.
    click(20, 22);
    motion(30, 33);
    platform::MouseState state;
    ASSERT_EQ(m_mouse->GetState(&state), platform::DI_OK);
    platform::CursorPoint first, second;
    // Both calls come after a single GetState. The first gives the click's point, 20,22, and the
    // second gives the live point, 30,33.
    ASSERT_TRUE(m_system->GetCursorPos(&first) && m_system->GetCursorPos(&second));
    // The point is packed as x*100 + y, so 20,22 becomes 2022.
    EXPECT_EQ(first.x * 100 + first.y, 2022);
    EXPECT_EQ(second.x * 100 + second.y, 3033);
}

TEST_F(SdlWindowTest, MouseMotionWheelAndButtonsInDirectInputOrder) {
    ASSERT_NO_FATAL_FAILURE(OpenMouse());

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = m_id;
    e.motion.x = 40;
    e.motion.y = 30;
    e.motion.xrel = 4;
    e.motion.yrel = -2;
    Push(e);
    // The same motion is pushed twice, so the relative motion adds up: x 4+4 = 8 and y -2-2 = -4.
    Push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = m_id;
    e.wheel.y = -1;
    // One notch down must read as z = -120, as checked below.
    Push(e);
    const struct {
        uint8_t sdl;
        int index;
    } buttons[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_X2, 4}};
    for (const auto& b : buttons) {
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = m_id;
        e.button.button = b.sdl;
        e.button.x = 40;  // where the pointer is, as SDL tells
        e.button.y = 30;
        Push(e);
        platform::MouseState state;
        ASSERT_EQ(m_mouse->GetState(&state), platform::DI_OK);
        for (int i = 0; i < platform::kMouseButtonCount; ++i) EXPECT_EQ(state.buttons[i], i == b.index ? 0x80 : 0);
        if (b.index == 0) {
            EXPECT_EQ(state.x, 8);
            EXPECT_EQ(state.y, -4);
            EXPECT_EQ(state.z, -120);
        } else {
            // The first read took all the motion and the wheel, so later reads show zero for x, y
            // and z.
            EXPECT_EQ(state.x | state.y | state.z, 0) << "motion is handed out once";
        }
        e.type = SDL_MOUSEBUTTONUP;
        Push(e);
    }
    platform::CursorPoint p;
    ASSERT_TRUE(m_system->GetCursorPos(&p));
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 30);
    // The 64 x 64 window shows a stretched 1024 x 768 back buffer: the cursor
    // is read in the back buffer's pixels.
    m_system->SetCursorSpace(1024, 768);
    ASSERT_TRUE(m_system->GetCursorPos(&p));
    EXPECT_EQ(p.x, 640);
    EXPECT_EQ(p.y, 360);
}

TEST_F(SdlWindowTest, TheCursorSaysWhenThePointerHasLeftTheWindow) {
    auto system = platform::CreateSdlInputSystem(m_id);
    ASSERT_TRUE(system);
    auto pointer = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = m_id;
        e.window.event = event;
        Push(e);
    };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = m_id;
    motion.motion.x = 20;
    // Here y = 0 is the window's top edge, the last point seen before the pointer goes off to the
    // title bar.
    motion.motion.y = 0;
    Push(motion);
    platform::CursorPoint p;
    ASSERT_TRUE(system->GetCursorPos(&p));
    EXPECT_TRUE(p.inWindow);
    // Off to the title bar: the point stays where the pointer was last seen.
    pointer(SDL_WINDOWEVENT_LEAVE);
    ASSERT_TRUE(system->GetCursorPos(&p));
    EXPECT_FALSE(p.inWindow);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 0);
    pointer(SDL_WINDOWEVENT_ENTER);
    ASSERT_TRUE(system->GetCursorPos(&p));
    EXPECT_TRUE(p.inWindow);
    pointer(SDL_WINDOWEVENT_LEAVE);
    // Motion alone, with no ENTER event, marks the pointer as inside the window again.
    Push(motion);
    ASSERT_TRUE(system->GetCursorPos(&p));
    EXPECT_TRUE(p.inWindow) << "motion in the window brings it back";
}

TEST_F(SdlWindowTest, TextEditingAndInputReachTheContext) {
    auto context = platform::CreateSdlImeContext(m_id);
    ASSERT_TRUE(context);
    // Text input is started so that SDL handles the editing and input events that follow.
    SDL_StartTextInput();
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    e.edit.windowID = m_id;
    std::strcpy(e.edit.text, "한");
    // The edit's start becomes the composition's cursor, so the cursor reads 1.
    e.edit.start = 1;
    Push(e);
    e = {};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = m_id;
    std::strcpy(e.text.text, "한글");
    Push(e);
    // Backspace is not text, so it reaches the context as a Char event with code 8.
    Key(SDL_SCANCODE_BACKSPACE, true);
    Key(SDL_SCANCODE_A, true);  // plain keys arrive as text input, not here

    platform::ImeEvent event;
    ASSERT_TRUE(context->PollEvent(&event));
    EXPECT_EQ(event.type, platform::ImeEvent::Composition);
    EXPECT_EQ(event.text, "한");
    EXPECT_EQ(event.cursor, 1);
    ASSERT_TRUE(context->PollEvent(&event));
    EXPECT_EQ(event.type, platform::ImeEvent::Result);
    EXPECT_EQ(event.text, "한글");
    ASSERT_TRUE(context->PollEvent(&event));
    EXPECT_EQ(event.type, platform::ImeEvent::Char);
    EXPECT_EQ(event.code, 8u);
    // Only three events came out: the press of A gave none here.
    EXPECT_FALSE(context->PollEvent(&event));

    // Text typed while nobody reads the context does not pile up without end.
    for (int i = 0; i < 1000; ++i) Key(SDL_SCANCODE_BACKSPACE, true);
    int queued = 0;
    while (context->PollEvent(&event)) ++queued;
    EXPECT_GT(queued, 0);
    EXPECT_LT(queued, 1000);

    platform::ImeCandidateList list;
    EXPECT_FALSE(context->GetCandidates(&list)) << "the system keeps its candidates";
    // This call is only made; nothing it does is read back.
    context->SetCaretRect(10, 20, 1, 14);
}
