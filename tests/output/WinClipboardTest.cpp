// The clipboard window offscreen over the process's clipboard: placement and titles, text, the
// pages, the enabling of its menu items, the editing chains through the step factory, and that
// the clipboard is touched on the main thread only.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenuBar>
#include <QTest>
#include <QTemporaryDir>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include "commands/MPicMenuItems.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "commands/PicEditStepFactory.h"
#include "framework/Hook.h"
#include "framework/MenuItem.h"
#include "framework/SaveAsDialog.h"
#include "output/ClipboardAccess.h"
#include "output/OutputTestSupport.h"
#include "output/WinClipboard.h"
#include "picedit/PicEditStandardSteps.h"
#include "picedit/PicEditTask.h"
#include "support/MessageRecorder.h"
#include "support/SaveAsScript.h"
#include "tasks/TaskMng.h"

namespace {

// The tests put text or pictures on the process's clipboard, call UpdateContents themselves and
// compare what the window returned by WinClipboard::Instance then shows. Edits travel the other
// way: a menu action posts a chain of tasks that reads the clipboard, changes the picture and
// writes it back, so those tests serve the event loop through WaitForPicture until the result
// arrives. The two-coloured pictures made here let a few pixel reads tell a mirrored or flipped
// result from the source. Order matters throughout: the tests call UpdateContents after changing
// the clipboard and before looking at the window.
QImage Halves(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    // Blue starts at column w / 2, so an odd width gives it the extra column: width 5 leaves
    // columns 0 and 1 red and makes 2 to 4 blue. With width 40, columns 0 to 19 are red and 20 to
    // 39 blue.
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

// Green above, yellow below: what an upside-down flip changes.
QImage TopAndBottom(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(0, 255, 0));
    // With height 20, rows 0 to 9 stay green and 10 to 19 turn yellow. Only the red channel
    // differs between the two, 0 against 255, so that is the channel the flip check reads.
    for (int y = h / 2; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(255, 255, 0));
    return image;
}

struct WinClipboardTest : ::testing::Test {
    // A QPointer turns null when the window is destroyed, so a test may close the window itself
    // and TearDown can still tell whether there is something left to delete.
    QPointer<WinClipboard> w;
    QClipboard* board = QGuiApplication::clipboard();
    void SetUp() override {
        // Emptied before the window is fetched, so that a picture or text from an earlier test is
        // not there to be shown.
        board->clear();
        w = WinClipboard::Instance();
        w->Timer1()->stop();  // the tests read when they choose
    }
    void TearDown() override {
        if (w) {
            // The tasks are cancelled while the window still exists, before the delete. TM() may
            // be null, hence the check.
            if (w->TM()) w->TM()->CancelAllTask();
            delete w.data();
        }
    }
    // Serves the main thread until the clipboard's picture satisfies the check.
    template <typename Check>
    bool WaitForPicture(Check check) {
        // The wait is bounded by wall time: after 20 seconds it gives up and returns false, which
        // fails the calling expectation instead of hanging the run.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            // Posted edits need the main thread's event loop to get back to the clipboard;
            // sleeping here would keep the awaited picture from arriving.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const QImage now = board->image();
            // The check is never handed a null image, so callers may read pixels. They still have
            // to compare the size first, because the old picture may be the one on the clipboard.
            if (!now.isNull() && check(now)) return true;
        }
        return false;
    }
};

TEST_F(WinClipboardTest, APictureIsFittedCentredAndTitledWithItsScale) {
    // The rectangles agree with an area of 509 by 383. The small picture keeps its size and is
    // centred: (509 - 200) / 2 gives 154 and (383 - 100) / 2 gives 141. The large one is limited
    // by its width: 509 / 1000 is shown as 51%, 500 * 0.509 rounds to 255, and (383 - 255) / 2
    // gives 64.
    const struct {
        QSize size;
        QRect drawn;
        const char* title;
    } cases[] = {
        {QSize(200, 100), QRect(154, 141, 200, 100), "クリップボード(200px*100px) @ 100%"},
        {QSize(1000, 500), QRect(0, 64, 509, 255), "クリップボード(1000px*500px) @ 51%"},
    };
    for (const auto& c : cases) {
        board->setImage(Halves(c.size.width(), c.size.height()));
        w->UpdateContents();
        EXPECT_EQ(w->ContentType(), 0);
        EXPECT_EQ(w->DrawnRect(), c.drawn) << c.title;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        if (c.size.width() == 200) {
            w->move(0, 0);
            outputtest::ScreenShot(QStringLiteral("clipboard-picture.png"));
        }
    }
    // A huge picture is drawn from a reduced copy made once.
    board->setImage(Halves(5000, 2500));
    w->UpdateContents();
    // The counter is compared with its own earlier value, since the cases above have already
    // raised it.
    const int64_t taken = w->PicturesTaken();
    EXPECT_LE(std::max(w->DisplayCopy().width(), w->DisplayCopy().height()), WinClipboard::kDisplaySide);
    w->UpdateContents();
    w->UpdateContents();
    EXPECT_EQ(w->PicturesTaken(), taken) << "an unchanged clipboard is not taken again";
    // The full picture stays available at its own width of 5000; only the display copy is reduced.
    EXPECT_EQ(w->ClipImg()->Width(), 5000);
}

