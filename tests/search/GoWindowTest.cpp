// The Go window in both forms (the sheet on a parent window and the modal window of its own),
// driven as a user would: typing, arrow keys, the buttons, and HistorySearch::OpenSelector.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls/KeyText.h"
#include "search/HistorySearch.h"
#include "search/SearchTestSupport.h"
#include "search/WinHisSearch.h"
#include "search/SearchScreens.h"
#include "search/WinHisSearchSheet.h"
#include "style/TavraStyleGraphics.h"
#include "framework/Hook.h"

namespace {

using SearchTest::SearchSandbox;

// Runs the same checks on both forms of the window through their common base WinHisSearchBase.
// SetUp fills the shared history with four folders; text typed into the field filters them into
// rows, the selected row sets Result, and the buttons hide the window with Result kept or cleared.
// Most tests build the window directly and read its widgets, while one goes through
// HistorySearch::OpenSelector, which blocks until the window hides. History and folder chooser are
// static state, so they are set up afresh where a test depends on them.
struct GoForm {
    const char* name;
    bool sheet;
    int fieldHidden;  // the text field's width without the list
    int fieldShown;
};
// Both forms give up the same 134 pixels of field width to the list and picture (390 to 256, 340
// to 206), and the sheet is 50 pixels wider throughout.
const GoForm kGoForms[] = {{"sheet", true, 390, 256}, {"modal", false, 340, 206}};

class GoWindowTest : public SearchSandbox {
protected:
    void SetUp() override {
        SearchSandbox::SetUp();
        parent = std::make_unique<QWidget>();
        parent->resize(600, 400);
        // The order matters: the rows list the oldest match first, so "cat1" has to be added
        // before the other cats. The base SetUp must have run by then, as the folders are made in
        // its sandbox.
        for (const char* name : {"cat1", "cat2", "cat3", "dog"}) HistorySearch::Add(Folder(name));
    }
    void TearDown() override {
        parent.reset();
        SearchSandbox::TearDown();
    }
    // The sheet is a child of the parent widget but owned by the returned pointer. It has to be
    // deleted first, which holds as the tests keep it in a local that ends before TearDown drops
    // the parent.
    std::unique_ptr<WinHisSearchBase> Make(const GoForm& form) {
        if (form.sheet) return std::make_unique<WinHisSearchSheet>(parent.get());
        return std::make_unique<WinHisSearch>();
    }
    // Asks for the widget's own hidden flag, because isVisible() would be false for every child of
    // a window that has not been shown.
    static bool Shown(QWidget* w) { return !w->isHidden(); }
    std::unique_ptr<QWidget> parent;
    // The cases put their own chooser in; none is left to the next test.
    ScopedHook<&WinHisSearchBase::SetFolderChooser> chooser;
};

TEST_F(GoWindowTest, ItOpensSmallAndGrowsWithTheMatches) {
    for (const GoForm& form : kGoForms) {
        SCOPED_TRACE(form.name);
        const auto w = Make(form);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("移動"));
        EXPECT_EQ(w->width(), form.sheet ? 497 : 447);
        EXPECT_EQ(w->height(), 96);
        EXPECT_EQ(w->EditField1()->width(), form.fieldHidden);
        // The label shows its whole text, left of the field.
        const QLabel* label = w->StaticText1();
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_LT(label->geometry().right(), w->EditField1()->x());
        EXPECT_GE(label->x(), 0);
        for (QPushButton* b : {w->PBOK(), w->PBcan(), w->PBBr()}) EXPECT_EQ(b->y(), 48) << b->text().toStdString();
        EXPECT_FALSE(Shown(w->ListBox1()));
        EXPECT_FALSE(Shown(w->Canvas1()));
        EXPECT_TRUE(w->ListBox1()->isHeaderHidden());
        EXPECT_EQ(w->ListBox1()->model()->columnCount(), 2);

        // Upper case on purpose: the match ignores case, so the three cats are found and "dog" is
        // not.
        w->EditField1()->setText(QStringLiteral("CAT"));
        EXPECT_EQ(w->height(), 196);
        EXPECT_EQ(w->EditField1()->width(), form.fieldShown);
        for (QPushButton* b : {w->PBOK(), w->PBcan(), w->PBBr()}) EXPECT_EQ(b->y(), 158);
        ASSERT_EQ(w->ListCount(), 3);
        // The first row is selected without any key press, and that selection already sets Result
        // and enables Go.
        EXPECT_EQ(w->ListIndex(), 0);
        EXPECT_EQ(w->RowPath(0), Path("files/cat1")) << "the oldest match first";
        EXPECT_EQ(w->RowName(0), QStringLiteral("cat1"));
        EXPECT_EQ(w->Result.AbsolutePath(), Path("files/cat1"));
        EXPECT_TRUE(w->PBOK()->isEnabled());
        EXPECT_TRUE(Shown(w->Canvas1()));
        const QPixmap picture = w->Canvas1()->pixmap();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(128, 123));
        EXPECT_EQ(w->EditField1()->text(), QStringLiteral("CAT")) << "a selection never writes into the field";

