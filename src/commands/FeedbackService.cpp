/*
 * Gives the service's pure virtual functions bodies: the user's commands report a name through
 * ServiceLog, the start-up and quit steps do nothing. A concrete subclass must still override each
 * one and reaches these only by a qualified call.
 */
#include "commands/FeedbackService.h"

namespace {
void FeedbackNotBuilt(const char* what) { ServiceLog::NotBuilt(QStringLiteral("App:Menu"), QString::fromLatin1(what)); }
}  // namespace

void FeedbackService::ShowAbout() { FeedbackNotBuilt("WinAboutTavra"); }

void FeedbackService::ShowFirstRun(int32_t) { FeedbackNotBuilt("WinAboutFirst"); }

void FeedbackService::PrepareFirstRun() {}

void FeedbackService::FirstRunAppInited() {}

void FeedbackService::HoldFirstRun() {}

void FeedbackService::ReleaseFirstRun() {}

void FeedbackService::OpenCommentWindow() { FeedbackNotBuilt("TavraSystemReport.OpenCommentWindow"); }

void FeedbackService::CheckVersionNow() { FeedbackNotBuilt("VerCheckMng.CheckNow"); }

void FeedbackService::InitVerCheck() {}

void FeedbackService::SaveVerCheck() {}
