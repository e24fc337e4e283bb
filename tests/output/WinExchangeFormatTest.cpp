// The "書き出し" dialog over a real job (offscreen): what it shows of the job, what each control
// writes into it, the list's triangle, the answers and what keeps "実行" from being offered.
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "framework/Hook.h"
#include "output/ImgFormatExchanger.h"
#include "output/OutputTestSupport.h"
#include "output/WinExchangeFormat.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"
#include "support/UserSettingsTest.h"
#include "style/TavraStyleGraphics.h"

namespace {
using outputtest::Encoded;
using outputtest::Solid;

// The tests build a job from real encoded files in a sandbox, attach it to the dialog with
// SetParent and check that the two agree: the job fills the controls, and the controls write
// format, extension and destination back into the job. Some tests drive a window of their own;
// others go through Open, which replaces the modal run with a function that acts on the job's
// window and must end it with an answer. The recorder collects the messages a test provokes, so
// they can be counted and read.
struct WinExchangeFormatTest : ::testing::Test, Sandbox {
    MessageRecorder messages;
    ImgFormatExchanger job;
    void AddPictures() {
        // The order matters: the tests read rows by index, and the folder of these pictures serves
        // as the destination while none has been chosen.
        job.AddFile(MakeFile(QStringLiteral("pics/beach.jpg"), Encoded(Solid(8, 8, Qt::red), "JPEG")));
        job.AddFile(MakeFile(QStringLiteral("pics/ships.png"), Encoded(Solid(8, 8, Qt::blue), "PNG")));
        job.AddFile(MakeFile(QStringLiteral("pics/map.tif"), Encoded(Solid(8, 8, Qt::green), "TIFF")));
    }
    // Opens the job's window with a runner that acts on it.
    bool Open(const std::function<void(WinExchangeFormat&)>& act) {
        // The runner takes the place of the modal loop, so act gets the window while it is open
        // and the call returns the answer that act brought about.
        ScopedHook<&ImgFormatExchanger::SetModalRunner> scoped(act);
        const bool answer = job.OpenSettingWindow(nullptr);
        return answer;
    }
};

TEST_F(WinExchangeFormatTest, AnEmptyJobAndANewJobsFormat) {
    WinExchangeFormat window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("書き出し"));
    EXPECT_EQ(window.size(), QSize(386, 394));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    window.SetParent(&job);
    EXPECT_EQ(window.STFileCount()->text(), QStringLiteral("書き出し元ファイル：0項目"));
    EXPECT_EQ(window.LBFiles()->topLevelItemCount(), 0);
    EXPECT_EQ(window.PopFormat()->currentText(), QStringLiteral("JPEG"));
    EXPECT_EQ(window.EFEx()->text(), QStringLiteral("jpg"));
    // No destination: nothing could be written, so "実行" is not offered.
    EXPECT_FALSE(window.PushButton3()->isEnabled());
    EXPECT_FALSE(window.IsUserSelectOK());

    // Each row has a text for the user and a tag that the job stores as its format. They differ
    // for two rows: "PNG" carries "PNGf" and "BMP" carries "BMPf".
    QStringList rows, tags;
    for (int i = 0; i < window.PopFormat()->count(); ++i) {
        rows << window.PopFormat()->itemText(i);
        tags << window.PopFormat()->itemData(i).toString();
    }
    EXPECT_EQ(rows, (QStringList{"JPEG", "TIFF", "PICT", "PNG", "BMP"}));
    EXPECT_EQ(tags, (QStringList{"JPEG", "TIFF", "PICT", "PNGf", "BMPf"}));
}

