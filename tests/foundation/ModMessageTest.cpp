/*
 * Checks the message boxes and the input window of ModMessage in three ways: by inspecting a box
 * that was built but not run, by answering through an installed responder, and by operating the
 * real modal window. A modal call returns only once its window is closed, so the code that
 * operates the window is queued on a zero timer before the call and runs inside its event loop.
 * What that code sees is stored in locals and compared after the call returns. The fixture closes
 * a leftover input window and removes installed responders after each test.
 */
#include <functional>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "ErrorTestSupport.h"
#include "foundation/ModMessage.h"
#include "foundation/WinAsk.h"
#include "framework/Exceptions.h"
#include "framework/Hook.h"

namespace {

// The captions are sorted because the order of buttons in a message box follows the platform's
// layout. Callers must sort their expected list as well.
QStringList Captions(const QMessageBox& box) {
    QStringList captions;
    for (QAbstractButton* b : box.buttons()) captions << ModMessage::ButtonCaption(b);
    captions.sort();
    return captions;
}

// Runs the driver once the next modal loop has started. A driver that finds no window closes
// whatever modal widget there is, so a fault fails the test instead of hanging it.
void WhenModal(std::function<void(QWidget*)> driver) {
    // The timer cannot fire before an event loop runs, so the driver starts inside the modal call
    // that follows. It is moved into the lambda because this function returns before then.
    // Whatever the driver captures by reference must live until the modal call is over.
    QTimer::singleShot(0, [driver = std::move(driver)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no modal window";
            return;
        }
        driver(modal);
    });
}

