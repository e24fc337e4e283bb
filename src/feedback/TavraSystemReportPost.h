#pragma once
// The report module's posts and its comment window (the texts and the error window's entry are
// the foundation's TavraSystemReport). Main thread only.
#include <QString>

class AppReportSocket;

namespace TavraSystemReport {
// Start the post of an error report or a comment on a new socket, which replaces the previous one
// in Soc(); answer false at once (no reply can have come yet).
bool SendErrReport(const QString& body);
bool SendCommentReport(const QString& body);
// The socket of the latest report started, or null.
AppReportSocket* Soc();
// The reports posted whose reply or failure has not come yet: the latest and the busy ones it
// replaced, each of which still shows its own box when its outcome comes.
int ReportsInFlight();
// The comment window, modal; returns once it has been closed.
void OpenCommentWindow();
// The texts of the outcome boxes.
QString ErrReportSuccessText();
QString ErrReportFailureText();
QString CommentSuccessText();
QString CommentFailureText();
}  // namespace TavraSystemReport
