/*
 * Answers which keys, modifiers and mouse buttons are held and where the pointer is.
 * InputState::Current() hands out the installed state, or else a single real one. The real one
 * asks Qt when called on the GUI thread and otherwise answers from a TrackedInput, which an event
 * filter on the application object keeps up to date; held keys come from that record on either
 * path. The filter goes in with the first query made on the GUI thread, so until then the record
 * keeps its empty initial values. FakeInputState answers from fields that its setters fill, under
 * one mutex.
 */
#include "framework/InputState.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>

#include <atomic>

namespace {
// The cast matters: on a bare QCoreApplication, or before an application object exists, the answer
// is false, and the real state then neither makes Qt's GUI queries nor installs a filter.
bool onGuiThread() {
    auto* app = QCoreApplication::instance();
    return app && qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread();
}

// Input as the application's events show it; read by threads that may not ask Qt directly.
class TrackedInput {
public:
    // Held keys form a set, so a press reported more than once (ShortcutOverride followed by
    // KeyPress, or auto-repeat) counts once and a single release ends it.
    void KeyDown(int key, bool down) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (down)
            m_keys.insert(key);
        else
            m_keys.erase(key);
    }
    bool IsKeyDown(int key) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_keys.count(key) != 0;
    }
    void ReleaseAll() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keys.clear();
        m_buttons = Qt::NoButton;
    }
    void SetModifiers(Qt::KeyboardModifiers m) { m_modifiers.store(int(m)); }
    Qt::KeyboardModifiers Modifiers() const { return Qt::KeyboardModifiers(m_modifiers.load()); }
    // Buttons and position are stored in one step, but Buttons() and Position() lock separately,
    // so a reader calling both may get values from two different events.
    void SetPointer(Qt::MouseButtons buttons, const QPoint& global) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_buttons = buttons;
        m_position = global;
    }
    Qt::MouseButtons Buttons() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_buttons;
    }
    QPoint Position() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_position;
    }

private:
    mutable std::mutex m_mutex;
    std::set<int> m_keys;
    Qt::MouseButtons m_buttons;
    QPoint m_position;
    // Kept outside the mutex: reading the modifiers takes no lock, and the value is not tied to
    // the same event as the keys or the pointer.
    std::atomic<int> m_modifiers{0};
};

// Lives as a child of the application object, so it goes with it.
class InputEventFilter : public QObject {
public:
    InputEventFilter(TrackedInput& tracked, QObject* parent) : QObject(parent), m_tracked(tracked) {}

protected:
    // Watches without consuming: the base class answers false, so the event goes on to its
    // receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        // Qt sends ShortcutOverride ahead of the KeyPress; when the key then triggers a shortcut,
        // the KeyPress may not follow, so the key is recorded here already.
        case QEvent::ShortcutOverride: {
            auto* key = static_cast<QKeyEvent*>(event);
            m_tracked.KeyDown(key->key(), true);
            m_tracked.SetModifiers(key->modifiers());
            break;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            // An auto-repeat release comes while the key is still held.
            if (!key->isAutoRepeat()) m_tracked.KeyDown(key->key(), false);
            m_tracked.SetModifiers(key->modifiers());
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // buttons() is what remains down after the event: with left and right held, releasing
            // the left stores the right one alone.
            m_tracked.SetPointer(mouse->buttons(), mouse->globalPosition().toPoint());
            m_tracked.SetModifiers(mouse->modifiers());
            break;
        }
        case QEvent::ApplicationDeactivate:
            // Releases made in another program never reach us.
            m_tracked.ReleaseAll();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TrackedInput& m_tracked;
};

class RealInputState : public InputState {
public:
    Qt::KeyboardModifiers Modifiers() const override {
        // The query asks the system for the modifiers as they are now, possibly ahead of the
        // events delivered so far; the recorded value is as old as the last input event.
        if (ensureFilter()) return QGuiApplication::queryKeyboardModifiers();
        return m_tracked.Modifiers();
    }
    Qt::MouseButtons MouseButtons() const override {
        if (ensureFilter()) return QGuiApplication::mouseButtons();
        return m_tracked.Buttons();
    }
    QPoint PointerPosition() const override {
        if (ensureFilter()) return QCursor::pos();
        return m_tracked.Position();
    }
    bool IsKeyDown(int qtKey) const override {
        // Called for its side effect: Qt has no query for an ordinary key, so the answer comes
        // from the record on both kinds of thread, and the filter must be in place for it to fill.
        ensureFilter();
        return m_tracked.IsKeyDown(qtKey);
    }
    // On the main thread: installs the filter when the application has none of ours yet and
    // answers true, so the caller may ask Qt directly.
    bool ensureFilter() const {
        if (!onGuiThread()) return false;
        // The filter dies with its parent, the application, which nulls the QPointer; a later
        // application object then gets a new filter writing to the same record.
        if (!m_filter) {
            auto* app = QCoreApplication::instance();
            m_filter = new InputEventFilter(m_tracked, app);
            app->installEventFilter(m_filter);
        }
        return true;
    }

private:
    mutable TrackedInput m_tracked;
    // Touched on the main thread only.
    mutable QPointer<InputEventFilter> m_filter;
};

