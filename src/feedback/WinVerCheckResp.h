#pragma once
// The window "新しいバージョンが見つかりました": the running and the new version, the server's
// message (plain text), the download address and "このバージョンについて通知しない".
//
// It holds its checker while open. Every way of closing stores the choice: with the box on,
// VerCheckMng's IgnoreVer becomes the version exactly as the server sent it. The address opens
// (by the button or a click on it) only when it is http(s) on the maker's server; otherwise it
// shows as plain text and the button is disabled. Deletes itself when closed. Main thread only.
#include "framework/Runtime.h"
#include <memory>

#include <QWidget>

class AppVerChecker;
class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class WinVerCheckResp : public QWidget, public RuntimeCounted<WinVerCheckResp> {
    Q_OBJECT
public:
    WinVerCheckResp();
    ~WinVerCheckResp() override;

    // Fills the window from the checker, keeps it and shows the window: at once when the user
    // asked for the check, else in the bottom-right corner of the main screen, faded in.
    void InitWithChecker(std::shared_ptr<AppVerChecker> checker, bool showCheckingUI);
    // Stores the choice of every open window (the quit's save).
    static void StoreChoicesOfOpenWindows();

    QLabel* STCrVer() const { return m_crVer; }
    QLabel* STNewVer() const { return m_newVer; }
    QLabel* STUrl() const { return m_url; }
    QPlainTextEdit* Msg() const { return m_msg; }
    QCheckBox* CBIgnore() const { return m_ignore; }
    QPushButton* PBClose() const { return m_close; }
    QPushButton* PBOpenUrl() const { return m_openUrl; }
    QLabel* Canvas1() const { return m_icon; }
    QFrame* Separator1() const { return m_separator; }
    AppVerChecker* Checker() const { return m_checker.get(); }
    bool UrlIsLink() const { return m_urlIsLink; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape presses 閉じる (the cancel button); Return and Enter press the default button.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PBOpenUrl_Action();
    void StoreChoice();
    void LayoutControls();

    std::shared_ptr<AppVerChecker> m_checker;
    QLabel* m_icon = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_crCaption = nullptr;
    QLabel* m_crVer = nullptr;
    QLabel* m_newCaption = nullptr;
    QLabel* m_newVer = nullptr;
    QPlainTextEdit* m_msg = nullptr;
    QLabel* m_urlCaption = nullptr;
    QLabel* m_url = nullptr;
    QFrame* m_separator = nullptr;
    QCheckBox* m_ignore = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_openUrl = nullptr;
    bool m_urlIsLink = false;
};
