// The folder window's styled tab bar: the fallbacks of an empty style document, a theme that
// switches the active tab's lines off, and the standard theme's look (screenshots).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "TabBarFixture.h"
#include "controls/FolderViewerAddTabItem.h"
#include "controls/FolderViewerTabBar.h"
#include "controls/FolderViewerTabItem.h"
#include "controls/KiriTabDragging.h"
#include "framework/InputState.h"
#include "style/TavraStyleMng.h"
#include "style/TavraThemeMng.h"
#include "style/ThemeSandbox.h"

namespace {

// Every colour here must come from the bar's own fallbacks, since the theme has no entries. Single
// pixels are read for the bar, the fill and lines of two tabs, and the band below them.
TEST(FolderViewerTabBar, AnEmptyStyleDocumentGivesEEEEEEAnd808080) {
    ThemeSandbox themes;
    themes.MakeTheme(QStringLiteral("shipped"), QStringLiteral("empty"), {});
    ASSERT_TRUE(themes.Load(QStringLiteral("shipped"), QStringLiteral("empty")));
    TabBarWindow<FolderViewerTabBar> w(573, 23);
    w.Fill(3);
    ASSERT_NE(qobject_cast<FolderViewerTabItem*>(w.bar().CrTab()), nullptr);
    ASSERT_NE(qobject_cast<FolderViewerAddTabItem*>(w.bar().SysTabs()[0]), nullptr);
    const QImage img = w.Shown();
    EXPECT_EQ(Rgb(img, 0, 10), 0xEEEEEEu) << "bar";
    // Tabs are 120 pixels wide with one free column between them: the first covers x 1 to 120, the
    // second starts at 1 + 121 = 122 and has its right line at 122 + 119 = 241.
    for (int left : {1, 122}) {
        EXPECT_EQ(Rgb(img, left + 110, 18), 0xEEEEEEu) << left;
        EXPECT_EQ(Rgb(img, left + 60, 0), 0x808080u) << "top " << left;
        EXPECT_EQ(Rgb(img, left, 10), 0x808080u) << "left " << left;
        EXPECT_EQ(Rgb(img, left + 119, 10), 0x808080u) << "right " << left;
    }
    EXPECT_EQ(Rgb(img, 180, 20), 0x808080u) << "band's top line";
    // x = 60 lies under the first tab, the selected one after Fill. The line at y = 20 is broken
    // there but drawn at x = 180, under the second tab.
    EXPECT_EQ(Rgb(img, 60, 20), 0xEEEEEEu) << "open under the selected tab";
    EXPECT_EQ(Rgb(img, 180, 22), 0xEEEEEEu) << "band";
    EXPECT_EQ(w.bar().SysTabs()[0]->Icon()->Width(), 16) << "the plus stays without addImg";
}

TEST(FolderViewerTabBar, AnActiveLineWidthOfZeroDropsOnlyTheSelectedTabsLines) {
    ThemeSandbox themes;
    // Only the active tab gets entries. White differs from the EEEEEE fallback, so white at the
    // tab's edge shows the active fill in place of a line.
    themes.MakeTheme(QStringLiteral("shipped"), QStringLiteral("flat"),
                     {QStringLiteral("app.folderView.tab.active.*lineWidth=[0]"),
                      QStringLiteral("app.folderView.tab.active.*fillColor=[&cFFFFFF]")});
    ASSERT_TRUE(themes.Load(QStringLiteral("shipped"), QStringLiteral("flat")));
    TabBarWindow<FolderViewerTabBar> w(573, 23);
    w.Fill(2);
    w.bar().ChangeTab(1);
    w.bar().Paint();
    w.bar().SettleTabs();
    const QImage img = w.Shown();
    EXPECT_EQ(Rgb(img, 122 + 60, 0), 0xFFFFFFu) << "selected: no top line";
    EXPECT_EQ(Rgb(img, 122, 10), 0xFFFFFFu) << "selected: no left line";
    EXPECT_EQ(Rgb(img, 60, 0), 0x808080u) << "the other tab keeps its lines";
}

TEST(FolderViewerTabBar, StandardThemeScreens) {
    StandardTheme theme;
    ASSERT_EQ(TavraStyleMng::GetStyleName(), QStringLiteral("default"));
    TabBarWindow<FolderViewerTabBar> w(573, 23, true);
    w.Fill(3);
    // The last title is far longer than the others, so the screenshot shows what a 120 pixel tab
    // does with it.
    const QStringList titles = {QStringLiteral("ピクチャ"), QStringLiteral("デスクトップ"),
                                QStringLiteral("とても長いフォルダの名前が続いています")};
    for (int i = 0; i < 3; ++i) w.bar().GetTabArr()[size_t(i)]->Title = titles[i];
    w.bar().ChangeTab(1);
    w.bar().Paint();
    w.bar().SettleTabs();
    KiriTabItem* add = w.bar().SysTabs()[0];
    EXPECT_TRUE(add->Title.isEmpty());
    ASSERT_TRUE(add->Icon());
    EXPECT_TRUE(add->Icon()->HasMask()) << "addImg drawn white-transparent";
    const QImage img = w.Shown();
    EXPECT_NE(Rgb(img, 122 + 60, 10), Rgb(img, 60, 10)) << "active and inactive packages differ";
    SaveControlScreen(img, QStringLiteral("tabbar_styled.png"));

    // The drag window of the middle tab, in both view modes.
    ScopedFakeInputState input;
    const QPoint origin = w.bar().mapToGlobal(QPoint(0, 0));
    input.SetMouseButtons(Qt::LeftButton);
    // 170 - 122 = 48 pixels into the middle tab; button and position are set before StartDrag, so
    // the drag begins with the button held over its tab.
    input.SetPointerPosition(origin + QPoint(170, 10));
    KiriTabItem* middle = w.bar().GetTabArr()[1];
    auto* drag = new KiriTabDragging;
    QPointer<KiriTabDragging> guard(drag);
    drag->StartDrag(middle);
    SaveControlScreen(drag->Backdrop()->Image(), QStringLiteral("tabdrag_mode1.png"));
    input.SetPointerPosition(QPoint(1500, 900));
    // Called directly, so the test need not wait for the timer. The pointer is now far from the
    // bar, which switches the drag window to mode 2: 20 pixels above a 256 pixel thumbnail.
    drag->TimerCheckCursor_Action();
    EXPECT_EQ(drag->ViewMode(), 2);
    EXPECT_EQ(drag->Backdrop()->Width(), 256);
    EXPECT_EQ(drag->Backdrop()->Height(), 20 + 256);
    EXPECT_EQ(Rgb(drag->Backdrop()->Image(), 0, 20), 0xAAAAAAu) << "frame of the thumbnail";
    SaveControlScreen(drag->Backdrop()->Image(), QStringLiteral("tabdrag_mode2.png"));
    input.SetMouseButtons(Qt::NoButton);
    drag->TimerCheckCursor_Action();
    // Once the button is up the drag window goes away by deferred deletion. No event loop runs
    // here, so those events must be sent explicitly before the guard can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

}  // namespace
