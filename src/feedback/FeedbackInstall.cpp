/*
 * Registers this module's services object and its error-window function with the modules below,
 * which call them through those hooks without including this code.
 */
#include "feedback/FeedbackInstall.h"

#include <memory>

#include "commands/FeedbackService.h"
#include "feedback/FeedbackServices.h"
#include "feedback/WinAppErrReport.h"
#include "foundation/TavraSystemReport.h"

namespace feedback {

QString InstallServices() {
    FeedbackService::Install(std::make_shared<FeedbackServices>());
    TavraSystemReport::SetWindowFunction(&WinAppErrReport::Ask);
    return {};
}

}  // namespace feedback
