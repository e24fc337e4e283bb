#include "feedback/FeedbackServices.h"

#include <QApplication>
#include <QPointer>

#include <utility>

#include "feedback/FeedbackWidgets.h"
#include "feedback/TavraSystemReportPost.h"
#include "feedback/VerCheckMng.h"
#include "feedback/WinAboutFirst.h"
#include "feedback/WinAboutTavra.h"
#include "foundation/TavraSystemReport.h"

void FeedbackServices::ShowAbout() {
    WinAboutTavra* about = WinAboutTavra::Instance();
    about->show();
    about->raise();
    about->activateWindow();
}

void FeedbackServices::ShowFirstRun(int32_t storedVersion) {
    if (m_firstRunHeld) {
        // A second request during the same hold replaces the first, so one splash at most comes
        // out of it.
        m_firstRunAsked = storedVersion;
        return;
    }
    WinAboutFirst::Instance()->ShowWithVerInfo(storedVersion);
}

void FeedbackServices::PrepareFirstRun() { FeedbackWidgets::PrepareAboutArt(); }

void FeedbackServices::FirstRunAppInited() {
    if (m_firstRunHeld) {
        // Counts only when a splash was asked for earlier in this hold; told before the request,
        // it is not kept.
        m_firstRunInited = m_firstRunAsked.has_value();
        return;
    }
    // A splash the user has closed already stays closed.
    if (WinAboutFirst* splash = WinAboutFirst::Existing()) splash->AppInited();
}

void FeedbackServices::HoldFirstRun() { m_firstRunHeld = true; }

void FeedbackServices::ReleaseFirstRun() {
    // Clears the hold as it tests it, so a release without a hold does nothing. The notes are
    // emptied too before a window opens, and the next hold starts afresh.
    if (!std::exchange(m_firstRunHeld, false)) return;
    const std::optional<int32_t> asked = std::exchange(m_firstRunAsked, std::nullopt);
    const bool inited = std::exchange(m_firstRunInited, false);
    if (!asked) return;
    // The window that start-up opened keeps the keyboard, as it does when this shows before it (a
    // platform that activates every window it shows is asked to give it back).
    const QPointer<QWidget> active = QApplication::activeWindow();
    WinAboutFirst* splash = WinAboutFirst::Instance(false);
    if (active && active != splash) active->activateWindow();
    splash->SetVerInfo(*asked);
    if (inited) splash->AppInited();
}

void FeedbackServices::OpenCommentWindow() { TavraSystemReport::OpenCommentWindow(); }

void FeedbackServices::CheckVersionNow() { VerCheckMng::CheckNow(true, true); }

void FeedbackServices::InitVerCheck() { VerCheckMng::InitVerCheckMng(); }

void FeedbackServices::SaveVerCheck() { VerCheckMng::SaveVerCheckMng(); }
