#pragma once
// What the feedback module installs for the modules below it: the about box, the first-run splash,
// the comment window and the version check (`FeedbackService`: `FeedbackServices`), and the
// error-report window of the unhandled-exception path (`TavraSystemReport`'s window function).
// The application calls it once at start-up, in layer order (app/AppInstall.cpp); it answers an
// empty text (nothing it needs is missing). Main thread.
#include <QString>

namespace feedback {
QString InstallServices();
}  // namespace feedback
