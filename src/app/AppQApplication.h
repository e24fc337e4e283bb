#pragma once
// The program's Qt application: names the program, installs the framework fonts and lets no
// exception cross the event loop: one that an event handler let through goes to the application
// object's Event_UnhandledException (the error-report window), or straight to ErrMng when no
// application object exists. Everything else the application does lives in App.
// Main thread only.
#include <QApplication>

class AppQApplication : public QApplication {
public:
    AppQApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