TEST_F(WinClipboardTest, SavingWritesTheWholeClipboardPictureInTheChosenFormat) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Larger than the display copy: the saved file is the clipboard's picture itself.
    board->setImage(Halves(3000, 1500));
    w->UpdateContents();
    // A precondition for the size check further down: if the display copy were as wide as the
    // picture, saving the copy by mistake would go unnoticed.
    ASSERT_LT(w->DisplayCopy().width(), 3000);
    const struct {
        const char* name;  // empty: the dialog cancelled
        const char* format;
        bool existedBefore;
    } cases[] = {
        {"clip.png", "png", false},
        {"clip.jpg", "jpeg", false},
        {"old.png", "png", true},  // replaced whole
        {"", "", false},
    };
    int asked = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        // The older file has to exist before the folder is listed, so that it counts among the
        // files expected to remain. Leaving the block closes it, before the save replaces it.
        if (c.existedBefore) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older file, longer than nothing");
        }
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        // The responder captures this round's path and case by reference, so it must be taken out
        // again before the round ends.
        SaveAsDialog::Responder previous = SaveAsDialog::SetResponder([&](const SaveAsDialog::Request& request) {
            ++asked;
            EXPECT_EQ(request.suggestedName, QStringLiteral("クリップボード.png"));
            // An empty FolderItem stands for a cancelled dialog.
            return *c.name ? FolderItem(path) : FolderItem();
        });
        // The answer is false for a finished save and for a cancelled one alike, so only the
        // folder's content tells them apart.
        EXPECT_FALSE(w->_FileSaveSeve_Action()) << c.name << ": nothing is posted";
        SaveAsDialog::SetResponder(previous);
        if (!*c.name) {
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "a cancelled dialog writes nothing";
            continue;
        }
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
        const QImage saved = reader.read();
        ASSERT_EQ(saved.size(), QSize(3000, 1500)) << c.name;
        // Column 700 lies in the red half (0 to 1499) and column 2300 in the blue half (1500 to
        // 2999). The margin of 30 allows for JPEG's lossy colours.
        EXPECT_LT(std::abs(saved.pixelColor(700, 700).red() - 255), 30) << c.name;
        EXPECT_LT(std::abs(saved.pixelColor(2300, 700).blue() - 255), 30) << c.name;
        // Written whole in place: no temporary file is left beside it.
        QStringList expected = before;
        // "old.png" is already in the earlier list; adding it again would expect a duplicate.
        // "clip.jpg" is new, and its list already holds "clip.png" from the round before.
        if (!expected.contains(QString::fromUtf8(c.name))) expected << QString::fromUtf8(c.name);
        expected.sort();
        QStringList now = QDir(dir.path()).entryList(QDir::Files);
        now.sort();
        EXPECT_EQ(now, expected) << c.name;
    }
    EXPECT_EQ(asked, int(std::size(cases)));
    // Without a picture the dialog is not shown.
    board->setText(QStringLiteral("only text"));
    w->UpdateContents();
    // This responder would answer with a usable path, so a dialog shown by mistake would both
    // raise the count and leave text.png behind.
    ScopedHook<&SaveAsDialog::SetResponder> scoped([&](const SaveAsDialog::Request&) {
        ++asked;
        return FolderItem(dir.filePath(QStringLiteral("text.png")));
    });
    w->_FileSaveSeve_Action();
    EXPECT_EQ(asked, int(std::size(cases)));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("text.png"))));
}

