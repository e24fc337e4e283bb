/*
 * Puts itself in force as the current InputState while it lives and reinstates the state it found
 * at construction, so nested scopes must end in reverse order; queries are forwarded to that
 * earlier state.
 */
#include "framework/ScopedOptionKey.h"

ScopedOptionKey::ScopedOptionKey(bool hold) : m_previous(InputState::Current()), m_hold(hold) {
    if (m_hold) InputState::Install(this);
}

ScopedOptionKey::~ScopedOptionKey() {
    if (m_hold) InputState::Install(&m_previous);
}

Qt::KeyboardModifiers ScopedOptionKey::Modifiers() const { return m_previous.Modifiers() | Qt::AltModifier; }

Qt::MouseButtons ScopedOptionKey::MouseButtons() const { return m_previous.MouseButtons(); }

QPoint ScopedOptionKey::PointerPosition() const { return m_previous.PointerPosition(); }

bool ScopedOptionKey::IsKeyDown(int qtKey) const {
    return qtKey == Qt::Key_Alt || m_previous.IsKeyDown(qtKey);
}