        // With no match the window shrinks back from 196 to 96 and the list goes away.
        w->EditField1()->setText(QStringLiteral("zebra"));
        EXPECT_EQ(w->height(), 96);
        EXPECT_FALSE(Shown(w->ListBox1()));
        // An empty field counts as no search, not as a match for the whole history.
        w->EditField1()->setText(QString());
        EXPECT_EQ(w->height(), 96);
    }
}

TEST_F(GoWindowTest, ArrowKeysStayWithinTheRowsAndAreNeverConsumed) {
    for (const GoForm& form : kGoForms) {
        SCOPED_TRACE(form.name);
        const auto w = Make(form);
        const QString up{QChar(FrameworkKeyCode::Up)}, down{QChar(FrameworkKeyCode::Down)};
        // False means the key was not consumed, so the field still handles it itself.
        EXPECT_FALSE(w->EditField1_KeyDown(down));
        EXPECT_EQ(w->ListIndex(), -1) << "no rows: nothing happens";
        w->EditField1()->setText(QStringLiteral("cat"));
        struct Step {
            QString key;
            int before;  // -1: no row selected
            int after;
        };
        // The three cats are rows 0 to 2. Up from 0 and down from 2 stay put, while either arrow
        // from no selection goes to row 0. A key that is not an arrow leaves the row alone.
        const Step steps[] = {{up, 0, 0}, {down, 0, 1}, {down, 2, 2}, {up, -1, 0}, {down, -1, 0}, {QStringLiteral("x"), 1, 1}};
        for (const Step& s : steps) {
            w->SetListIndex(s.before);
            EXPECT_FALSE(w->EditField1_KeyDown(s.key));
            EXPECT_EQ(w->ListIndex(), s.after) << int(s.key.at(0).unicode()) << " from " << s.before;
        }
        // Through the field's own key events: the down arrow moves the row, the field keeps its text.
        w->SetListIndex(0);
        QTest::keyClick(w->EditField1(), Qt::Key_Down);
        EXPECT_EQ(w->ListIndex(), 1);
        EXPECT_EQ(w->EditField1()->text(), QStringLiteral("cat"));
        // Moving the row by key changes Result as well, so Return would now hand back "cat2".
        EXPECT_EQ(w->Result.AbsolutePath(), Path("files/cat2"));
    }
}

