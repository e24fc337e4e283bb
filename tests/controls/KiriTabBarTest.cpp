// The tab bar's model: layout widths and places, insertion, removal, reordering, selection and
// tear-off requests with the signals they raise, the registry of bars by group, and its drawing.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "TabBarFixture.h"
#include "controls/KiriTabAddTabItem.h"
#include "controls/KiriTabSepBar.h"
#include "framework/Clock.h"
#include "framework/Graphics.h"

namespace {

TEST(KiriTabBar, ANewBarHoldsOneSelectedTabAndTheAddTabItem) {
    TabBarWindow<> w;
    EXPECT_EQ(w.bar().TabCount(), 1);
    EXPECT_EQ(w.bar().CrIndex(), 0);
    ASSERT_EQ(w.bar().SysTabs().size(), 1u);
    EXPECT_NE(qobject_cast<KiriTabAddTabItem*>(w.bar().SysTabs()[0]), nullptr);
    EXPECT_TRUE(w.bar().CrTab()->IsSelected);
}

// lefts may name fewer places than there are tabs: the rows for five and six tabs give the first
// three, and the loop checks a place just where one is listed.
struct TabArrangeCase {
    int tabs;
    int width;
    std::vector<int> lefts;
    int addTabLeft;
};

class KiriTabBarArrange : public ::testing::TestWithParam<TabArrangeCase> {};

TEST_P(KiriTabBarArrange, TabsShareThe573PixelBar) {
    const auto& c = GetParam();
    TabBarWindow<> w(573, 23);
    w.Fill(c.tabs);
    const auto tabs = w.bar().GetTabArr();
    ASSERT_EQ(int(tabs.size()), c.tabs);
    for (int i = 0; i < c.tabs; ++i) {
        EXPECT_EQ(tabs[size_t(i)]->Width, c.width) << i;
        EXPECT_EQ(tabs[size_t(i)]->Height, 20) << i;
        if (i < int(c.lefts.size())) {
            EXPECT_EQ(tabs[size_t(i)]->Left, c.lefts[size_t(i)]) << i;
        }
        // Left is the target place and PhysicalLeft the place drawn at the moment, which trails
        // behind during a slide, so equality shows that no slide is still running.
        EXPECT_EQ(tabs[size_t(i)]->PhysicalLeft, tabs[size_t(i)]->Left) << "settled " << i;
    }
    EXPECT_EQ(w.bar().SysTabs()[0]->Left, c.addTabLeft);
    EXPECT_EQ(w.bar().SysTabs()[0]->Height, 20);
}

// Tabs stand one pixel apart from x = 1, and the add-tab item takes the place the next tab would
// get. The width stops growing at 120, so four tabs put the item at 1 + 4 * 121 = 485. Six tabs
// shrink to 91, giving 1 + 6 * 92 = 553, where the 20-pixel item ends exactly at the bar's 573.
INSTANTIATE_TEST_SUITE_P(Table, KiriTabBarArrange,
                         ::testing::Values(TabArrangeCase{1, 120, {1}, 122}, TabArrangeCase{2, 120, {1, 122}, 243},
                                           TabArrangeCase{3, 120, {1, 122, 243}, 364},
                                           TabArrangeCase{4, 120, {1, 122, 243, 364}, 485},
                                           TabArrangeCase{5, 109, {1, 111, 221}, 551},
                                           TabArrangeCase{6, 91, {1, 93, 185}, 553}));

TEST(KiriTabBar, TabsSlideFromTheirOldPlace) {
    // The slide runs on the clock. Without the fake one, real time passing before the checks could
    // already have moved PhysicalLeft off 122.
    ScopedFakeClock clock;
    TabBarWindow<> w(573, 23);
    w.Fill(2);
    w.bar().InsertNewTab(false, 0);
    w.bar().Paint();
    // Inserting at 0 pushed the former second tab from index 1 to 2. Its target jumps from 122 to
    // 243 at once, while the drawn place has yet to leave 122.
    KiriTabItem* moved = w.bar().GetTabArr()[2];
    EXPECT_EQ(moved->Left, 243);
    EXPECT_EQ(moved->PhysicalLeft, 122) << "starts where it stood";
    clock.AdvanceMs(1000);
    w.bar().SettleTabs();
    EXPECT_EQ(moved->PhysicalLeft, 243);
}

TEST(KiriTabBar, InsertNewTabCases) {
    TabBarWindow<> w;
    w.Fill(3);
    w.bar().ChangeTab(2);
    QSignalSpy added(&w.bar(), &KiriTabBar::TabAdded);
    QSignalSpy changed(&w.bar(), &KiriTabBar::TabChanged);
    // The selection belongs to the tab and not to the number: a tab put in front moves the index
    // from 2 to 3.
    w.bar().InsertNewTab(false, 0);
    EXPECT_EQ(w.bar().CrIndex(), 3);
    // An index of -1 appends, and true asks for the new tab to be selected, so the index becomes
    // 4, the last of five.
    w.bar().InsertNewTab(true, -1);
    EXPECT_EQ(w.bar().CrIndex(), 4);
    EXPECT_EQ(w.bar().TabCount(), 5);
    w.bar().InsertNewTab(false, 99);  // beyond the end: appended
    EXPECT_EQ(w.bar().CrIndex(), 4);
    EXPECT_EQ(w.bar().TabCount(), 6);
    EXPECT_EQ(added.count(), 3);
    EXPECT_EQ(added.at(2).at(0).value<KiriTabItem*>(), w.bar().GetTabArr()[5]);
    // An insertion does not raise TabChanged, neither when the selected index shifts nor when the
    // new tab takes the selection. A listener that tracks the selection has to watch TabAdded as
    // well.
    EXPECT_EQ(changed.count(), 0);
}

TEST(KiriTabBar, RemoveTabCases) {
    TabBarWindow<> w;
    QSignalSpy removed(&w.bar(), &KiriTabBar::TabRemoved);
    QSignalSpy changed(&w.bar(), &KiriTabBar::TabChanged);
    w.bar().RemoveTab(0);  // the only tab stays
    EXPECT_EQ(w.bar().TabCount(), 1);
    w.Fill(3);
    // With three tabs, 3 is one past the end and -1 is below the range; both are ignored without a
    // signal.
    w.bar().RemoveTab(3);
    w.bar().RemoveTab(-1);
    EXPECT_EQ(removed.count(), 0);

    w.bar().ChangeTab(2);
    changed.clear();
    KiriTabItem* middle = w.bar().GetTabArr()[1];
    w.bar().RemoveTab(2);  // the selected last tab: the new last is selected
    EXPECT_EQ(w.bar().CrIndex(), 1);
    EXPECT_EQ(w.bar().CrTab(), middle);
    // The bar now holds the first tab and middle, with middle selected at 1. The appended tab
    // makes three again, so removing index 0 leaves middle selected at 0.
    w.bar().InsertNewTab(false, -1);
    w.bar().RemoveTab(0);  // before the selected one: the same tab stays selected
    EXPECT_EQ(w.bar().CrTab(), middle);
    EXPECT_EQ(w.bar().CrIndex(), 0);
    EXPECT_EQ(removed.count(), 2);
    // Even the first removal, which passed the selection on to another tab, raised no TabChanged.
    EXPECT_EQ(changed.count(), 0);
}

class TabRefusingBar : public KiriTabBar {
public:
    using KiriTabBar::KiriTabBar;
    int asked = 0;
    int selectedAtAsk = -1;

protected:
    // Returning true vetoes the removal. The index passed in is that of the selected tab, not of
    // the tab to be removed: the test removes tab 0 while 2 is selected and gets 2 here.
    bool Event_TabRemoving(KiriTabItem*, int32_t index) override {
        ++asked;
        selectedAtAsk = index;
        return true;
    }
};

TEST(KiriTabBar, ARefusedRemovalChangesNothing) {
    TabBarWindow<TabRefusingBar> w;
    w.Fill(3);
    w.bar().ChangeTab(2);
    QSignalSpy removed(&w.bar(), &KiriTabBar::TabRemoved);
    w.bar().RemoveTab(0);
    EXPECT_EQ(w.bar().asked, 1);
    EXPECT_EQ(w.bar().selectedAtAsk, 2);
    EXPECT_EQ(w.bar().TabCount(), 3);
    EXPECT_EQ(removed.count(), 0);
}

TEST(KiriTabBar, TabReorderKeepsTheSelectionOnItsTab) {
    struct ReorderCase {
        int from, to, selected, expectedIndex, raised;
    };
    // With tabs A, B, C and B selected, 0 to 2 gives B, C, A and puts B at 0; 2 to 0 gives C, A, B
    // and puts B at 2. A target beyond the end, an equal target and a negative source leave the
    // order alone and raise nothing.
    for (const ReorderCase c : {ReorderCase{0, 2, 1, 0, 1}, ReorderCase{2, 0, 1, 2, 1}, ReorderCase{1, 5, 1, 1, 0},
                                ReorderCase{1, 1, 1, 1, 0}, ReorderCase{1, 0, 1, 0, 1}, ReorderCase{-1, 0, 0, 0, 0}}) {
        TabBarWindow<> w;
        w.Fill(3);
        w.bar().ChangeTab(c.selected);
        const auto before = w.bar().GetTabArr();
        QSignalSpy reordered(&w.bar(), &KiriTabBar::TabReordered);
        w.bar().TabReorder(c.from, c.to);
        EXPECT_EQ(w.bar().CrIndex(), c.expectedIndex) << c.from << "->" << c.to;
        ASSERT_EQ(reordered.count(), c.raised) << c.from << "->" << c.to;
        if (c.raised) {
            EXPECT_EQ(w.bar().GetTabArr()[size_t(c.to)], before[size_t(c.from)]);
            EXPECT_EQ(reordered.at(0).at(1).toInt(), c.from);
            EXPECT_EQ(reordered.at(0).at(2).toInt(), c.to);
        }
    }
}

TEST(KiriTabBar, ChangeTabClampsAndSignalsRealChanges) {
    TabBarWindow<> w;
    w.Fill(3);
    QSignalSpy changed(&w.bar(), &KiriTabBar::TabChanged);
    const auto tabs = w.bar().GetTabArr();
    // Clamped to 2, the last tab. The repeated ChangeTab(2) stays silent and -4 is clamped to 0,
    // which leaves two signals out of three calls.
    w.bar().ChangeTab(99);
    EXPECT_EQ(w.bar().CrIndex(), 2);
    w.bar().ChangeTab(2);
    w.bar().ChangeTab(-4);
    EXPECT_EQ(w.bar().CrIndex(), 0);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<KiriTabItem*>(), tabs[0]);
    EXPECT_EQ(changed.at(0).at(1).value<KiriTabItem*>(), tabs[2]);
}

