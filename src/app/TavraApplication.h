#pragma once
// The application object: the Qt application plus what the rest of the program asks of it
// (version number, sleeping, quitting). Every event handler runs inside notify(), which turns an
// exception that no handler caught into the error-report path, so none crosses the event loop.
#include "foundation/AppBase.h"

#include <QApplication>

#include <memory>

class MITheme;

class TavraApplication : public QApplication, public AppBase {
    Q_OBJECT
public:
    TavraApplication(int& argc, char** argv);
    ~TavraApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Start-up after the event loop's first turn: logging switch, start-up rows, first window.
    void InitTavra();
    // The theme menu ("テーマ"), made at start-up; the menu bar puts it in the View menu.
    MITheme* ViewTheme() const { return m_viewTheme.get(); }

private:
    std::unique_ptr<MITheme> m_viewTheme;
};
