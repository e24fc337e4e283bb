// Page 1: the filter popup's tags and message, the guarded and plain check boxes, the home-folder
// cell and its drops.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include "prefswindow/PrefsHomeCanvas.h"
#include "prefswindow/PrefsListPage.h"
#include "PrefsTestSupport.h"

namespace {

using PrefsListPageTest = PrefsSandbox;

// Choosing a row stores its text tag, not its number. Row 4 also raises a message, and it does so
// again on a later choice: there is no "already told" state.
TEST_F(PrefsListPageTest, EachFilterRowStoresItsTagAndTheRecursiveOneWarnsEveryTime) {
    const auto window = Build();
    QComboBox* popup = window->ListPage()->PopupMenu2();
    EXPECT_EQ(popup->currentIndex(), 0);
    EXPECT_EQ(popup->currentText(), QStringLiteral("全てのファイルとフォルダ"));
    // At the start nothing is stored although row 0 is shown; the tag "default" is written only
    // once the user comes back to row 0.
    EXPECT_TRUE(TavraFolderMng::LoaderType().isEmpty());
    struct Case {
        int row;
        const char* tag;
        int messages;
    };
    // Another row lies between the two choices of row 4, and row 0 is left to the end, because
    // setting a popup to the row it is already on sends no change and so stores nothing.
    for (const Case c : {Case{4, "recursive", 1}, Case{1, "imgAndFolder", 0}, Case{4, "recursive", 1}, Case{2, "img", 0},
                         Case{3, "file", 0}, Case{5, "invisible", 0}, Case{0, "default", 0}}) {
        SCOPED_TRACE(c.row);
        // Emptied for each row, so that the count below belongs to this choice alone.
        messages.asked.clear();
        popup->setCurrentIndex(c.row);
        EXPECT_EQ(TavraFolderMng::LoaderType(), QString::fromLatin1(c.tag));
        // Must end the test on a mismatch, because asked[0] is read next.
        ASSERT_EQ(static_cast<int>(messages.asked.size()), c.messages);
        if (c.messages) {
            EXPECT_EQ(messages.asked[0].message, PrefsListPage::RecursiveMessage());
            EXPECT_TRUE(messages.asked[0].message.contains(QStringLiteral("5000項目を越えると")));
        }
    }
}

// The stored tag is matched without regard to case, so "IMG" finds row 2, and a tag that matches
// no row falls back to row 0. The stored text must stay as it was: a write at opening would turn
// "IMG" into "img" or "zzz" into "default".
TEST_F(PrefsListPageTest, TheStoredFilterIsShownWithoutAWriteAndAnUnknownOneShowsRowZero) {
    struct Case {
        const char* stored;
        int row;
    };
    for (const Case c : {Case{"recursive", 4}, Case{"IMG", 2}, Case{"invisible", 5}, Case{"zzz", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.stored);
        TavraFolderMng::SetLoaderType(QString::fromLatin1(c.stored));
        messages.asked.clear();
        const auto window = Build();
        EXPECT_EQ(window->ListPage()->PopupMenu2()->currentIndex(), c.row);
        EXPECT_EQ(TavraFolderMng::LoaderType(), QString::fromLatin1(c.stored));
        // Opening on the recursive row sets the popup by code, which must not bring up the warning
        // meant for a user's choice.
        EXPECT_TRUE(messages.asked.empty());
    }
}

// Guarded boxes write only while they are enabled; the plain one, CheckBox2, writes on any change.
TEST_F(PrefsListPageTest, GuardedBoxesShowWithoutWritingAndWriteOnceChanged) {
    struct Case {
        bool skip;
        bool spring;
        bool save;
    };
    // The two cases are exact opposites, so each box is opened both ticked and unticked and then
    // changed in both directions.
    for (const Case c : {Case{true, false, false}, Case{false, true, true}}) {
        SCOPED_TRACE(c.skip);
        FolderViewerMng::SetShouldSkipViewNonImgThumb(c.skip);
        FolderViewerMng::SetShouldUseSpringFolder(c.spring);
        FolderViewerMng::SetShouldSaveViewerStates(c.save);
        const auto window = Build();
        PrefsListPage* page = window->ListPage();
        EXPECT_EQ(page->CheckBox13()->isChecked(), c.skip);
        EXPECT_EQ(page->CheckBox12()->isChecked(), c.spring);
        EXPECT_EQ(page->CheckBox2()->isChecked(), c.save);
        // The guarded boxes must end up enabled after opening, or the user's first click would be
        // ignored.
        EXPECT_TRUE(page->CheckBox13()->isEnabled());
        EXPECT_TRUE(page->CheckBox12()->isEnabled());
        page->CheckBox13()->setChecked(!c.skip);
        page->CheckBox12()->setChecked(!c.spring);
        page->CheckBox2()->setChecked(!c.save);
        EXPECT_EQ(FolderViewerMng::ShouldSkipViewNonImgThumb(), !c.skip);
        EXPECT_EQ(FolderViewerMng::ShouldUseSpringFolder(), !c.spring);
        EXPECT_EQ(FolderViewerMng::ShouldSaveViewerStates(), !c.save);
        // A disabled guarded box writes nothing; the plain one always writes.
        page->CheckBox13()->setEnabled(false);
        // Disabling a box stops clicks, but setChecked() still changes it and emits toggled. The
        // write is therefore held back by the page's own guard, which leaves the setting on
        // !c.skip while the box shows c.skip.
        page->CheckBox13()->setChecked(c.skip);
        EXPECT_EQ(FolderViewerMng::ShouldSkipViewNonImgThumb(), !c.skip);
        page->CheckBox2()->setEnabled(false);
        page->CheckBox2()->setChecked(c.save);
        EXPECT_EQ(FolderViewerMng::ShouldSaveViewerStates(), c.save);
    }
}

// A drop is decided by its first local file: web addresses ahead of it are passed over, but if
// that file isn't an existing folder the drop is refused and later entries aren't tried.
TEST_F(PrefsListPageTest, DropsTakeTheFirstLocalFileWhenItIsAFolder) {
    const QString folder = Path(QStringLiteral("pictures"));
    const QString other = Path(QStringLiteral("other"));
    const QString file = Path(QStringLiteral("note.txt"));
    QDir().mkpath(folder);
    QDir().mkpath(other);
    {
        // The inner block closes the file, so it is on disk before any drop looks at it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Read before the window is built, to prove that opening leaves the home folder alone.
    const QString home = FolderViewerMng::ViewerMng_HomeFolder().AbsolutePath();
    struct Case {
        const char* name;
        QList<QUrl> urls;
        QString expected;
    };
    // The cases build on each other. The first two move the home folder to pictures and then to
    // other; the last three must be refused, so they expect other to stay.
    const std::vector<Case> cases{
        {"a folder", {QUrl::fromLocalFile(folder)}, folder},
        {"a web address, then a folder", {QUrl(QStringLiteral("https://example.org/")), QUrl::fromLocalFile(other)}, other},
        {"a file, then a folder", {QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder)}, other},
        {"a missing item", {QUrl::fromLocalFile(Path(QStringLiteral("gone")))}, other},
        {"nothing", {}, other},
    };
    const auto window = Build();
    PrefsHomeCanvas* canvas = window->ListPage()->PageFoldview_CanHome();
    EXPECT_EQ(canvas->size(), QSize(100, 74));
    EXPECT_EQ(FolderViewerMng::ViewerMng_HomeFolder().AbsolutePath(), home);
    EXPECT_TRUE(canvas->acceptDrops());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int draws = canvas->DrawCount();
        // Called directly with the addresses, which skips the drag events; acceptDrops() above
        // covers the widget's side.
        canvas->DropObject(c.urls);
        EXPECT_EQ(FolderViewerMng::ViewerMng_HomeFolder().AbsolutePath(), c.expected);
        // A refused drop draws the cell once too, so the count rises by one in each case.
        EXPECT_EQ(canvas->DrawCount(), draws + 1);
        // The backdrop is 2 pixels lower than the 74-pixel cell, and a drop must not change its
        // size.
        EXPECT_EQ(canvas->Backdrop().size(), QSize(100, 72));
    }
}

}  // namespace