// Each failing path also closes the widget. Without that the modal call under test would keep
// waiting and the test would hang rather than fail.
void ClickCaption(QWidget* modal, const QString& caption) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
        ADD_FAILURE() << "not a message box";
        modal->close();
        return;
    }
    for (QAbstractButton* b : box->buttons()) {
        if (ModMessage::ButtonCaption(b) == caption) {
            b->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
    box->close();
}

// Types any text, also beyond ASCII, as key presses carrying the characters.
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        // The key code is 0, so the field can only take the character from the event's text.
        // sendEvent delivers at once, which means the text is in the field when this function
        // returns.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// TearDown runs while the members still exist, so the log capture and the application object are
// in place during the cleanup. The responder hooks are declared first and are therefore destroyed
// last.
class ModMessageTest : public ::testing::Test {
protected:
    // Whatever a test installs goes when it ends.
    ScopedHook<&ModMessage::SetResponder> m_responder;
    ScopedHook<&ModMessage::SetInputResponder> m_inputResponder;
    void TearDown() override {
        // A test that stopped halfway can leave its input window open. It is closed before
        // FlushDeletes, so that a deletion put off by the close is carried out here and not during
        // the next test.
        if (WinAsk* window = WinAsk::Current()) window->CloseWindow();
        FlushDeletes();
        ResetLog();
    }
    // Captures log lines as pairs of number and text. The failure test compares the whole list, so
    // an additional line fails it just as a missing one does.
    SyslogCapture syslog;
    FakeApp app;
};

TEST_F(ModMessageTest, BoxCarriesTitleTextsAndTheIconOfItsArgument) {
    struct Case {
        int icon;
        QMessageBox::Icon expected;
    };
    // Values 0 to 3 each select an icon; -1 and 4 lie just outside that range and give no icon
    // instead of an error.
    const std::vector<Case> cases{{0, QMessageBox::NoIcon},   {1, QMessageBox::Information},
                                  {2, QMessageBox::Warning},  {3, QMessageBox::Critical},
                                  {-1, QMessageBox::NoIcon},  {4, QMessageBox::NoIcon}};
    for (const Case& c : cases) {
        const auto box = ModMessage::BuildMessageBox(QStringLiteral("一行目\r二行目"), QStringLiteral("詳細"),
                                                     QStringLiteral("OK"), QString(), QString(), c.icon);
        EXPECT_EQ(box->icon(), c.expected) << c.icon;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("タヴラ"));
        // The carriage return in the message has become a line feed.
        EXPECT_EQ(box->text(), QStringLiteral("一行目\n二行目"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("詳細"));
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    }
    // Texts are plain: a file name with markup characters is shown as it is.
    const auto box = ModMessage::BuildMessageBox(QStringLiteral("<b>a.jpg</b>"), QStringLiteral("<i>x</i> & y"),
                                                 QStringLiteral("OK"), QString(), QString(), 1);
    // Labels without text, such as one showing only an icon, are skipped. The count of two,
    // message and explanation, proves that the loop really checked both. With Qt's automatic text
    // format the tags would be taken as markup and vanish from the display.
    int textLabels = 0;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        ++textLabels;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    EXPECT_EQ(textLabels, 2);
}

TEST_F(ModMessageTest, EmptyCaptionsHideTheirButtons) {
    // Holds the three captions by position, the buttons expected on the box and the one Escape
    // should choose. Position decides, not wording: in the third case Escape belongs to 保存しない, the
    // second caption, although the third one reads キャンセル. With a single button Escape falls to
    // that button, and with an action and an alternate but no cancel caption there is no escape
    // button.
    struct Case {
        QString action, cancel, alternate;
        QStringList shown;  // sorted
        QString escape;
    };
    const std::vector<Case> cases{
        {QStringLiteral("OK"), QString(), QString(), {QStringLiteral("OK")}, QStringLiteral("OK")},
        {QStringLiteral("OK"), QStringLiteral("キャンセル"), QString(),
         {QStringLiteral("OK"), QStringLiteral("キャンセル")}, QStringLiteral("キャンセル")},
        {QStringLiteral("保存"), QStringLiteral("保存しない"), QStringLiteral("キャンセル"),
         {QStringLiteral("キャンセル"), QStringLiteral("保存"), QStringLiteral("保存しない")}, QStringLiteral("保存しない")},
        {QStringLiteral("保存"), QString(), QStringLiteral("キャンセル"),
         {QStringLiteral("キャンセル"), QStringLiteral("保存")}, QString()},
    };
    for (const Case& c : cases) {
        const auto box = ModMessage::BuildMessageBox(QStringLiteral("m"), QString(), c.action, c.cancel, c.alternate, 2);
        // Sorted with the same comparison as in Captions, so the order written in the table does
        // not matter.
        QStringList expected = c.shown;
        expected.sort();
        EXPECT_EQ(Captions(*box), expected);
        // The action button is the default in all four cases, whichever other buttons are shown.
        EXPECT_EQ(ModMessage::ButtonCaption(box->defaultButton()), c.action);
        EXPECT_EQ(ModMessage::ButtonCaption(box->escapeButton()), c.escape);
    }
}

TEST_F(ModMessageTest, AnswersFollowTheChosenButton) {
    // One answer is given to both functions. In the fourth case it is キャンセル: Msg_ShowMessage shows
    // only OK and 保存しない, so the answer matches no button and the result is false, while
    // Msg_ShowMessage_3 also shows the alternate and returns that caption.
    struct Case {
        QString cancel, alternate, answer;
        bool yes;        // Msg_ShowMessage (alternate unused)
        QString chosen;  // Msg_ShowMessage_3
    };
    const std::vector<Case> cases{
        {QString(), QString(), QStringLiteral("OK"), true, QStringLiteral("OK")},
        {QStringLiteral("キャンセル"), QString(), QStringLiteral("OK"), true, QStringLiteral("OK")},
        {QStringLiteral("キャンセル"), QString(), QStringLiteral("キャンセル"), false, QStringLiteral("キャンセル")},
        {QStringLiteral("保存しない"), QStringLiteral("キャンセル"), QStringLiteral("キャンセル"), false,
         QStringLiteral("キャンセル")},
        // An answer naming no shown button counts as no choice.
        {QString(), QString(), QStringLiteral("キャンセル"), false, QString()},
        {QStringLiteral("x"), QString(), QString(), false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        std::vector<MessageRequest> asked;
        // The responder gives the answer in place of a window, so both calls below return without
        // a modal loop. Keeping each request allows the checks to see what would have been shown.
        ModMessage::SetResponder([&](const MessageRequest& r) {
            asked.push_back(r);
            return c.answer;
        });
        EXPECT_EQ(ModMessage::Msg_ShowMessage(QStringLiteral("m"), QStringLiteral("e"), QStringLiteral("OK"), c.cancel, 1),
                  c.yes);
        EXPECT_EQ(ModMessage::Msg_ShowMessage_3(QStringLiteral("m"), QStringLiteral("e"), QStringLiteral("OK"), c.cancel,
                                                c.alternate, 1),
                  c.chosen);
        // One request per call, in call order. The size has to be asserted before the elements are
        // read.
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].boxIcon, QMessageBox::Information);
        // Each caption that is not empty adds 1 to the action button, so the request lists 1
        // button for OK alone and 3 when all captions are given. Hidden buttons are left out of
        // the request.
        EXPECT_EQ(asked[1].buttons.size(), 1 + !c.cancel.isEmpty() + !c.alternate.isEmpty());
    }
}

