/*
 * Lets scripts read and change one chosen top-level widget. The constructor targets index 0, and
 * the two select functions move the target through the list WindowOrder keeps. Table builds the
 * script members once on top of the base context's table. Its lambdas fetch the target anew at
 * each call and test it for null, because the QPointer empties itself when the widget is destroyed
 * between two calls. Qt widgets may be touched on the GUI thread alone, hence the main-thread mark
 * (the last true) on the entries and the OnMain call in the constructor.
 */
#include "scripting/TSWindowContext.h"

#include "foundation/MainThread.h"
#include "platform/WindowOrder.h"

#include <QPalette>
#include <QPointer>
#include <atomic>

namespace {
const char* const kNumberProperty = "tavraScriptWindowNumber";

template <class Fn>
void OnMain(Fn&& fn) {
    // The constructor's lambda captures this, so the work has to be finished when RunBlocking
    // returns; a queued call could outlive the captured object.
    MainThread::RunBlocking(std::function<void()>(std::forward<Fn>(fn)));
}
}  // namespace

TSWindowContext::TSWindowContext() {
    OnMain([this] { Window_SelectAtIndex(0); });
}

int32_t TSWindowContext::Window_Count() const { return WindowOrder::WindowCount(); }

void TSWindowContext::Window_SelectAtIndex(int32_t index) { m_target = WindowOrder::Window(index); }

// The number is a dynamic property of the widget, so it disappears with the widget and there is no
// table to clean up. The counter starts at 1, which leaves 0 to mean no window: the first window
// asked gets 1, the next gets 2, and asking the first again gives 1.
int32_t TSWindowContext::MacWindowPtrOf(QWidget* window) {
    if (!window) return 0;
    const QVariant given = window->property(kNumberProperty);
    if (given.isValid()) return given.toInt();
    static std::atomic<int32_t> next{1};
    const int32_t number = next.fetch_add(1);
    window->setProperty(kNumberProperty, number);
    return number;
}

void TSWindowContext::Window_SelectByMacWindowPtr(int32_t number) {
    // Cleared first, so a number that matches no window leaves no target instead of the former
    // one. The search itself numbers the unnumbered windows it passes: if none was asked before,
    // selecting 1 gives the front window 1 and picks it.
    m_target.clear();
    for (QWidget* window : WindowOrder::Windows()) {
        if (MacWindowPtrOf(window) == number) {
            m_target = window;
            return;
        }
    }
}

void TSWindowContext::Close() {
    if (!m_target) return;
    // A copy, since handlers run by close() may select another target or destroy the widget; the
    // QPointer then reads null.
    QPointer<QWidget> closing = m_target;
    // A window that refuses to close (it asked, and the user kept it) stays in the list.
    if (!closing->close()) return;
    // A window with WA_DeleteOnClose is deleted later, from the event loop, so it can still be
    // listed here. It has to leave the list before index 0 is selected, or the closed window could
    // become the target again.
    if (closing) WindowOrder::Remove(closing);
    Window_SelectAtIndex(0);
}

