#pragma once
// The about box "タヴラについて": the artwork, the name, the version texts and the credit line,
// with links to the maker's home page (with the version), the gallery and the author's page.
// At most one exists (Instance); it deletes itself when closed (close button or Ctrl+W).
// Main thread only.
#include "framework/Runtime.h"
#include <QWidget>

#include "commands/MenuHandlerOwner.h"

class FeedbackLinkLabel;
class QLabel;

class WinAboutTavra : public QWidget, public MenuHandlerOwner, public RuntimeCounted<WinAboutTavra> {
    Q_OBJECT
public:
    // The open about box, else a new one (not yet shown).
    static WinAboutTavra* Instance();
    static WinAboutTavra* Existing();

    // "tavra ver<short> for Linux", the long version's comma-separated items one per line, the
    // credit line; carriage returns between the lines.
    static QString VersionText(const QString& shortVersion, const QString& longVersion);

    MenuHandlerTable& MenuHandlers() override { return m_handlers; }
    bool _FileClose_Action();

    QLabel* Canvas1() const { return m_canvas1; }
    FeedbackLinkLabel* StaticText5() const { return m_homeLink; }
    FeedbackLinkLabel* STTwitter() const { return m_twitter; }
    FeedbackLinkLabel* StaticText6() const { return m_followLink; }
    QLabel* StaticText2() const { return m_version; }
    QString ShownVersionText() const { return m_versionText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WinAboutTavra();

    MenuHandlerTable m_handlers;
    QLabel* m_canvas1 = nullptr;
    FeedbackLinkLabel* m_homeLink = nullptr;
    FeedbackLinkLabel* m_twitter = nullptr;
    QLabel* m_tools = nullptr;
    FeedbackLinkLabel* m_followLink = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_version = nullptr;
    QString m_versionText;
};