TEST_F(ModMessageTest, RealThreeButtonBoxAnswersTheCaptionClicked) {
    for (const QString& caption : {QStringLiteral("保存"), QStringLiteral("保存しない"), QStringLiteral("キャンセル")}) {
        bool sawBox = false;
        // No responder is installed here, so a real box opens. The driver only notes whether the
        // box looks right and then clicks in either case, because the call below cannot return
        // until the box is closed.
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            sawBox = box && box->windowTitle() == QStringLiteral("タヴラ") && box->buttons().size() == 3;
            ClickCaption(modal, caption);
        });
        EXPECT_EQ(ModMessage::Msg_ShowMessage_3(QStringLiteral("変更を保存しますか？"), QString(), QStringLiteral("保存"),
                                                QStringLiteral("保存しない"), QStringLiteral("キャンセル"), 2),
                  caption);
        EXPECT_TRUE(sawBox);
    }
    struct Case {
        QString click;
        bool yes;
    };
    // The two-button form reduces the click to a bool: the action caption gives true and the
    // cancel caption gives false.
    for (const Case& c : {Case{QStringLiteral("OK"), true}, Case{QStringLiteral("キャンセル"), false}}) {
        WhenModal([&](QWidget* modal) { ClickCaption(modal, c.click); });
        EXPECT_EQ(ModMessage::Msg_ShowMessage(QStringLiteral("削除しますか？"), QString(), QStringLiteral("OK"),
                                              QStringLiteral("キャンセル"), 2),
                  c.yes);
    }
    // Escape on a one-button notice chooses its only button.
    WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_TRUE(ModMessage::Msg_ShowMessage(QStringLiteral("完了しました"), QString(), QStringLiteral("OK"), QString(), 1));
}

TEST_F(ModMessageTest, FailuresInsideAreReportedAndAnswerNo) {
    int calls = 0;
    ModMessage::SetResponder([&](const MessageRequest&) -> QString {
        // Odd calls are the questions and throw; even calls are the dialog reporting the failure
        // and get an answer. Two questions thus make four calls: 1 throws, 2 reports, 3 throws, 4
        // reports.
        if (++calls % 2 == 1) throw IllegalCastException(QStringLiteral("cast"));
        return QStringLiteral("続行");  // the unexpected-error dialog that reports it
    });
    // The exception does not reach the caller. The yes/no form answers false even though OK is its
    // only button, and the three-button form below answers an empty string, the same as for no
    // choice.
    EXPECT_FALSE(ModMessage::Msg_ShowMessage(QStringLiteral("m"), QString(), QStringLiteral("OK"), QString(), 1));
    EXPECT_EQ(ModMessage::Msg_ShowMessage_3(QStringLiteral("m"), QString(), QStringLiteral("保存"),
                                            QStringLiteral("保存しない"), QStringLiteral("キャンセル"), 2),
              QString());
    EXPECT_EQ(calls, 4);
    // One line is logged per failed question, in order, and its text tells which of the two
    // functions failed.
    const std::vector<std::pair<int32_t, QString>> expected{{1003, QStringLiteral("[err] msg=ShowMsg")},
                                                            {1003, QStringLiteral("[err] msg=ShowMsg_3")}};
    EXPECT_EQ(syslog.Lines(), expected);
    EXPECT_TRUE(app.Calls().isEmpty());
}