const ZuHostClass& TSWindowContext::Table() {
    static const ZuHostClass table = [] {
        using C = TSWindowContext;
        const ZuParam I{ZuType::Integer};
        const ZuParam S{ZuType::String};
        const ZuParam B{ZuType::Boolean};
        const ZuParam Col{ZuType::Color};
        auto target = [](Object* o) { return static_cast<C*>(o)->Target(); };
        ZuHostClass t(TavraScriptGlobalContext::Table());
        // The two helpers take plain function pointers, so the accessors passed in cannot capture
        // anything. The stored lambdas copy target and the pointer, because they outlive this
        // builder's frame.
        auto getInt = [&](const char* name, int (*read)(QWidget*)) {
            t.Method(QString::fromLatin1(name), {}, ZuType::Integer, [target, read](Object* o, ZuCallFrame& f) {
                QWidget* w = target(o);
                f.result.i = w ? read(w) : 0;
            }, true);
        };
        auto setInt = [&](const char* name, void (*write)(QWidget*, int)) {
            t.Setter(QString::fromLatin1(name), {I}, [target, write](Object* o, ZuCallFrame& f) {
                if (QWidget* w = target(o)) write(w, f.args[0].i);
            }, true);
        };
        t.Method(QStringLiteral("BackColor"), {}, ZuType::Color, [target](Object* o, ZuCallFrame& f) {
            QWidget* w = target(o);
            f.result.SetColor(w ? Color::FromQColor(w->palette().color(QPalette::Window)) : Color());
        }, true);
        t.Method(QStringLiteral("FullScreen"), {}, ZuType::Boolean, [target](Object* o, ZuCallFrame& f) {
            QWidget* w = target(o);
            f.result.b = w && w->isFullScreen();
        }, true);
        t.Setter(QStringLiteral("FullScreen"), {B}, [target](Object* o, ZuCallFrame& f) {
            // False goes to showNormal, which also brings back a maximized or minimized window.
            if (QWidget* w = target(o)) f.args[0].b ? w->showFullScreen() : w->showNormal();
        }, true);
        getInt("Width", [](QWidget* w) { return w->width(); });
        getInt("Height", [](QWidget* w) { return w->height(); });
        getInt("Left", [](QWidget* w) { return w->geometry().x(); });
        getInt("Top", [](QWidget* w) { return w->geometry().y(); });
        // geometry() leaves out the window frame while move() and x() include it, so the
        // difference corrects for the border. With x() 100 and geometry().x() 108, Left = 200
        // moves to 200 + (100 - 108) = 192, and the content lands at 200. Top and SetTop do the
        // same with y.
        setInt("Left", [](QWidget* w, int v) { w->move(v + (w->x() - w->geometry().x()), w->y()); });
        t.Method(QStringLiteral("SetTop"), {I}, ZuType::None, [target](Object* o, ZuCallFrame& f) {
            if (QWidget* w = target(o)) w->move(w->x(), f.args[0].i + (w->y() - w->geometry().y()));
        }, true);
        t.Method(QStringLiteral("SetWidth"), {I}, ZuType::None, [target](Object* o, ZuCallFrame& f) {
            if (QWidget* w = target(o)) w->resize(f.args[0].i, w->height());
        }, true);
        setInt("Height", [](QWidget* w, int v) { w->resize(w->width(), v); });
        t.Method(QStringLiteral("MacWindowPtr"), {}, ZuType::Integer,
                 [target](Object* o, ZuCallFrame& f) { f.result.i = C::MacWindowPtrOf(target(o)); }, true);
        t.Method(QStringLiteral("Title"), {}, ZuType::String, [target](Object* o, ZuCallFrame& f) {
            QWidget* w = target(o);
            f.result.s = w ? w->windowTitle() : QString();
        }, true);
        t.Setter(QStringLiteral("Title"), {S}, [target](Object* o, ZuCallFrame& f) {
            if (QWidget* w = target(o)) w->setWindowTitle(f.args[0].s);
        }, true);
        // Frame numbers: 0 document window, 1 movable modal, 2 modal, 3 floating, 7 sheet.
        getInt("Frame", [](QWidget* w) {
            if (w->windowType() == Qt::Sheet) return 7;
            if (w->windowType() == Qt::Tool) return 3;
            if (w->isModal()) return w->windowModality() == Qt::ApplicationModal ? 1 : 2;
            return 0;
        });
        t.Method(QStringLiteral("Window_Count"), {}, ZuType::Integer,
                 [](Object* o, ZuCallFrame& f) { f.result.i = static_cast<C*>(o)->Window_Count(); }, true);
        t.Method(QStringLiteral("Window_SelectAtIndex"), {I}, ZuType::None,
                 [](Object* o, ZuCallFrame& f) { static_cast<C*>(o)->Window_SelectAtIndex(f.args[0].i); }, true);
        t.Method(QStringLiteral("Close"), {}, ZuType::None, [](Object* o, ZuCallFrame&) { static_cast<C*>(o)->Close(); }, true);
        t.Method(QStringLiteral("Refresh"), {}, ZuType::None, [target](Object* o, ZuCallFrame&) {
            if (QWidget* w = target(o)) w->update();
        }, true);
        t.Method(QStringLiteral("SetFocus"), {}, ZuType::None, [target](Object* o, ZuCallFrame&) {
            if (QWidget* w = target(o)) w->setFocus();
        }, true);
        t.Method(QStringLiteral("Show"), {}, ZuType::None, [target](Object* o, ZuCallFrame&) {
            if (QWidget* w = target(o)) {
                w->show();
                w->raise();
            }
        }, true);
        t.Method(QStringLiteral("Window_SelectByMacWindowPtr"), {I}, ZuType::None,
                 [](Object* o, ZuCallFrame& f) { static_cast<C*>(o)->Window_SelectByMacWindowPtr(f.args[0].i); }, true);
        t.Method(QStringLiteral("CloseBox"), {}, ZuType::Boolean, [target](Object* o, ZuCallFrame& f) {
            QWidget* w = target(o);
            const Qt::WindowFlags flags = w ? w->windowFlags() : Qt::WindowFlags();
            // Without CustomizeWindowHint the window has the default title bar and counts as
            // having a close box; with the hint, the close button flag decides.
            f.result.b = w && (!flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint));
        }, true);
        t.Setter(QStringLiteral("BackColor"), {Col}, [target](Object* o, ZuCallFrame& f) {
            if (QWidget* w = target(o)) {
                QPalette palette = w->palette();
                // palette() hands out the widget's palette to be copied, so the change shows once
                // setPalette puts the copy back.
                palette.setColor(QPalette::Window, f.args[0].AsColor().ToQColor());
                w->setPalette(palette);
                w->setAutoFillBackground(true);
            }
        }, true);
        setInt("Width", [](QWidget* w, int v) { w->resize(v, w->height()); });
        setInt("Top", [](QWidget* w, int v) { w->move(w->x(), v + (w->y() - w->geometry().y())); });
        return t;
    }();
    return table;
}
