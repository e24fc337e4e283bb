#pragma once
// One place for the state of the keyboard and the pointer at this moment: the modifier keys in
// the framework's names (Command = Ctrl, Option = Alt, Shift, Control = Meta), the mouse
// buttons, the pointer's global position and whether a given key is held.
//
// The real state asks Qt on the main thread (queryKeyboardModifiers, mouseButtons, QCursor::pos)
// and follows pressed keys through an application event filter that it installs on first use
// from the main thread; other threads get the state last seen in input events. Keys pressed
// before the program had a window are not known. Tests install a FakeInputState.
// Any thread may read; installing is done by tests before the code under test runs.
#include <QPoint>
#include <Qt>

#include <mutex>
#include <set>

class InputState {
public:
    virtual ~InputState() = default;

    virtual Qt::KeyboardModifiers Modifiers() const = 0;
    virtual Qt::MouseButtons MouseButtons() const = 0;
    // Global (screen) coordinates.
    virtual QPoint PointerPosition() const = 0;
    // Whether the key (a Qt::Key) is held down.
    virtual bool IsKeyDown(int qtKey) const = 0;

    bool CommandKey() const { return Modifiers().testFlag(Qt::ControlModifier); }
    bool OptionKey() const { return Modifiers().testFlag(Qt::AltModifier); }
    bool ShiftKey() const { return Modifiers().testFlag(Qt::ShiftModifier); }
    bool ControlKey() const { return Modifiers().testFlag(Qt::MetaModifier); }
    bool MouseDown() const { return MouseButtons() != Qt::NoButton; }
    // A key by its Mac virtual key code, the program's key numbering (49 the space bar, 53 Escape,
    // 36 Return, 48 Tab, 51 Backspace, 117 Delete, 123 to 126 the arrows); false for others.
    bool AsyncKeyDown(int macKeyCode) const;
    // The Qt::Key of a Mac virtual key code; 0 for codes without one.
    static int QtKeyOfMacKeyCode(int macKeyCode);

    // The state in force; the real one unless a test installed another.
    static InputState& Current();
    // Installs a state (nullptr restores the real one). The caller keeps it alive while installed.
    static void Install(InputState* state);
};

// A state that tests set by hand. Thread-safe.
class FakeInputState : public InputState {
public:
    Qt::KeyboardModifiers Modifiers() const override;
    Qt::MouseButtons MouseButtons() const override;
    QPoint PointerPosition() const override;
    bool IsKeyDown(int qtKey) const override;

    void SetModifiers(Qt::KeyboardModifiers modifiers);
    void SetMouseButtons(Qt::MouseButtons buttons);
    void SetPointerPosition(const QPoint& position);
    void SetKeyDown(int qtKey, bool down);
    // Releases every key and button and clears the modifiers.
    void Reset();

private:
    mutable std::mutex m_mutex;
    Qt::KeyboardModifiers m_modifiers;
    Qt::MouseButtons m_buttons;
    QPoint m_position;
    std::set<int> m_keys;
};

// Installs a fake state for the lifetime of a scope.
class ScopedFakeInputState : public FakeInputState {
public:
    ScopedFakeInputState() { InputState::Install(this); }
    ~ScopedFakeInputState() override { InputState::Install(nullptr); }
};