TEST_F(WinClipboardTest, TextAPictureWithTextAndNothingShowTheirPages) {
    board->setText(QStringLiteral("あいう"));
    w->UpdateContents();
    EXPECT_EQ(w->ContentType(), 1);
    // The title counts characters, not bytes: these three take nine bytes in UTF-8.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("クリップボード（3文字）"));
    EXPECT_EQ(w->EFTextView()->toPlainText(), QStringLiteral("あいう"));
    w->move(0, 0);
    outputtest::ScreenShot(QStringLiteral("clipboard-text.png"));

    // The clipboard takes ownership of the QMimeData in setMimeData, so the test must not delete
    // it.
    auto* both = new QMimeData();
    both->setText(QStringLiteral("text"));
    both->setImageData(Halves(20, 10));
    board->setMimeData(both);
    w->UpdateContents();
    EXPECT_EQ(w->ContentType(), 0) << "a picture wins";

    board->clear();
    w->UpdateContents();
    EXPECT_EQ(w->ContentType(), 2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("クリップボード"));
    // Clearing the clipboard also drops the picture kept from the step before.
    EXPECT_FALSE(w->ClipImg());
}

TEST_F(WinClipboardTest, AnUnchangedTextKeepsItsCaretAndEditsGoToTheClipboard) {
    board->setText(QStringLiteral("abcdef"));
    w->UpdateContents();
    QTextCursor caret = w->EFTextView()->textCursor();
    // Anchor 2 and position 4 select "cd". Setting the same text into the view again would reset
    // the cursor, so the selection survives only if UpdateContents leaves an unchanged text alone.
    caret.setPosition(2);
    caret.setPosition(4, QTextCursor::KeepAnchor);
    w->EFTextView()->setTextCursor(caret);
    w->UpdateContents();
    EXPECT_EQ(w->EFTextView()->textCursor().selectionStart(), 2);
    EXPECT_EQ(w->EFTextView()->textCursor().selectionEnd(), 4);
    w->EFTextView()->setPlainText(QStringLiteral("typed"));
    // No event loop runs between the edit and this read, so the view's change has to reach the
    // clipboard at once.
    EXPECT_EQ(board->text(), QStringLiteral("typed"));
    w->UpdateContents();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("クリップボード（5文字）"));
}

TEST_F(WinClipboardTest, TheMenuItemsFollowWhatIsShown) {
    const char* const pictureItems[] = {"FileSaveSeve", "MPicColorHSV", "MPicRefH", "MPicRefV", "MPicTurnL",
                                        "MPicTurnR", "MPicRotateWithAngle", "MPicResize"};
    const struct {
        const char* name;
        int content;  // 0 picture, 1 text, 2 nothing
    } cases[] = {{"picture", 0}, {"text", 1}, {"nothing", 2}};
    for (const auto& c : cases) {
        if (c.content == 0) board->setImage(Halves(10, 10));
        if (c.content == 1) board->setText(QStringLiteral("x"));
        if (c.content == 2) board->clear();
        w->UpdateContents();
        // The items start from a state the window has to change: names beginning with 'E' are on,
        // the others off. EditCopy and EditPaste must therefore be switched off by
        // EnableMenuItems, and FileClose and the shown picture's commands switched on.
        for (const char* name : {"EditCopy", "EditPaste", "EditSelectAll", "FileClose", "FileSaveSeve", "MPicColorHSV",
                                 "MPicRefH", "MPicRefV", "MPicTurnL", "MPicTurnR", "MPicRotateWithAngle", "MPicResize"})
            if (MenuItem* item = MenuAccessors::Lookup(QString::fromLatin1(name))) item->setEnabled(name[0] == 'E');
        w->EnableMenuItems();
        // The loop above skips names the bar lacks. Here a missing item is recorded as a failure
        // and read as disabled, so the null pointer is never followed.
        auto on = [](const char* name) {
            const MenuItem* item = MenuAccessors::Lookup(QString::fromLatin1(name));
            if (!item) ADD_FAILURE() << "the bar has no " << name;
            return item && item->isEnabled();
        };
        EXPECT_FALSE(on("EditCopy")) << c.name;
        EXPECT_FALSE(on("EditPaste")) << c.name;
        EXPECT_EQ(on("EditSelectAll"), c.content == 1) << c.name;
        EXPECT_TRUE(on("FileClose")) << c.name;
        for (const char* name : pictureItems) EXPECT_EQ(on(name), c.content == 0) << c.name << " " << name;
    }
    EXPECT_TRUE(w->MenuHandlers().Has(QStringLiteral("MPicRefV"))) << "\"MpicRefV\" binds MPicRefV";
}