TEST(KiriTabBar, TearOffRequestsAreValidated) {
    TabBarWindow<> a, b;
    a.Fill(3);
    b.Fill(2);
    QSignalSpy torn(&a.bar(), TearoffSignal());
    a.bar().TabTearoff(0, &a.bar(), 0);  // to itself
    a.bar().TabTearoff(3, &b.bar(), 0);  // no such tab
    a.bar().TabTearoff(0, &b.bar(), 3);  // beyond the destination's count
    a.bar().TabTearoff(0, &b.bar(), -1);
    EXPECT_EQ(torn.count(), 0);
    // The destination has two tabs, so insert positions 0 to 2 are valid; the refused 3 above is
    // the first one too far.
    a.bar().TabTearoff(1, &b.bar(), 2);  // after the last tab
    a.bar().TabTearoff(2, nullptr, 0);   // a new window
    ASSERT_EQ(torn.count(), 2);
    EXPECT_EQ(torn.at(0).at(0).value<KiriTabItem*>(), a.bar().GetTabArr()[1]);
    EXPECT_EQ(torn.at(0).at(2).value<KiriTabBar*>(), &b.bar());
    EXPECT_EQ(torn.at(0).at(3).toInt(), 2);
    EXPECT_EQ(torn.at(1).at(2).value<KiriTabBar*>(), nullptr);
    EXPECT_EQ(a.bar().TabCount(), 3) << "the bar itself moves nothing";
}