TEST_F(GoWindowTest, TheButtonsHandBackTheRightFolder) {
    const FolderItem browsed = Folder("elsewhere");
    struct Case {
        const char* what;
        std::function<void(WinHisSearchBase&)> act;
        QString result;  // relative to files/; "" for nil
        bool hidden;
    };
    // Each case acts on a fresh window and states what Result holds afterwards and whether the
    // window went away.
    const Case cases[] = {
        {"Go before any selection", [](WinHisSearchBase& w) { w.PBOK()->click(); }, "", true},
        {"Go after a selection",
         [](WinHisSearchBase& w) {
             w.EditField1()->setText(QStringLiteral("dog"));
             w.PBOK()->click();
         },
         "dog", true},
        {"Cancel after a selection",
         [](WinHisSearchBase& w) {
             w.EditField1()->setText(QStringLiteral("dog"));
             w.PBcan()->click();
         },
         "", true},
        {"Return reaches Go",
         [](WinHisSearchBase& w) {
             // Return in the field acts like Go, with the first row selected by the typing:
             // "cat1".
             w.EditField1()->setText(QStringLiteral("cat"));
             QTest::keyClick(w.EditField1(), Qt::Key_Return);
         },
         "cat1", true},
        {"Typed on past every match, Return opens nothing",
         [](WinHisSearchBase& w) {
             w.EditField1()->setText(QStringLiteral("cat"));
             // Typing key by key passes through a state with matches, where "cat1" was chosen.
             // Once "catz" matches nothing, that earlier choice must not be handed back.
             QTest::keyClicks(w.EditField1(), QStringLiteral("zz"));
             // A failed ASSERT leaves only this lambda; the checks after the call to act still
             // run.
             ASSERT_EQ(w.ListCount(), 0);
             QTest::keyClick(w.EditField1(), Qt::Key_Return);
         },
         "", true},
        {"Typed on past every match, Go opens nothing",
         [](WinHisSearchBase& w) {
             w.EditField1()->setText(QStringLiteral("dog"));
             // The text is replaced in one go this time. The earlier "dog" must not be opened for
             // a path that matched no row.
             w.EditField1()->setText(QStringLiteral("/no/such/folder"));
             w.PBOK()->click();
         },
         "", true},
        {"Escape reaches Cancel",
         [](WinHisSearchBase& w) {
             w.EditField1()->setText(QStringLiteral("cat"));
             QTest::keyClick(w.EditField1(), Qt::Key_Escape);
         },
         "", true},
        {"Browse choosing a folder returns at once",
         [&](WinHisSearchBase& w) {
             // A folder picked in the chooser becomes Result and hides the window, with no need to
             // press Go.
             WinHisSearchBase::SetFolderChooser([&](QWidget*) { return browsed; });
             w.PBBr()->click();
         },
         "elsewhere", true},
        {"Browse cancelled keeps the window and the result",
         [](WinHisSearchBase& w) {
             w.EditField1()->setText(QStringLiteral("dog"));
             // A nil FolderItem stands for a cancelled chooser. The window stays open and Result
             // keeps the folder of the selected row.
             WinHisSearchBase::SetFolderChooser([](QWidget*) { return FolderItem(); });
             w.PBBr()->click();
         },
         "dog", false},
    };
    for (const GoForm& form : kGoForms)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form.name) + ": " + c.what);
            // The chooser is static, so one installed by an earlier case would otherwise still be
            // in place.
            WinHisSearchBase::SetFolderChooser(nullptr);
            const auto w = Make(form);
            // A window that was never shown already counts as hidden, so without this the check on
            // isHidden() would prove nothing.
            w->show();
            w->EditField1()->setFocus();
            c.act(*w);
            EXPECT_EQ(w->Result.AbsolutePath(), c.result.isEmpty() ? QString() : Path(QStringLiteral("files/") + c.result));
            EXPECT_EQ(w->isHidden(), c.hidden);
        }
}