TEST_F(WinExchangeFormatTest, TheFilesTheFormatRowsAndTheTypedExtension) {
    AddPictures();
    // The name says GIF while the bytes are PNG; the job still takes the file as its fourth.
    job.AddFile(MakeFile(QStringLiteral("pics/odd.gif"), Encoded(Solid(8, 8, Qt::gray), "PNG")));
    WinExchangeFormat window;
    window.SetParent(&job);
    EXPECT_EQ(window.STFileCount()->text(), QStringLiteral("書き出し元ファイル：4項目"));
    ASSERT_EQ(window.LBFiles()->topLevelItemCount(), 4);
    EXPECT_EQ(window.LBFiles()->topLevelItem(0)->text(0), QStringLiteral("beach.jpg"));
    EXPECT_EQ(window.LBFiles()->topLevelItem(0)->text(1), QStringLiteral("JPEG"));
    EXPECT_EQ(window.LBFiles()->topLevelItem(1)->text(1), QStringLiteral("PNGf"));
    // Offered although no destination was chosen here: adding the pictures was enough to give the
    // job one.
    EXPECT_TRUE(window.PushButton3()->isEnabled());

    // Typing reaches the job at every keystroke; choosing "PNG" replaces what was typed.
    window.EFEx()->clear();
    EXPECT_EQ(job.GetExtension(), QString());
    QStringList seen;
    // One key at a time, with the job read after each, shows that the extension does not wait for
    // Return or a change of focus.
    for (const char* key : {"w", "e", "b"}) {
        QTest::keyClicks(window.EFEx(), QString::fromLatin1(key));
        seen << job.GetExtension();
    }
    EXPECT_EQ(seen, (QStringList{"w", "we", "web"}));
    // Rows count from 0 in the order JPEG, TIFF, PICT, PNG, BMP, so 3 is PNG, 4 is BMP and 2 is
    // PICT.
    window.PopFormat()->setCurrentIndex(3);
    EXPECT_EQ(job.GetFormat(), QStringLiteral("PNGf"));
    EXPECT_EQ(job.GetExtension(), QStringLiteral("png"));
    EXPECT_EQ(window.EFEx()->text(), QStringLiteral("png"));
    window.PopFormat()->setCurrentIndex(4);
    EXPECT_EQ(job.GetFormat(), QStringLiteral("BMPf"));
    EXPECT_EQ(window.EFEx()->text(), QStringLiteral("bmp"));

    // "PICT" has no writer: the warning, and no "実行"; a writable format offers it again.
    window.PopFormat()->setCurrentIndex(2);
    EXPECT_EQ(messages.CountHolding(QStringLiteral("この画像形式は利用できません")), 1);
    EXPECT_EQ(window.EFEx()->text(), QStringLiteral("pict"));
    EXPECT_FALSE(window.PushButton3()->isEnabled());
    window.PopFormat()->setCurrentIndex(0);
    EXPECT_TRUE(window.PushButton3()->isEnabled());

    // Extensions that would leave the folder or name no file: red field, no "実行".
    for (const QString& bad : {QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("x") + QChar(0)}) {
        SCOPED_TRACE(bad.toStdString());
        window.EFEx()->setText(bad);
        EXPECT_FALSE(window.PushButton3()->isEnabled());
        // The refusal is also kept as a property on the field, so it can be checked apart from the
        // colour.
        EXPECT_TRUE(window.EFEx()->property("refused").toBool());
        EXPECT_NE(window.EFEx()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    }
    // A leading dot is accepted, unlike the ".." above, and a valid text also takes back the
    // refusal left by the last bad one.
    window.EFEx()->setText(QStringLiteral(".jpeg"));
    EXPECT_TRUE(window.PushButton3()->isEnabled());
    EXPECT_FALSE(window.EFEx()->property("refused").toBool());
}

// A file deleted after it was added is not shown; made again under its name, it can be added again.
TEST_F(WinExchangeFormatTest, FilesThatWentAwayLeaveBeforeTheWindowShowsThem) {
    AddPictures();
    const FolderItem beach = Item(QStringLiteral("pics/beach.jpg"));
    const QByteArray bytes = Encoded(Solid(8, 8, Qt::red), "JPEG");
    // Deleted only after it was added, so the job still lists a file that no longer exists when
    // the window opens.
    ASSERT_TRUE(QFile::remove(beach.NativePath()));
    job.AddFile(beach);  // gone: refused
    QStringList shown;
    const auto names = [&](WinExchangeFormat& w) {
        shown.clear();
        for (int i = 0; i < w.LBFiles()->topLevelItemCount(); ++i) shown << w.LBFiles()->topLevelItem(i)->text(0);
        // The rows are copied before this button ends the run; it answers false, which the caller
        // expects.
        w.PushButton4_Action();
    };
    EXPECT_FALSE(Open(names));
    EXPECT_EQ(shown, (QStringList{"ships.png", "map.tif"}));
    // The lost file has left the job itself, not just the list on screen: three were added and two
    // remain.
    EXPECT_EQ(job.Count(), 2);

    MakeFile(QStringLiteral("pics/beach.jpg"), bytes);
    job.AddFile(beach);
    job.AddFile(FolderItem(beach.NativePath()));  // the same path again
    // Two files plus beach.jpg make three; the second add names the same path and is ignored.
    EXPECT_EQ(job.Count(), 3);
    // A file added again goes to the end and does not get its old place at index 0 back.
    EXPECT_EQ(job.GetFileAtIndex(2), beach);
}

TEST_F(WinExchangeFormatTest, AFormatNoRowCarriesLeavesTheRow) {
    AddPictures();
    job.SetFormat(QStringLiteral("GIFf"));
    WinExchangeFormat window;
    // Chosen before a job is attached, so the row moves without writing a format anywhere.
    // SetParent then finds no row for "GIFf" and must leave this one, while the extension still
    // follows the job.
    window.PopFormat()->setCurrentIndex(1);
    window.SetParent(&job);
    EXPECT_EQ(window.PopFormat()->currentText(), QStringLiteral("TIFF"));
    EXPECT_EQ(job.GetFormat(), QStringLiteral("GIFf"));
    EXPECT_EQ(window.EFEx()->text(), QStringLiteral("gif"));

    // The counterpart: a format that has a row does select it, even in a new window where no row
    // was chosen beforehand.
    job.SetFormat(QStringLiteral("PNGf"));
    WinExchangeFormat second;
    second.SetParent(&job);
    EXPECT_EQ(second.PopFormat()->currentText(), QStringLiteral("PNG"));
    EXPECT_EQ(second.EFEx()->text(), QStringLiteral("png"));
}

TEST_F(WinExchangeFormatTest, TheDestinationChooserRefusesAReadOnlyFolder) {
    AddPictures();
    outputtest::ScopedTmpfs readOnly(*this, QStringLiteral("locked"), true);
    // Without the read-only mount the refusal cannot be provoked, so the test is skipped and does
    // not fail.
    if (!readOnly.Mounted()) GTEST_SKIP() << "no read-only folder can be made here";
    const FolderItem other = MakeFolder(QStringLiteral("other"));
    WinExchangeFormat window;
    window.SetParent(&job);
    EXPECT_FALSE(window.CanLocation()->pixmap().isNull());

    FolderItem answer = readOnly.Folder();
    // The chooser captures answer by reference, so assigning to it below decides what the next
    // press returns.
    ScopedHook<&WinExchangeFormat::SetFolderChooser> scoped([&](QWidget*, const FolderItem&) { return answer; });
    window.PushButton6_Action();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].message, QStringLiteral("このフォルダは保存先に指定できません"));
    EXPECT_EQ(messages.Requests()[0].explanation,
              QStringLiteral("lockedはロックされているか、書き込みのためのアクセス権がありません。他のフォルダを指定して下さい。"));
    EXPECT_EQ(messages.Requests()[0].icon, 2);
    // The refused folder was not stored: the destination is still the pictures' own folder.
    EXPECT_EQ(job.GetLocation(), Item(QStringLiteral("pics")));

    answer = other;
    window.PushButton6_Action();
    EXPECT_EQ(job.GetLocation(), other);
    answer = FolderItem();  // cancelled
    window.PushButton6_Action();
    EXPECT_EQ(job.GetLocation(), other);
    // Still the one message from the refusal; neither an accepted folder nor a cancelled chooser
    // adds another.
    EXPECT_EQ(messages.Requests().size(), 1u);
}