TEST(KiriTabBar, GetInstancesByGroupIgnoresLetterCaseAndClosedBars) {
    auto a = std::make_unique<TabBarWindow<>>(300, 23, true);
    auto b = std::make_unique<TabBarWindow<>>(300, 23, true);
    auto c = std::make_unique<TabBarWindow<>>(300, 23, true);
    c->bar().TabGroup = QStringLiteral("Pictures");
    EXPECT_EQ(KiriTabBar::GetInstances(QString()), (std::vector<KiriTabBar*>{&a->bar(), &b->bar()}));
    EXPECT_EQ(KiriTabBar::GetInstances(QStringLiteral("pICTURES")), std::vector<KiriTabBar*>{&c->bar()});
    // Closing the window is enough to drop the bar from the registry, although the bar object is
    // still alive; destroying it, as with b below, drops it too.
    a->Window->close();
    EXPECT_EQ(KiriTabBar::GetInstances(QString()), std::vector<KiriTabBar*>{&b->bar()});
    b.reset();
    EXPECT_TRUE(KiriTabBar::GetInstances(QString()).empty());
}

TEST(KiriTabBar, ArrangeWithoutTabsReturnsAtOnce) {
    QWidget window;
    KiriTabBar bar(&window);
    bar.setGeometry(0, 0, 300, 23);
    bar.Paint();  // not opened: no tab to share the width among
    EXPECT_EQ(bar.TabCount(), 0);
    EXPECT_NE(bar.LastPicture(), nullptr);
}

TEST(KiriTabBar, ANarrowBarSkipsTabsWithoutRoomAndDrawsTheRest) {
    TabBarWindow<> w(30, 23);
    w.Fill(3);  // (30 - 21 - 2) / 3 = 2 pixels each
    EXPECT_EQ(w.bar().GetTabArr()[0]->Width, 2);
    // At 22 pixels the same sum is 22 - 21 - 2 = -1, so no positive width is left and the drawing
    // has to pass over these tabs.
    w.bar().setGeometry(0, 0, 22, 23);
    w.Fill(3);
    EXPECT_LE(w.bar().GetTabArr()[0]->Width, 0);
    const QImage img = w.Shown();
    EXPECT_EQ(Rgb(img, w.bar().SysTabs()[0]->Left, 5), 0xAAAAAAu) << "the add-tab item is still drawn";
}

