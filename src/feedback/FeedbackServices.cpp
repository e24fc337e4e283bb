#include "feedback/FeedbackServices.h"

#include "feedback/TavraSystemReportPost.h"
#include "feedback/VerCheckMng.h"
#include "feedback/WinAboutFirst.h"
#include "feedback/WinAboutTavra.h"
#include "feedback/WinAppErrReport.h"
#include "foundation/TavraSystemReport.h"

void FeedbackServices::ShowAbout() {
    WinAboutTavra* about = WinAboutTavra::Instance();
    about->show();
    about->raise();
    about->activateWindow();
}

void FeedbackServices::ShowFirstRun(int32_t storedVersion) { WinAboutFirst::Instance()->ShowWithVerInfo(storedVersion); }

void FeedbackServices::FirstRunAppInited() {
    // A splash the user has closed already stays closed.
    if (WinAboutFirst* splash = WinAboutFirst::Existing()) splash->AppInited();
}

void FeedbackServices::OpenCommentWindow() { TavraSystemReport::OpenCommentWindow(); }

void FeedbackServices::CheckVersionNow() { VerCheckMng::CheckNow(true, true); }

void FeedbackServices::InitVerCheck() { VerCheckMng::InitVerCheckMng(); }

void FeedbackServices::SaveVerCheck() { VerCheckMng::SaveVerCheckMng(); }

void FeedbackServices::Install() {
    FeedbackService::Install(std::make_shared<FeedbackServices>());
    TavraSystemReport::SetWindowFunction(&WinAppErrReport::Ask);
}
