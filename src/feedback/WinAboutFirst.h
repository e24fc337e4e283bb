#pragma once
// The start-up splash "タヴラについて": a frameless floating window over the program's artwork that
// greets the user on the first start and after each upgrade while the modules start, then offers
// "閉じる". Its links (the maker's home page with the version, the gallery, the author's page)
// open addresses on the maker's server. At most one exists (Instance). It deletes itself when
// closed; only the user closes it (its button or Ctrl+W). Main thread only.
#include "framework/Runtime.h"
#include <QPointer>
#include <QWidget>

#include "commands/MenuHandlerOwner.h"

class DragableCanvas;
class FeedbackLinkLabel;
class QLabel;
class QPushButton;

class WinAboutFirst : public QWidget, public MenuHandlerOwner, public RuntimeCounted<WinAboutFirst> {
    Q_OBJECT
public:
    // The open splash, else a new one (shown; without taking the keyboard from the active window
    // when activate is false).
    static WinAboutFirst* Instance(bool activate = true);
    // The open splash, or nullptr.
    static WinAboutFirst* Existing();

    // Sets the version text from the number stored at the last quit and brings the window front.
    void ShowWithVerInfo(int32_t storedVersion);
    // Only the version text.
    void SetVerInfo(int32_t storedVersion);
    // Start-up has ended: the wait label goes, the close button shows.
    void AppInited();
    // The version text for a stored number (carriage return between its two lines).
    static QString VerInfoText(int32_t storedVersion);

    MenuHandlerTable& MenuHandlers() override { return m_handlers; }
    bool _FileClose_Action();

    QLabel* Canvas1() const { return m_canvas1; }
    DragableCanvas* CanMover() const { return m_mover; }
    QLabel* STVerInfo() const { return m_verInfo; }
    QLabel* STWait() const { return m_wait; }
    QPushButton* BBClose() const { return m_close; }
    FeedbackLinkLabel* StaticText3() const { return m_homeLink; }
    FeedbackLinkLabel* StaticText6() const { return m_followLink; }
    FeedbackLinkLabel* STTwitter() const { return m_twitter; }
    QLabel* Canvas2() const { return m_canvas2; }
    // The version text as set (carriage returns).
    QString VerInfo() const { return m_verInfoText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WinAboutFirst();

    MenuHandlerTable m_handlers;
    QLabel* m_canvas1 = nullptr;
    DragableCanvas* m_mover = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_verInfo = nullptr;
    QLabel* m_wait = nullptr;
    QPushButton* m_close = nullptr;
    FeedbackLinkLabel* m_followLink = nullptr;
    FeedbackLinkLabel* m_homeLink = nullptr;
    QLabel* m_credit = nullptr;
    QLabel* m_canvas2 = nullptr;
    FeedbackLinkLabel* m_twitter = nullptr;
    QString m_verInfoText;
};
