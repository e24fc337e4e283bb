// The folder window's strip: its opening in a host that plays the folder window (margins, child
// controls, label style once, the shared store) and where a chosen item goes.
#include <gtest/gtest.h>

#include <QTest>

#include "style/FolderViewerToolBar.h"
#include "style/TavraStyle.h"
#include "FolderWindowHost.h"
#include "ToolBarFixture.h"
#include "framework/Hook.h"

namespace {

class FolderViewerToolBarTest : public ::testing::Test, public ToolBarSandbox {
protected:
    void SetUp() override {
        m_store = NewStore();
        ToolBarStore::SetKeeper([store = m_store] { return store; });
    }
    void Open(FolderWindowHost& host) {
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    static std::shared_ptr<TavraStyle> ToolStyle() {
        return TavraStyle::StyleForPackage(QString::fromLatin1(ToolBarStore::kStylePackage));
    }

    std::shared_ptr<ToolBarDB> m_store;
    ScopedHook<&ToolBarStore::SetKeeper> m_keeper;  // the one SetUp puts in goes with the test
    // Registers itself as the application when constructed and withdraws when destroyed, so
    // documents opened during a test land in its list.
    FakeDocumentApp m_app;
};

TEST_F(FolderViewerToolBarTest, OpeningSetsTheMarginsFirstStylesTheLabelsOnceAndJoinsTheSharedStore) {
    for (const QString& name : {QStringLiteral("Desktop"), QStringLiteral("ピクチャ"), QStringLiteral("Music")})
        m_store->CreateItem(Target(name));
    FolderWindowHost host;
    Open(host);
    FolderViewerToolBar* strip = host.toolbar;
    // The host notes in its Open handler whether DB() was already set. The margins are set in that
    // same handler, so they are in place before the store's items arrive.
    EXPECT_FALSE(host.storeWhenOpened) << "the window's Open comes before the store";
    EXPECT_EQ(strip->MarginLeft, 257);
    EXPECT_EQ(strip->MarginRight, 165);
    EXPECT_EQ(strip->DB(), m_store);
    EXPECT_EQ(m_store->ViewCount(), 1);
    EXPECT_TRUE(strip->EnableToAppend);
    // The slider and the four labels, nothing of the window outside the strip.
    EXPECT_EQ(strip->ChildConts().size(), 5u);
    // The panel is a child of the host and not of the strip, so it must not be counted among the
    // strip's controls.
    EXPECT_EQ(std::count(strip->ChildConts().begin(), strip->ChildConts().end(), host.panel), 0);
    const QColor color = ToolStyle()->PropColor(QStringLiteral("textColor")).ToQColor();
    const int size = ToolStyle()->PropInteger(QStringLiteral("textSize"));
    // Guards the comparison below: a style without a text size would otherwise go unnoticed, and a
    // pixel size has to be above zero.
    ASSERT_GT(size, 0);
    for (QLabel* label : host.labels) {
        EXPECT_EQ(label->palette().color(QPalette::WindowText), color) << label->text().toStdString();
        EXPECT_EQ(label->font().pixelSize(), size) << label->text().toStdString();
    }
    // The strip paints its full width, not just the 573 - 257 - 165 = 151 points between the
    // margins.
    EXPECT_EQ(strip->LastPaintedWidth(), 573);

    // The screenshot: three items between the window's controls.
    QApplication::processEvents();
    const QImage shot = host.grab().toImage();
    // The panel still has height 0, so the host is exactly as large as the strip.
    ASSERT_EQ(shot.size(), QSize(573, 58));
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/folder_toolbar_strip.png")));
    ASSERT_TRUE(strip->BackImg());
    // Left counts from the left margin and not from the strip's edge: the first item has 0, while
    // the click test below finds it just past 257.
    EXPECT_EQ(m_store->Items()[0]->Left, 0);

    // Once: showing the strip again does not restyle labels the window changed since.
    FolderViewerToolBar::ApplyToolTextStyle(host.labels[1], Qt::red, QStringLiteral("System"), 17);
    host.hide();
    Open(host);
    EXPECT_EQ(host.labels[1]->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(host.labels[1]->font().pixelSize(), 17);
}

TEST_F(FolderViewerToolBarTest, AChosenItemOpensInTheViewerOrAsADocument) {
    const FolderItem folder = Target(QStringLiteral("Folder"));
    const FolderItem pickup = TargetFile(QStringLiteral("集め.pickup"), "!Format=[Dic]\n");
    const FolderItem file = TargetFile(QStringLiteral("note.txt"), "x");
    const FolderItem gone = TargetFile(QStringLiteral("gone.txt"), "x");
    const TavraFilePtr goneTarget = TavraFile::New(gone);
    // The target was made while the file existed, so this case has a valid object whose item is
    // gone, unlike the null target in the last case.
    ASSERT_TRUE(QFile::remove(gone.NativePath()));
    struct Case {
        const char* what;
        TavraFilePtr target;
        bool viewerSet;
        QString viewerOpened;  // the folder the viewer was asked to show, or empty
        QString document;      // the item handed to the application, or empty
    };
    // Only a folder with a viewer set goes to the viewer. A pickup file goes to the application
    // even then, and a deleted or null target goes nowhere.
    const std::vector<Case> cases = {
        {"folder, viewer set", TavraFile::New(folder), true, QStringLiteral("Folder"), QString()},
        {"folder before the viewer", TavraFile::New(folder), false, QString(), QStringLiteral("Folder")},
        {"pickup file", TavraFile::New(pickup), true, QString(), QStringLiteral("集め.pickup")},
        {"plain file", TavraFile::New(file), true, QString(), QStringLiteral("note.txt")},
        {"deleted target", goneTarget, true, QString(), QString()},
        {"no target", nullptr, true, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made even when the host does not get it, so the check on opened also shows that an unset
        // viewer was left alone.
        auto viewer = std::make_shared<FakeViewer>();
        FolderWindowHost host(c.viewerSet ? viewer : nullptr);
        // The application lives as long as the test, so documents from the case before must go.
        m_app.documents.clear();
        host.toolbar->Event_ItemSelected(c.target);
        EXPECT_EQ(viewer->opened ? viewer->opened->GetFolderItem().Name() : QString(), c.viewerOpened);
        if (viewer->opened) {
            EXPECT_EQ(viewer->opened->GetFolderItem().NativePath(), folder.NativePath());
        }
        // Stops the case on a wrong count, since the next check reads the first document.
        ASSERT_EQ(m_app.documents.size(), c.document.isEmpty() ? 0u : 1u);
        if (!c.document.isEmpty()) {
            EXPECT_EQ(m_app.documents[0].Name(), c.document);
        }
    }
}

TEST_F(FolderViewerToolBarTest, AClickOnAFolderItemReachesTheViewerAndTheViewerIsHeldWeakly) {
    m_store->CreateItem(Target(QStringLiteral("Folder")));
    auto viewer = std::make_shared<FakeViewer>();
    FolderWindowHost host(viewer);
    Open(host);
    // The first item starts at the left margin, 257, so 10 further lies inside it.
    const int x = 257 + 10;
    ASSERT_TRUE(host.toolbar->MouseDown(x, 20));
    host.toolbar->MouseUp(x, 20);
    EXPECT_EQ(viewer->calls, (QStringList{"Open:Folder"}));
    EXPECT_TRUE(m_app.documents.empty());
    // The window does not keep its viewer alive; a chosen folder then goes to the application.
    viewer.reset();
    EXPECT_FALSE(host.toolbar->ViewerSelfInterface());
    ASSERT_TRUE(host.toolbar->MouseDown(x, 20));
    host.toolbar->MouseUp(x, 20);
    ASSERT_EQ(m_app.documents.size(), 1u);
    EXPECT_EQ(m_app.documents[0].Name(), QStringLiteral("Folder"));
}

}  // namespace