TEST(KiriTabBar, DrawsBackgroundTabsAndTheOpenSeparator) {
    TabBarWindow<> w(573, 23);
    w.Fill(3);
    w.bar().ChangeTab(1);
    w.bar().Paint();
    w.bar().SettleTabs();
    // The tabs cover x = 1 to 120, 122 to 241 and 243 to 362, so 60 and 110 fall in the first and
    // 180 and 230 in the selected second. Rows 0 to 19 belong to the tabs, rows 20 to 22 to the
    // separator.
    const QImage img = w.Shown();
    EXPECT_EQ(Rgb(img, 0, 10), 0xEEEEEEu) << "bar background left of the first tab";
    EXPECT_EQ(Rgb(img, 110, 18), 0xF0F0F0u) << "unselected tab";
    EXPECT_EQ(Rgb(img, 230, 18), 0xFFFFFFu) << "selected tab";
    EXPECT_EQ(Rgb(img, 60, 20), 0xAAAAAAu) << "separator line under an unselected tab";
    EXPECT_EQ(Rgb(img, 180, 20), 0xFFFFFFu) << "open under the selected tab";
    EXPECT_EQ(Rgb(img, 180, 22), 0xFFFFFFu) << "band";
    const auto made = w.bar().BarPicturesMade();
    for (int i = 0; i < 5; ++i) w.bar()._Paint();
    EXPECT_EQ(w.bar().BarPicturesMade(), made) << "the back picture is reused";
}

TEST(KiriTabSepBar, TopLineOpensUnderTheSelectedTab) {
    KiriTabItem tab(nullptr);
    tab.Left = 122;
    tab.Width = 120;
    KiriTabSepBar sep;
    PicturePtr pic = Picture::New(573, 3);
    sep.Paint(pic->Graphics(), {0, 0, 573, 3}, &tab);
    const QImage img = pic->Image();
    // The tab covers 122 to 241, and the gap is one pixel narrower on both sides, 123 to 240, so
    // the line still meets the tab's side frame.
    for (int x : {0, 60, 122, 241, 400, 572}) EXPECT_EQ(Rgb(img, x, 0), 0xAAAAAAu) << x;
    for (int x : {123, 180, 240}) EXPECT_EQ(Rgb(img, x, 0), 0xFFFFFFu) << x;
    EXPECT_EQ(Rgb(img, 60, 2), 0xFFFFFFu) << "no bottom line by default";
    sep.BottomLineWidth = 1;
    sep.Paint(pic->Graphics(), {0, 0, 573, 3}, nullptr);
    EXPECT_EQ(Rgb(pic->Image(), 180, 0), 0xAAAAAAu) << "no tab: the full width";
    EXPECT_EQ(Rgb(pic->Image(), 60, 2), 0xF0F0F0u);
    // The gap would now run from 123 to 122, which is empty, so the line must stay whole.
    tab.Width = 2;
    sep.Paint(pic->Graphics(), {0, 0, 573, 3}, &tab);
    EXPECT_EQ(Rgb(pic->Image(), 123, 0), 0xAAAAAAu) << "a 2-pixel tab leaves no gap";
}

TEST(KiriTabAddTabItem, IconRectAndPressAppendsASelectedTab) {
    TabBarWindow<> w(573, 23);
    w.Fill(2);
    KiriTabItem* add = w.bar().SysTabs()[0];
    EXPECT_EQ(add->Height, 20);
    EXPECT_EQ(add->AreaIcon(), (Coodinates::sRect{1, 1, 16, 16}));
    add->Height = 17;
    EXPECT_EQ(add->AreaIcon(), (Coodinates::sRect{1, 0, 16, 16}));
    add->Height = 20;
    EXPECT_TRUE(add->Title.isEmpty());
    EXPECT_FALSE(add->HasCloseBox);
    EXPECT_EQ(add->Width, 20);
    ASSERT_TRUE(add->Icon());
    EXPECT_TRUE(add->Icon()->HasMask()) << "white is transparent";

    QSignalSpy added(&w.bar(), &KiriTabBar::TabAdded);
    // The press itself adds the tab, without waiting for the release. It answers false, unlike a
    // press on a close box, which answers true.
    EXPECT_FALSE(add->MouseDown(5, 5));
    EXPECT_EQ(w.bar().TabCount(), 3);
    EXPECT_EQ(w.bar().CrIndex(), 2);
    EXPECT_EQ(added.count(), 1);
}

}  // namespace