TEST_F(WinClipboardTest, EditChainsRunOnTheClipboardsPictureAndACancelPostsNothing) {
    PicEditStepFactory::Scoped steps(std::make_shared<PicEditStandardSteps>());
    // Compared as a difference, so touches counted before this test do not matter.
    const int64_t offBefore = ClipboardAccess::OffMainThreadTouches();
    // The chains: a flip makes its own picture, a colour change works on a copy.
    auto names = [](const std::vector<TaskPtr>& chain) {
        QStringList n;
        for (const TaskPtr& t : chain) n << t->ClassName();
        return n;
    };
    const QStringList flip = names(WinClipboard::MakeChain(PicEditStepFactory::Current()->MakeReflect(false, true)));
    // Three tasks: fetch, flip, store. The size is asserted first because front() and back() need
    // a list that is not empty.
    ASSERT_EQ(flip.size(), 3) << flip.join(',').toStdString();
    EXPECT_EQ(flip.front(), QStringLiteral("TGetImgFromClipBoard"));
    EXPECT_EQ(flip.back(), QStringLiteral("TSetImgToClipBoard"));
    const QStringList colour = names(WinClipboard::MakeChain(PicEditStepFactory::Current()->MakeChangeColor()));
    ASSERT_EQ(colour.size(), 4);
    // The copy comes straight after the fetch, so the colour step that follows works on the copy
    // and not on the fetched picture.
    EXPECT_EQ(colour[1], QStringLiteral("TCopyPicture"));

    board->setImage(Halves(40, 20));
    w->UpdateContents();
    EXPECT_FALSE(w->_MpicRefV_Action());
    // Halves(40, 20) has column 2 red and column 37 blue; mirrored, they change places. The
    // untouched picture has the same size but fails the colour checks, so it cannot end the wait
    // early.
    EXPECT_TRUE(WaitForPicture([](const QImage& now) {
        return now.size() == QSize(40, 20) && now.pixelColor(2, 10).blue() > 200 && now.pixelColor(37, 10).red() > 200;
    })) << "the mirror image is back on the clipboard";
    // This starts from the mirrored picture the previous chain stored; a quarter turn makes 40 by
    // 20 into 20 by 40.
    EXPECT_FALSE(w->_MPicTurnR_Action());
    EXPECT_TRUE(WaitForPicture([](const QImage& now) { return now.size() == QSize(20, 40); }));

    // Cancelled dialogs post nothing and answer true.
    ScopedHook<&PicEditTask::SetSettingsHook> scoped([](PicEditTask&, const PicturePtr&) { return false; });
    const QImage before = board->image();
    EXPECT_TRUE(w->_MPicRotateWithAngle_Action());
    EXPECT_TRUE(w->_MPicResize_Action());
    EXPECT_TRUE(w->_MPicFilterEdit_Action());
    // The colour command answers false even while the hook refuses settings, unlike the three
    // above. The comparison after the loop shows that it changed nothing.
    EXPECT_FALSE(w->_MPicColorHSV_Action());
    // An edit posted by mistake would arrive only through the event loop, so the loop gets twenty
    // turns before the clipboard is compared.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(board->image(), before) << "the clipboard is unchanged";
    EXPECT_EQ(w->TM()->WaitingCount(), 0);
    EXPECT_EQ(ClipboardAccess::OffMainThreadTouches(), offBefore) << "no clipboard call off the main thread";
}