RealInputState& realState() {
    // C++ makes this first initialization thread-safe, so several threads may arrive here at once.
    static RealInputState state;
    return state;
}

std::atomic<InputState*> g_installed{nullptr};

struct MacKey {
    int code;
    int qtKey;
};
constexpr MacKey kMacKeys[] = {
    {0, Qt::Key_A},          {1, Qt::Key_S},         {2, Qt::Key_D},         {3, Qt::Key_F},
    {4, Qt::Key_H},          {5, Qt::Key_G},         {6, Qt::Key_Z},         {7, Qt::Key_X},
    {8, Qt::Key_C},          {9, Qt::Key_V},         {11, Qt::Key_B},        {12, Qt::Key_Q},
    {13, Qt::Key_W},         {14, Qt::Key_E},        {15, Qt::Key_R},        {16, Qt::Key_Y},
    {17, Qt::Key_T},         {18, Qt::Key_1},        {19, Qt::Key_2},        {20, Qt::Key_3},
    {21, Qt::Key_4},         {22, Qt::Key_6},        {23, Qt::Key_5},        {25, Qt::Key_9},
    {26, Qt::Key_7},         {28, Qt::Key_8},        {29, Qt::Key_0},        {31, Qt::Key_O},
    {32, Qt::Key_U},         {34, Qt::Key_I},        {35, Qt::Key_P},        {36, Qt::Key_Return},
    {37, Qt::Key_L},         {38, Qt::Key_J},        {40, Qt::Key_K},        {45, Qt::Key_N},
    {46, Qt::Key_M},         {48, Qt::Key_Tab},      {49, Qt::Key_Space},    {51, Qt::Key_Backspace},
    {53, Qt::Key_Escape},    {76, Qt::Key_Enter},    {115, Qt::Key_Home},    {116, Qt::Key_PageUp},
    {117, Qt::Key_Delete},   {119, Qt::Key_End},     {121, Qt::Key_PageDown}, {123, Qt::Key_Left},
    {124, Qt::Key_Right},    {125, Qt::Key_Down},    {126, Qt::Key_Up},
};
}  // namespace

// The first match wins, so a code should stand in the table once. Code 0 is a real key (A); the
// result 0 can mean "none" because no entry has that Qt key.
int InputState::QtKeyOfMacKeyCode(int macKeyCode) {
    for (const MacKey& k : kMacKeys)
        if (k.code == macKeyCode) return k.qtKey;
    return 0;
}

// Built on the virtual queries, so it serves the real and the fake state alike. Code 49 maps to
// Key_Space and asks IsKeyDown(Key_Space); code 10 is not in the table, maps to 0 and gives false.
bool InputState::AsyncKeyDown(int macKeyCode) const {
    // The modifier keys by their own codes: Command, Shift, Option, Control.
    switch (macKeyCode) {
    case 55: return CommandKey();
    case 56: return ShiftKey();
    case 58: return OptionKey();
    case 59: return ControlKey();
    default: break;
    }
    const int key = QtKeyOfMacKeyCode(macKeyCode);
    // Code 36 also answers for Enter, which Qt reports as a separate key; code 76 maps to
    // Key_Enter and answers for that one alone.
    if (key == Qt::Key_Return) return IsKeyDown(Qt::Key_Return) || IsKeyDown(Qt::Key_Enter);
    return key != 0 && IsKeyDown(key);
}

InputState& InputState::Current() {
    // The acquire load pairs with the release store in Install: a thread that sees the new pointer
    // also sees what was written to the object before it was installed.
    if (InputState* s = g_installed.load(std::memory_order_acquire)) return *s;
    return realState();
}

void InputState::Install(InputState* state) { g_installed.store(state, std::memory_order_release); }

Qt::KeyboardModifiers FakeInputState::Modifiers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_modifiers;
}

Qt::MouseButtons FakeInputState::MouseButtons() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buttons;
}

QPoint FakeInputState::PointerPosition() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_position;
}

bool FakeInputState::IsKeyDown(int qtKey) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_keys.count(qtKey) != 0;
}

void FakeInputState::SetModifiers(Qt::KeyboardModifiers modifiers) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_modifiers = modifiers;
}

void FakeInputState::SetMouseButtons(Qt::MouseButtons buttons) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buttons = buttons;
}

void FakeInputState::SetPointerPosition(const QPoint& position) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_position = position;
}

// Keys and modifiers are separate here: marking Qt::Key_Shift as down does not make ShiftKey()
// true, SetModifiers does.
void FakeInputState::SetKeyDown(int qtKey, bool down) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (down)
        m_keys.insert(qtKey);
    else
        m_keys.erase(qtKey);
}

// One lock covers the four fields, so no setter gets in between; the pointer goes back to (0, 0).
void FakeInputState::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_modifiers = Qt::NoModifier;
    m_buttons = Qt::NoButton;
    m_position = QPoint();
    m_keys.clear();
}
