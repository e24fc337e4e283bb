/*
 * Gives scripts the geometry and depth of one selected screen. Construction selects index 0,
 * Screen_SelectAtIndex changes the target, and the getters registered in Table read whichever
 * screen is the target at that moment.
 */
#include "scripting/TSScreenContext.h"

#include "foundation/MainThread.h"

#include <QGuiApplication>

TSScreenContext::TSScreenContext() {
    // Goes through MainThread because Qt's screen objects belong to the GUI thread.
    MainThread::RunBlocking([this] { Screen_SelectAtIndex(0); });
}

std::vector<QScreen*> TSScreenContext::Screens() {
    std::vector<QScreen*> out;
    // Without a GUI application there are no screens to ask for, so the list is empty and the
    // count 0.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) out.push_back(primary);
    // The primary screen is already in front, so index 0 means the primary one; the others keep
    // Qt's order.
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) out.push_back(s);
    return out;
}

void TSScreenContext::Screen_SelectAtIndex(int32_t index) {
    const std::vector<QScreen*> screens = Screens();
    // A negative or too large index clears the target instead of keeping the previous screen.
    m_target = index >= 0 && size_t(index) < screens.size() ? screens[size_t(index)] : nullptr;
}

const ZuHostClass& TSScreenContext::Table() {
    static const ZuHostClass table = [] {
        using C = TSScreenContext;
        ZuHostClass t(TavraScriptGlobalContext::Table());
        t.Method(QStringLiteral("Screen_Count"), {}, ZuType::Integer,
                 [](Object*, ZuCallFrame& f) { f.result.i = int32_t(C::Screens().size()); }, true);
        t.Method(QStringLiteral("Screen_SelectAtIndex"), {ZuParam{ZuType::Integer}}, ZuType::None,
                 [](Object* o, ZuCallFrame& f) { static_cast<C*>(o)->Screen_SelectAtIndex(f.args[0].i); }, true);
        auto get = [&](const char* name, int (*read)(QScreen*)) {
            // The reader is captured by value because the stored handler outlives this call of
            // get.
            t.Method(QString::fromLatin1(name), {}, ZuType::Integer, [read](Object* o, ZuCallFrame& f) {
                QScreen* s = static_cast<C*>(o)->Target();
                // Without a target each getter answers 0, which for Top or Left is also a valid
                // position.
                f.result.i = s ? read(s) : 0;
            }, true);
        };
        get("AvailableHeight", [](QScreen* s) { return s->availableGeometry().height(); });
        get("AvailableWidth", [](QScreen* s) { return s->availableGeometry().width(); });
        get("AvailableTop", [](QScreen* s) { return s->availableGeometry().top(); });
        get("AvailableLeft", [](QScreen* s) { return s->availableGeometry().left(); });
        get("Depth", [](QScreen* s) { return s->depth(); });
        get("Top", [](QScreen* s) { return s->geometry().top(); });
        get("Left", [](QScreen* s) { return s->geometry().left(); });
        get("Width", [](QScreen* s) { return s->geometry().width(); });
        get("Height", [](QScreen* s) { return s->geometry().height(); });
        return t;
    }();
    return table;
}