TEST_F(WinClipboardTest, ItsMenuBarHoldsTheApplicationsMenusAndReachesItsHandlers) {
    PicEditStepFactory::Scoped steps(std::make_shared<PicEditStandardSteps>());
    QMenuBar* bar = w->WindowMenuBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->parentWidget(), w.data());
    EXPECT_TRUE(bar->isVisible());
    MenuBar* app = FilledApplicationMenuBar();
    ASSERT_TRUE(app);
    QList<QAction*> titles;
    for (MenuItem* title : app->Children()) titles << title;
    // The lists hold pointers, so equality means that both bars show the very same actions, in the
    // same order, and not copies of them.
    EXPECT_EQ(bar->actions(), titles) << "the eight menus of the application";
    EXPECT_EQ(w->CanImg()->size(), QSize(WinClipboard::kWidth, WinClipboard::kHeight)) << "the bar sits above the canvas";

    board->setImage(TopAndBottom(40, 20));
    w->UpdateContents();
    // The key presses further down are meant for the active window, so activation is requested and
    // awaited first.
    QApplication::setActiveWindow(w.data());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.data()));
    // Chosen from the bar: the flip without a key, upside down.
    MenuEnabling::RunFor(w.data());
    MenuItem* flip = MenuAccessors::Lookup(QStringLiteral("MPicRefH"));
    ASSERT_TRUE(flip && flip->isEnabled());
    flip->trigger();
    // TopAndBottom has green in row 2 and yellow in row 17. After the flip row 2 is yellow, red
    // 255, and row 17 green, red 0.
    EXPECT_TRUE(WaitForPicture([](const QImage& now) {
        return now.size() == QSize(40, 20) && now.pixelColor(20, 2).red() > 200 && now.pixelColor(20, 17).red() < 60;
    })) << "the flipped picture is back on the clipboard";

    // Ctrl+S saves what is shown, Ctrl+A selects the text, Ctrl+W closes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("keys.png"));
    // The flip changed the clipboard behind the window, so the contents are read again before
    // Ctrl+S saves them.
    w->UpdateContents();
    {
        SaveAsScript answers({FolderItem(path)});
        QTest::keyClick(w.data(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(answers.Requests().size(), 1u) << "Ctrl+S reached the save";
    }
    EXPECT_EQ(QImage(path).size(), QSize(40, 20));
    board->setText(QStringLiteral("abc"));
    w->UpdateContents();
    ASSERT_EQ(w->ContentType(), 1);
    w->EFTextView()->setFocus();
    // Moving to the end leaves nothing selected, so the selection found afterwards comes from
    // Ctrl+A alone.
    w->EFTextView()->moveCursor(QTextCursor::End);
    QTest::keyClick(w.data(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w->EFTextView()->textCursor().selectedText(), QStringLiteral("abc"));
    QTest::keyClick(w.data(), Qt::Key_W, Qt::ControlModifier);
    // The window may be destroyed later than the key press, so the pointer is polled for up to
    // five seconds. Once it is null, TearDown has nothing to delete.
    QTRY_VERIFY_WITH_TIMEOUT(!w, 5000);
}

TEST_F(WinClipboardTest, AFailedSaveTellsWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    board->setImage(Halves(30, 10));
    w->UpdateContents();
    // The first name lies in a folder that was never made; the second asks for a format that
    // cannot be written.
    const struct {
        const char* name;
        const char* explanation;  // what the message explains
    } cases[] = {
        {"missing/clip.png", "「clip.png」を保存できませんでした。"},
        {"clip.pict", "PICT形式の画像ファイルを生成する事ができません。"},
    };
    for (const auto& c : cases) {
        // Script and recorder are made anew for each case, so exactly one message is expected each
        // time.
        SaveAsScript answers({FolderItem(dir.filePath(QString::fromUtf8(c.name)))});
        MessageRecorder messages;
        EXPECT_FALSE(w->_FileSaveSeve_Action()) << c.name;
        ASSERT_EQ(messages.Requests().size(), 1u) << c.name;
        EXPECT_EQ(messages.Requests().front().message, QStringLiteral("画像を保存できません")) << c.name;
        EXPECT_TRUE(messages.Requests().front().explanation.contains(QString::fromUtf8(c.explanation)))
            << c.name << ": " << messages.Requests().front().explanation.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromUtf8(c.name)))) << c.name;
    }
    // A save that works tells nothing.
    SaveAsScript answers({FolderItem(dir.filePath(QStringLiteral("fine.png")))});
    MessageRecorder messages;
    w->_FileSaveSeve_Action();
    EXPECT_TRUE(messages.Requests().empty());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("fine.png"))));
}

TEST_F(WinClipboardTest, ThePlugInItemsBoundToAPlugInCanBeChosenInFrontOfIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("セピア")));
    // The word class is needed because a function of the same name hides the type; the call with
    // index 0 below reaches that function.
    auto* member = new class MPicPluginItem();
    member->SetPluginFile(FolderItem(dir.filePath(QStringLiteral("セピア"))));
    PicturePluginMenu* unbound = ::MPicPluginItem(0);
    // The plug-in item has to stay usable for a picture, a text and an empty clipboard, unlike the
    // built-in picture commands, which need a picture.
    for (const int content : {0, 1, 2}) {
        if (content == 0) board->setImage(Halves(10, 10));
        if (content == 1) board->setText(QStringLiteral("x"));
        if (content == 2) board->clear();
        w->UpdateContents();
        MenuEnabling::RunFor(w.data());
        EXPECT_TRUE(member->isVisible()) << content;
        EXPECT_TRUE(member->isEnabled()) << content;
        EXPECT_FALSE(unbound->isVisible()) << "the template stays hidden";
        EXPECT_FALSE(unbound->isEnabled());
    }
    MenuEnabling::RunFor(nullptr);
    EXPECT_FALSE(member->isEnabled()) << "without a window that handles it";
    // The test made this member and deletes it, so that it does not stay behind for later tests.
    delete member;
}

}  // namespace
