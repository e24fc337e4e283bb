#pragma once
// Holds the Option key (Alt) down, as InputState answers it, for the lifetime of a scope: a drop
// whose action is copy (the window manager took the Alt-drag, so the user held Ctrl) runs the
// operations that read the Option key as an Alt-drop. Everything else is answered by the state
// that was in force, which is put back at the end. With hold false nothing changes.
// Main thread; scopes nest.
#include "framework/InputState.h"

class ScopedOptionKey : public InputState {
public:
    explicit ScopedOptionKey(bool hold = true);
    ~ScopedOptionKey() override;
    ScopedOptionKey(const ScopedOptionKey&) = delete;
    ScopedOptionKey& operator=(const ScopedOptionKey&) = delete;

    Qt::KeyboardModifiers Modifiers() const override;
    Qt::MouseButtons MouseButtons() const override;
    QPoint PointerPosition() const override;
    bool IsKeyDown(int qtKey) const override;

private:
    InputState& m_previous;
    bool m_hold;
};