TEST_F(ModMessageTest, QuestionFromAWorkerIsAskedOnTheMainThread) {
    bool onMainThread = false;
    ModMessage::SetResponder([&](const MessageRequest&) {
        onMainThread = QThread::currentThread() == qApp->thread();
        return QStringLiteral("はい");
    });
    bool answer = false;
    // The main thread has to run an event loop while the worker asks. If it went straight to join,
    // the question could never be handled on the main thread and both threads would wait for each
    // other.
    QEventLoop loop;
    std::thread worker([&] {
        answer = ModMessage::Msg_ShowMessage(QStringLiteral("m"), QString(), QStringLiteral("はい"),
                                             QStringLiteral("いいえ"), 2);
        // Queued, so that quit runs on the loop's own thread. If the worker finishes before exec
        // has started, the request stays pending and still ends the loop.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a hang fails the checks below
    loop.exec();
    // The worker writes the answer, so it is read only after the join.
    worker.join();
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(answer);
}

// The input window, driven as a user would: keys into the field, then a button or a key.
TEST_F(ModMessageTest, InputAnswersTheTypedTextOrNothingWhenCancelled) {
    enum class Finish { OkButton, CancelButton, EscapeKey, ReturnKey };
    struct Case {
        QString typed;
        Finish finish;
        QString answer;
    };
    // An empty typed text means that no key is sent, and OK then returns the default 100. Cancel
    // and Escape return an empty string even though 999 was typed.
    const std::vector<Case> cases{
        {QStringLiteral("150"), Finish::OkButton, QStringLiteral("150")},
        {QString(), Finish::OkButton, QStringLiteral("100")},
        {QStringLiteral("42"), Finish::ReturnKey, QStringLiteral("42")},
        {QStringLiteral("999"), Finish::CancelButton, QString()},
        {QStringLiteral("999"), Finish::EscapeKey, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + std::to_string(int(c.finish)));
        QStringList seen;
        Qt::WindowModality modality = Qt::NonModal;
        QSize size;
        // A marker that is not null and is never dereferenced. The check for a null parent further
        // down can therefore only pass if the timer code ran and stored the real value.
        QWidget* parentWidget = reinterpret_cast<QWidget*>(1);
        // Queued before the blocking call below, and run by that call's event loop.
        QTimer::singleShot(0, [&] {
            WinAsk* w = WinAsk::Current();
            if (!w) {
                ADD_FAILURE() << "no input window";
                return;
            }
            // Read before anything is typed. The selected text equals the whole default, so the
            // first key replaces it: typing 150 gives 150 and not 100150.
            seen << w->windowTitle() << w->STMsg1()->text() << w->EF1()->text() << w->EF1()->selectedText()
                 << w->STMsg2()->text();
            modality = w->windowModality();
            size = w->size();
            parentWidget = w->parentWidget();
            if (!c.typed.isEmpty()) TypeText(w->EF1(), c.typed);
            switch (c.finish) {
            // The branches are two ways to accept and two ways to cancel. The keys are sent to the
            // text field, so they also show that the field does not swallow Return or Escape.
            case Finish::OkButton: w->PushButton1()->click(); break;
            case Finish::CancelButton: w->PushButton2()->click(); break;
            case Finish::EscapeKey: QTest::keyClick(w->EF1(), Qt::Key_Escape); break;
            case Finish::ReturnKey: QTest::keyClick(w->EF1(), Qt::Key_Return); break;
            }
        });
        const QString answer =
            ModMessage::Msg_GetUserInputValue(QStringLiteral("100"), QStringLiteral("表示倍率："), QStringLiteral("%"));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seen, (QStringList{QStringLiteral("値の入力"), QStringLiteral("表示倍率："), QStringLiteral("100"),
                                     QStringLiteral("100"), QStringLiteral("%")}));
        EXPECT_EQ(modality, Qt::ApplicationModal);
        EXPECT_EQ(size, QSize(308, 123));
        EXPECT_EQ(parentWidget, nullptr);
        EXPECT_EQ(WinAsk::Current(), nullptr) << "closed after the question";
    }
}

TEST_F(ModMessageTest, EachInputUsesAFreshWindowModalToItsParent) {
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    // A QPointer turns null when its object is destroyed, so it can show that the window was
    // deleted without keeping it alive.
    QPointer<WinAsk> first;
    QTimer::singleShot(0, [&] {
        first = WinAsk::Current();
        if (!first) {
            ADD_FAILURE() << "no input window";
            return;
        }
        EXPECT_EQ(first->windowModality(), Qt::WindowModal);
        // The call is given the label inside the parent, yet the window belongs to the parent
        // itself, and it blocks that window rather than the whole application.
        EXPECT_EQ(first->parentWidget(), &parent);
        TypeText(first->EF1(), QStringLiteral("新しい名前"));
        first->PushButton1()->click();
    });
    // Declared after the parent so that it is destroyed first and takes itself off the parent's
    // list of children. In the other order the parent would try to delete an object on the stack.
    QLabel inner(&parent);  // the question may come from any widget of the window
    EXPECT_EQ(ModMessage::Msg_GetUserInputValue(QStringLiteral("古い名前"), QStringLiteral("名前"), QString(), &inner),
              QStringLiteral("新しい名前"));
    // Closing does not delete the window at once. It still exists when the call returns and goes
    // away only when FlushDeletes runs the pending deletions.
    ASSERT_FALSE(first.isNull());
    FlushDeletes();
    EXPECT_TRUE(first.isNull()) << "the first window is gone";

    QStringList seen;
    QTimer::singleShot(0, [&] {
        WinAsk* second = WinAsk::Current();
        if (!second) {
            ADD_FAILURE() << "no input window";
            return;
        }
        // The second window must show only its own texts, with nothing left of the name typed into
        // the first. Asked without a parent, it is modal to the application again.
        seen << second->STMsg1()->text() << second->EF1()->text() << second->STMsg2()->text();
        EXPECT_EQ(second->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(second->parentWidget(), nullptr);
        second->PushButton2()->click();
    });
    EXPECT_EQ(ModMessage::Msg_GetUserInputValue(QStringLiteral("640"), QStringLiteral("幅："), QStringLiteral("px")),
              QString());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("幅："), QStringLiteral("640"), QStringLiteral("px")}));
}