TEST_F(GoWindowTest, ARowWhoseFolderWentAwayDisablesGoAndKeepsTheChoice) {
    for (const GoForm& form : kGoForms) {
        SCOPED_TRACE(form.name);
        // The pass for the first form deletes this folder, so it is made again for the second.
        Folder("cat2");
        const auto w = Make(form);
        w->EditField1()->setText(QStringLiteral("cat"));
        ASSERT_EQ(w->ListCount(), 3);
        // A QPixmap's cache key changes when its contents do, so an equal key later shows that the
        // picture was neither replaced nor redrawn.
        const qint64 before = w->Canvas1()->pixmap().cacheKey();
        ASSERT_TRUE(QDir(Path("files/cat2")).removeRecursively());
        // The row is still listed although its folder is gone. Selecting it disables Go, but
        // Result and picture stay with "cat1".
        w->SetListIndex(1);
        EXPECT_FALSE(w->PBOK()->isEnabled());
        EXPECT_EQ(w->Result.AbsolutePath(), Path("files/cat1"));
        EXPECT_EQ(w->Canvas1()->pixmap().cacheKey(), before) << "the picture stays";
        w->SetListIndex(0);
        EXPECT_TRUE(w->PBOK()->isEnabled()) << "the folder already chosen";
        EXPECT_EQ(w->Canvas1()->pixmap().cacheKey(), before) << "and not drawn again";
        // Clearing the selection hides the picture and disables Go, yet Result itself is left
        // alone.
        w->SetListIndex(-1);
        EXPECT_FALSE(w->PBOK()->isEnabled());
        EXPECT_FALSE(Shown(w->Canvas1()));
        EXPECT_EQ(w->Result.AbsolutePath(), Path("files/cat1"));
    }
}

TEST_F(GoWindowTest, OpenSelectorCutsTheHistoryAndReturnsOnceTheWindowHides) {
    for (const GoForm& form : kGoForms) {
        SCOPED_TRACE(form.name);
        // Drops the folders added by SetUp and, in the second pass, the entries left by the first,
        // so that the count of 501 is exact.
        HistorySearch::ReleaseHistorySearch();
        // These 500 paths are entered in the history without being created on disk; only "cat1" is
        // a real folder.
        for (int i = 0; i < 500; ++i) HistorySearch::Add(FolderItem(Path(QStringLiteral("files/h%1").arg(i))));
        HistorySearch::Add(Folder("cat1"));
        ASSERT_EQ(HistorySearch::Count(), 501);
        QString kind;
        Qt::WindowModality modality = Qt::NonModal;
        // Has to be queued before OpenSelector is called, since that call does not return until
        // the window hides. The timer then fires inside its event loop, where the window is the
        // active modal widget.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<WinHisSearchBase*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            kind = w->IsSheet() ? QStringLiteral("sheet") : QStringLiteral("modal");
            modality = w->windowModality();
            w->EditField1()->setText(QStringLiteral("cat"));
            w->PBOK()->click();
        });
        // The parent decides the form: a widget gives the sheet, which blocks only that window,
        // and null gives the modal window, which blocks the whole application.
        const FolderItem chosen = HistorySearch::OpenSelector(QString(), form.sheet ? parent.get() : nullptr);
        EXPECT_EQ(kind, QString::fromLatin1(form.name));
        EXPECT_EQ(modality, form.sheet ? Qt::WindowModal : Qt::ApplicationModal);
        EXPECT_EQ(chosen.AbsolutePath(), Path("files/cat1"));
        // Opening the selector cut the 501 entries to 301, so the 200 oldest are gone.
        EXPECT_EQ(HistorySearch::Count(), 301);
        // History index 0 is the newest entry, the reverse of the window's rows, where the oldest
        // match comes first.
        EXPECT_EQ(HistorySearch::GetPathAtIndex(0), Path("files/cat1")) << "the newest entries stay";
    }
}

}  // namespace

namespace {

TEST_F(GoWindowTest, ScreenshotOfTheGoWindowWithItsList) {
    // The cells drawn as the folder windows draw them.
    TavraStyleGraphics::InstallAsCellDrawers();
    const auto w = std::make_unique<WinHisSearch>();
    w->show();
    // "ca" matches the three cats and not "dog", which gives a list with more than one row for the
    // picture.
    w->EditField1()->setText(QStringLiteral("ca"));
    ASSERT_EQ(w->ListCount(), 3);
    // Selects the middle row, so the screenshot shows a selected row between two plain ones.
    w->SetListIndex(1);
    SaveSearchScreen(*w, "go-window.png");
    EXPECT_EQ(w->height(), 196);
}

}  // namespace
