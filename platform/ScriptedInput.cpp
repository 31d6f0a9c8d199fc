/*
 * Scripted keyboard and mouse devices in the DirectInput style for tests. ScriptedInput holds the
 * scripted state (keys, mouse, queued button changes, foreground, a generation count), and each
 * device it creates points into that state. A shared ScriptedDevice keeps the acquisition rules.
 * Raising the generation, by leaving the foreground or by LoseInput, drops every acquired device
 * at its next GetState, and the device must then call Acquire again.
 */
#include "platform/ScriptedInput.h"

namespace platform {

// The acquisition rules both scripted devices share.
class ScriptedDevice {
public:
    // The owner must outlive every device, since the destructor writes its live-device count.
    explicit ScriptedDevice(ScriptedInput* owner) : m_owner(owner) { ++m_owner->m_liveDevices; }
    ~ScriptedDevice() { --m_owner->m_liveDevices; }
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    // Each call is counted first. Scripted failures are used up before the foreground is checked,
    // so LoseInput(2) in the background gives INPUTLOST twice, then OTHERAPPHASPRIO.
    InputResult Acquire() {
        ++m_owner->m_acquireCalls;
        if (m_owner->m_failingAcquires > 0) {
            --m_owner->m_failingAcquires;
            return DIERR_INPUTLOST;
        }
        if (!m_owner->m_foreground) return DIERR_OTHERAPPHASPRIO;
        m_acquired = true;
        m_generation = m_owner->m_generation;
        return DI_OK;
    }

    void Unacquire() { m_acquired = false; }

    // DI_OK when the state may be read now.
    InputResult Check() {
        if (!m_acquired) return DIERR_NOTACQUIRED;
        // A stale generation also clears the acquisition, so later calls get NOTACQUIRED until the
        // device acquires again.
        if (m_generation != m_owner->m_generation) {
            m_acquired = false;
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }

private:
    ScriptedInput* m_owner;
    bool m_acquired = false;
    uint32_t m_generation = 0;
};

namespace {

class ScriptedKeyboard : public KeyboardDevice {
public:
    ScriptedKeyboard(ScriptedInput* owner, KeyboardState* keys, ChangeQueue* changes)
        : m_device(owner), m_keys(keys), m_changes(changes) {}
    InputResult Acquire() override { return m_device.Acquire(); }
    void Unacquire() override { m_device.Unacquire(); }
    InputResult GetState(KeyboardState* state) override {
        InputResult result = m_device.Check();
        if (!InputSucceeded(result)) return result;
        m_changes->Apply(m_keys->keys, kKeyCount);
        *state = *m_keys;
        return result;
    }

private:
    ScriptedDevice m_device;
    KeyboardState* m_keys;
    ChangeQueue* m_changes;
};

class ScriptedMouse : public MouseDevice {
public:
    ScriptedMouse(ScriptedInput* owner, MouseState* mouse, ChangeQueue* changes)
        : m_device(owner), m_mouse(mouse), m_changes(changes) {}
    InputResult Acquire() override { return m_device.Acquire(); }
    void Unacquire() override { m_device.Unacquire(); }
    InputResult GetState(MouseState* state) override {
        InputResult result = m_device.Check();
        if (!InputSucceeded(result)) return result;
        m_changes->Apply(m_mouse->buttons, kMouseButtonCount);
        *state = *m_mouse;
        // Motion is relative: Move(3,0,0) twice gives x=6 at the next read and 0 at the one after.
        // Buttons are not reset.
        m_mouse->x = m_mouse->y = m_mouse->z = 0;
        return result;
    }

private:
    ScriptedDevice m_device;
    MouseState* m_mouse;
    ChangeQueue* m_changes;
};

}  // namespace

ScriptedInput::ScriptedInput() = default;

// 0x80, the high bit, marks a pressed key, as in DirectInput state arrays.
void ScriptedInput::SetKey(uint8_t key, bool down) { m_keyboard.keys[key] = down ? 0x80 : 0; }

void ScriptedInput::SetButton(int button, bool down) {
    if (button >= 0 && button < kMouseButtonCount) m_mouse.buttons[button] = down ? 0x80 : 0;
}

void ScriptedInput::QueueButton(int button, bool down) {
    // Unlike SetButton, the change waits in the queue until the mouse's next GetState applies it.
    if (button >= 0 && button < kMouseButtonCount) m_buttonChanges.Add(static_cast<uint8_t>(button), down);
}

void ScriptedInput::Move(int32_t dx, int32_t dy, int32_t dz) {
    m_mouse.x += dx;
    m_mouse.y += dy;
    m_mouse.z += dz;
}

void ScriptedInput::SetCursor(int32_t x, int32_t y) { m_cursor = {x, y, true}; }

void ScriptedInput::PointerLeaves() { m_cursor.inWindow = false; }

void ScriptedInput::SetForeground(bool foreground) {
    // Only a change from foreground to background raises the generation. Going to the background
    // twice raises it once.
    if (m_foreground && !foreground) ++m_generation;
    m_foreground = foreground;
}

void ScriptedInput::LoseInput(int failingAcquires) {
    ++m_generation;
    m_failingAcquires = failingAcquires;
}

InputResult ScriptedInput::CreateKeyboard(bool exclusive, std::unique_ptr<KeyboardDevice>* device) {
    // Cleared first, so on failure the caller holds no device.
    device->reset();
    if (m_failKeyboard) return DIERR_GENERIC;
    m_keyboardExclusive = exclusive;
    *device = std::make_unique<ScriptedKeyboard>(this, &m_keyboard, &m_keyChanges);
    return DI_OK;
}

InputResult ScriptedInput::CreateMouse(std::unique_ptr<MouseDevice>* device) {
    device->reset();
    if (m_failMouse) return DIERR_GENERIC;
    *device = std::make_unique<ScriptedMouse>(this, &m_mouse, &m_buttonChanges);
    return DI_OK;
}

bool ScriptedInput::GetCursorPos(CursorPoint* point) {
    *point = m_cursor;
    return true;
}

}  // namespace platform