// The chooser opens where the copies would go: the destination while it exists, else the first
// picture's folder, else the home folder; never the program's working folder.
TEST_F(WinExchangeFormatTest, TheDestinationChooserOpensAtTheDestinationElseThePicturesFolderElseHome) {
    const TestUser user(Path(QStringLiteral("user")), TestUser::Prefs::Closed);
    std::vector<FolderItem> starts;
    ScopedHook<&WinExchangeFormat::SetFolderChooser> scoped([&](QWidget*, const FolderItem& start) {
        starts.push_back(start);
        return FolderItem();  // cancelled
    });
    {
        // Run while the job has no pictures and no destination, which leaves the home folder as
        // the starting point.
        WinExchangeFormat empty;
        empty.SetParent(&job);
        empty.PushButton6_Action();
    }
    AddPictures();
    const FolderItem out = MakeFolder(QStringLiteral("out"));
    WinExchangeFormat window;
    window.SetParent(&job);
    window.PushButton6_Action();
    job.SetLocation(out);
    window.PushButton6_Action();
    // The job still names this folder after it is gone, so the last press has to fall back to the
    // pictures' folder.
    ASSERT_TRUE(QDir(out.NativePath()).removeRecursively());
    window.PushButton6_Action();

    // One start for each of the four presses: empty job, pictures added, destination set,
    // destination deleted.
    const std::vector<FolderItem> expected = {FolderItem(user.Home()), Item(QStringLiteral("pics")), out,
                                              Item(QStringLiteral("pics"))};
    // Asserted before the loop, which indexes both lists up to the expected size.
    ASSERT_EQ(starts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(starts[i], expected[i]) << i;
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(WinExchangeFormatTest, TheTriangleAndItsLabelFoldTheList) {
    AddPictures();
    const bool answer = Open([](WinExchangeFormat& w) {
        const int runTop = w.PushButton3()->y();
        QTest::mouseClick(w.DTList(), Qt::LeftButton);
        EXPECT_EQ(w.height(), 234);
        EXPECT_FALSE(w.LBFiles()->isVisible());
        // The buttons rise by exactly the height the window loses: 394 - 234 = 160.
        EXPECT_EQ(w.PushButton3()->y(), runTop - 160);
        EXPECT_EQ(w.STFileCount()->y(), 14);
        QTest::mouseClick(w.STFileCount(), Qt::LeftButton);
        EXPECT_EQ(w.height(), 394);
        EXPECT_TRUE(w.LBFiles()->isVisible());
        EXPECT_EQ(w.PushButton3()->y(), runTop);
        // The triangle folded and the label unfolded; now the label folds and the triangle
        // unfolds. Either control must therefore act on the state the other one left.
        QTest::mouseClick(w.STFileCount(), Qt::LeftButton);
        EXPECT_EQ(w.height(), 234);
        QTest::mouseClick(w.DTList(), Qt::LeftButton);
        EXPECT_EQ(w.height(), 394);
        w.PushButton4_Action();
    });
    EXPECT_FALSE(answer);
}

TEST_F(WinExchangeFormatTest, ReturnRunsEscapeCancelsAndTheWindowOutlivesTheAnswer) {
    AddPictures();
    EXPECT_TRUE(Open([](WinExchangeFormat& w) { QTest::keyClick(&w, Qt::Key_Return); }));
    ASSERT_NE(job.SettingWindow(), nullptr);
    EXPECT_FALSE(job.SettingWindow()->isVisible());
    // An answer only hides the window. It stays attached to the job, and the next opening must use
    // the same object.
    EXPECT_EQ(job.SettingWindow()->Exchanger(), &job);
    WinExchangeFormat* first = job.SettingWindow();
    EXPECT_FALSE(Open([](WinExchangeFormat& w) { QTest::keyClick(&w, Qt::Key_Escape); }));
    EXPECT_EQ(job.SettingWindow(), first);
    // A "PICT" job: Return does nothing, "実行" is not offered.
    job.SetFormat(QStringLiteral("PICT"));
    EXPECT_FALSE(Open([](WinExchangeFormat& w) {
        // Attaching the job again makes the reused window take up the changed format before Return
        // is tried.
        w.SetParent(w.Exchanger());
        QTest::keyClick(&w, Qt::Key_Return);
        EXPECT_FALSE(w.PushButton3()->isEnabled());
        // Ends the run with false. Had Return been accepted, the answer would have been true.
        w.PushButton4_Action();
    }));
    // Closing clears the window's pointer to the job.
    job.SettingWindow()->close();
    // The closed window can still be asked through the job, so closing detaches it without
    // destroying it.
    EXPECT_EQ(job.SettingWindow()->Exchanger(), nullptr);
}

TEST_F(WinExchangeFormatTest, TheDialogOnThreeFilesForTheScreens) {
    // The destination drawn as the folder window draws a selected folder's cell.
    TavraStyleGraphics::InstallAsCellDrawers();
    AddPictures();
    WinExchangeFormat window;
    window.SetParent(&job);
    window.show();
    // The window must be on screen before it is grabbed or captured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    // A grab is measured in device pixels: at a ratio of 2 it would be 772 by 788, which divides
    // back to 386 by 394.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(386, 394));
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    const QString path = QStringLiteral(TAVRA_SCREENS_DIR "/export-dialog.png");
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // On a real X server (Xvfb) the whole screen, as the window manager shows it.
        window.move(20, 20);
        // Gives the move and the repaint time to reach the screen before an outside program
        // captures it.
        QTest::qWait(300);
        // execute waits for the program and returns its exit code, so a missing or failing import
        // command fails the test too.
        EXPECT_EQ(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}), 0);
    } else {
        EXPECT_TRUE(shot.save(path));
    }
}

}  // namespace