TEST_F(ModMessageTest, InputResponderAnswersWithoutAWindow) {
    InputRequest asked;
    // With this responder in place no window is opened, so no driver is queued. The request is
    // copied because it is checked after the call has ended.
    ModMessage::SetInputResponder([&](const InputRequest& r) {
        asked = r;
        return QStringLiteral("75");
    });
    EXPECT_EQ(ModMessage::Msg_GetUserInputValue(QStringLiteral("100"), QStringLiteral("表示倍率："), QStringLiteral("%")),
              QStringLiteral("75"));
    EXPECT_EQ(asked.defaultAnswer, QStringLiteral("100"));
    EXPECT_EQ(asked.prompt, QStringLiteral("表示倍率："));
    EXPECT_EQ(asked.unit, QStringLiteral("%"));
    EXPECT_EQ(WinAsk::Current(), nullptr);
}

TEST_F(ModMessageTest, ScreenshotOfTheThreeButtonDialog) {
    const auto box = ModMessage::BuildMessageBox(
        QStringLiteral("「風景.jpg」への変更を保存しますか？"), QStringLiteral("保存しない場合、変更は失われます。"),
        QStringLiteral("保存"), QStringLiteral("保存しない"), QStringLiteral("キャンセル"), 2);
    // The box is only drawn, not answered. It is made non-modal and opened with show, which
    // returns immediately, whereas exec would wait for a click.
    box->setWindowModality(Qt::NonModal);
    box->show();
    const QImage shot = box->grab().toImage();
    box->close();
    ASSERT_FALSE(shot.isNull());
    // TAVRA_SCREENS_DIR must be defined by the build as a string literal. The folder has to exist
    // already, since saving an image does not create it and the assertion below would fail.
    const QString path = QDir(QStringLiteral(TAVRA_SCREENS_DIR)).filePath(QStringLiteral("message_dialog_3.png"));
    ASSERT_TRUE(shot.save(path));
}

}  // namespace
