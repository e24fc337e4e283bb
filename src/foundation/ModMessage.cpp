/*
 * Asks the user a question on the main thread and hands the choice back to the calling thread.
 * Both message functions go through Ask, which builds the box and reduces the outcome to a small
 * index; they turn that index into a bool or a caption. An installed responder takes the place of
 * the dialog at the last moment, so the box is built either way. The text input follows the same
 * pattern with its own responder and a WinAsk window. The lambdas write to the caller's locals by
 * reference, which holds because RunBlocking returns only after they have finished.
 */
#include "foundation/ModMessage.h"

#include <exception>
#include <mutex>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "foundation/ErrMng.h"
#include "foundation/JapaneseWrap.h"
#include "foundation/MainThread.h"
#include "foundation/WinAsk.h"
#include "framework/Hook.h"

namespace {
Hook<ModMessage::Responder> g_responder;
Hook<ModMessage::InputResponder> g_inputResponder;

// Each button carries its caption and index itself, so reading a choice depends neither on the
// displayed text nor on the platform's button order.
constexpr const char* kCaptionProperty = "tavraCaption";
constexpr const char* kIndexProperty = "tavraButton";

// The program's texts end lines with a carriage return; labels break lines at line feeds.
QString WithLineFeeds(QString text) {
    // The pair goes first: "a\r\nb" becomes one line break, whereas replacing single carriage
    // returns first would make two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(13), QChar(10));
    return text;
}

// Icon arguments 0 to 3: none, note, caution, stop.
bool BoxIcon(int32_t icon, QMessageBox::Icon& out) {
    static const QMessageBox::Icon icons[4] = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Warning,
                                               QMessageBox::Critical};
    // On false, out is left untouched, so the caller must not read it.
    if (icon < 0 || icon > 3) return false;
    out = icons[icon];
    return true;
}

// Index of the chosen button: 0 action, 1 cancel, 2 alternate, -1 none.
int Ask(const QString& message, const QString& explanation, const QString& action, const QString& cancel,
        const QString& alternate, int32_t icon) {
    // Needed even when a responder answers: the request takes its title and icon from the box.
    std::unique_ptr<QMessageBox> box = ModMessage::BuildMessageBox(message, explanation, action, cancel, alternate, icon);
    ModMessage::Responder responder;
    {
        responder = g_responder.Get();
    }
    if (!responder) {
        box->exec();
        const QAbstractButton* clicked = box->clickedButton();
        return clicked ? clicked->property(kIndexProperty).toInt() : -1;
    }
    MessageRequest request;
    request.title = box->windowTitle();
    // Responders read the words; the joiners that steer line breaks are the box's business.
    request.message = JapaneseWrap::Plain(message);
    request.explanation = JapaneseWrap::Plain(explanation);
    request.action = action;
    request.cancel = cancel;
    request.alternate = alternate;
    request.buttons << action;
    if (!cancel.isEmpty()) request.buttons << cancel;
    if (!alternate.isEmpty()) request.buttons << alternate;
    request.icon = icon;
    // The icon the box really has: for an icon argument of 7 the request holds 7 above and the
    // box's default here.
    request.boxIcon = box->icon();
    const QString answer = responder(request);
    if (answer == action) return 0;
    // The emptiness tests keep an answer of "" from matching a button that was not added. If two
    // captions are equal, the earlier comparison wins.
    if (!cancel.isEmpty() && answer == cancel) return 1;
    if (!alternate.isEmpty() && answer == alternate) return 2;
    return -1;
}
}  // namespace

namespace ModMessage {

Responder SetResponder(Responder responder) {
    return g_responder.Set(std::move(responder));
}

InputResponder SetInputResponder(InputResponder responder) {
    return g_inputResponder.Set(std::move(responder));
}

std::unique_ptr<QMessageBox> BuildMessageBox(const QString& message, const QString& explanation,
                                             const QString& action, const QString& cancel,
                                             const QString& alternate, int32_t icon) {
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QStringLiteral("タヴラ"));
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    // Quoted names (「ぼかし」) never break across lines.
    box->setText(JapaneseWrap::KeepQuotesWhole(WithLineFeeds(message)));
    // QMessageBox makes the label for this text only when a text is set, so the loop over the
    // labels has to come afterwards.
    box->setInformativeText(JapaneseWrap::KeepQuotesWhole(WithLineFeeds(explanation)));
    // Texts may carry file names with "<" or "&": never read them as markup.
    for (QLabel* label : box->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    QMessageBox::Icon boxIcon;
    if (BoxIcon(icon, boxIcon)) box->setIcon(boxIcon);

    // The indices given here are what Ask returns; its comparisons for responders and the switch
    // in Msg_ShowMessage_3 must use the same numbers.
    auto addButton = [&](const QString& caption, QMessageBox::ButtonRole role, int index) {
        QPushButton* button = box->addButton(caption, role);
        button->setProperty(kCaptionProperty, caption);
        button->setProperty(kIndexProperty, index);
        return button;
    };
    QPushButton* actionButton = addButton(action, QMessageBox::AcceptRole, 0);
    box->setDefaultButton(actionButton);
    if (!cancel.isEmpty()) {
        box->setEscapeButton(addButton(cancel, QMessageBox::RejectRole, 1));
    } else if (alternate.isEmpty()) {
        // With the action as the sole button, Escape chooses it too, so Msg_ShowMessage answers
        // true.
        box->setEscapeButton(actionButton);
    }
    if (!alternate.isEmpty()) addButton(alternate, QMessageBox::ActionRole, 2);
    return box;
}

QString ButtonCaption(const QAbstractButton* button) {
    // A button without the property also gives an empty text.
    return button ? button->property(kCaptionProperty).toString() : QString();
}

bool Msg_ShowMessage(const QString& message, const QString& explanation, const QString& action,
                     const QString& cancel, int32_t icon) {
    int chosen = -1;
    try {
        MainThread::RunBlocking([&] { chosen = Ask(message, explanation, action, cancel, QString(), icon); });
    } catch (const std::exception&) {
        // RunBlocking rethrows a failure of Ask on the calling thread, so it is reported from
        // there.
        ErrMng::Error(QStringLiteral("ShowMsg"));
        return false;
    }
    return chosen == 0;
}

QString Msg_ShowMessage_3(const QString& message, const QString& explanation, const QString& action,
                          const QString& cancel, const QString& alternate, int32_t icon) {
    int chosen = -1;
    try {
        MainThread::RunBlocking([&] { chosen = Ask(message, explanation, action, cancel, alternate, icon); });
    } catch (const std::exception&) {
        ErrMng::Error(QStringLiteral("ShowMsg_3"));
        return QString();
    }
    switch (chosen) {
    case 0: return action;
    case 1: return cancel;
    case 2: return alternate;
    // Index -1, no choice made.
    default: return QString();
    }
}

QString Msg_GetUserInputValue(const QString& defaultAnswer, const QString& prompt, const QString& unit,
                              QWidget* parent) {
    QString answer;
    MainThread::RunBlocking([&] {
        InputResponder responder;
        {
            responder = g_inputResponder.Get();
        }
        if (responder) {
            answer = responder(InputRequest{defaultAnswer, prompt, unit, parent});
            return;
        }
        // A QPointer turns null when its window is destroyed, which the test after SetFocus relies
        // on; answer then stays empty.
        QPointer<WinAsk> window = WinAsk::Take();
        window->SetFocus(defaultAnswer, prompt, unit, parent);
        // The parent may have taken the window with it while the question ran.
        if (!window) return;
        answer = window->EF1()->text();
        window->CloseWindow();
    });
    return answer;
}

}  // namespace ModMessage
