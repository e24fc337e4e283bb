#pragma once
// The application's standard questions: a message box answering yes or no, one answering the
// caption of the chosen button, and a one-line text input (WinAsk). Message boxes are titled
// "タヴラ" and application-modal. Called from a worker, each question runs on the main thread
// while the caller waits.
// A responder set by a test or a headless run answers the questions instead of the user; without
// one the real dialogs run.
#include <cstdint>
#include <functional>
#include <memory>

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// One message box as asked: the texts as the caller gave them (without word joiners, U+2060), the captions of the buttons shown
// (action first, then cancel and alternate when not empty) and the icon argument.
struct MessageRequest {
    QString title;
    QString message;
    QString explanation;
    QString action;
    QString cancel;
    QString alternate;
    QStringList buttons;
    int32_t icon = 0;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
};

// One text input as asked.
struct InputRequest {
    QString defaultAnswer;
    QString prompt;
    QString unit;
    QWidget* parent = nullptr;
};

namespace ModMessage {
// Answers with the caption of the chosen button; a caption that is not shown counts as closing
// the box without a choice. Returns the previous responder; an empty one restores the dialogs.
using Responder = std::function<QString(const MessageRequest&)>;
Responder SetResponder(Responder responder);
// Answers with the typed text ("" for cancel). Returns the previous one.
using InputResponder = std::function<QString(const InputRequest&)>;
InputResponder SetInputResponder(InputResponder responder);

// The configured message box, not shown (main thread; the caller owns it). Icon 0 to 3 give none,
// information, warning and critical; other values leave the box's default. Empty cancel and
// alternate captions add no button. Carriage returns in the texts show as line breaks; quoted
// spans (「…」) are kept on one line (JapaneseWrap::KeepQuotesWhole).
std::unique_ptr<QMessageBox> BuildMessageBox(const QString& message, const QString& explanation,
                                             const QString& action, const QString& cancel,
                                             const QString& alternate, int32_t icon);
// The caption a button of a built box stands for.
QString ButtonCaption(const QAbstractButton* button);

// True when the action button was chosen. A failure inside is reported with
// ErrMng::Error("ShowMsg") and answers false.
bool Msg_ShowMessage(const QString& message, const QString& explanation, const QString& action,
                     const QString& cancel, int32_t icon);
// The caption of the chosen button. A failure inside is reported with ErrMng::Error("ShowMsg_3")
// and answers "".
QString Msg_ShowMessage_3(const QString& message, const QString& explanation, const QString& action,
                          const QString& cancel, const QString& alternate, int32_t icon);
// The typed text, "" when cancelled. With a parent the input is window-modal to the parent's
// window, without one application-modal. Failures reach the caller.
QString Msg_GetUserInputValue(const QString& defaultAnswer, const QString& prompt, const QString& unit,
                              QWidget* parent = nullptr);
}  // namespace ModMessage
