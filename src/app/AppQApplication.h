#pragma once
// The program's Qt application: names the program, installs the framework fonts and lets no
// exception cross the event loop: one that an event handler let through goes to the application
// object's Event_UnhandledException (the error-report window), or straight to ErrMng when no
// application object exists. Everything else the application does lives in App.
// What the first window would otherwise wait for runs beside its making, on two helper threads
// started here and waited for when the application goes: the font database; the listings' name
// order and the MIME patterns, then the application icon, which no first frame shows (set when
// its pictures are read). Qt's image plug-ins, which no first frame needs, are loaded on a helper thread after
// it (ImagePlugins): their loading beside the window's making slows that. So are Qt's own texts in
// Japanese (QtTexts), which only Qt's dialogs and context menus show.
// Main thread only.
#include <QApplication>

#include <thread>

#include "platform/ImagePlugins.h"
#include "platform/QtTexts.h"

class AppQApplication : public QApplication {
public:
    AppQApplication(int& argc, char** argv);
    ~AppQApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
    // One delivery as notify makes it: an exception it lets through goes to the application
    // object's Event_UnhandledException, or to ErrMng, and the answer is false. A template, so
    // that every event's delivery stays a direct call.
    template <typename Deliver>
    static bool DeliverGuarded(Deliver&& deliver) {
        try {
            return deliver();
        } catch (...) {
            ReportUnhandled();
            return false;
        }
    }

    // Qt's image plug-ins, loaded on a helper thread once the first window has painted.
    ImagePlugins& Plugins() { return m_plugins; }
    // Qt's own texts in Japanese, read on a helper thread once the first window has painted.
    QtTexts& Texts() { return m_qtTexts; }

private:
    // The exception being handled, to Event_UnhandledException or ErrMng.
    static void ReportUnhandled();

    std::thread m_fonts;
    std::thread m_lookups;
    ImagePlugins m_plugins;
    QtTexts m_qtTexts;
};
