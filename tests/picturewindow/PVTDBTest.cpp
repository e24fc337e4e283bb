// The open-picture registry against fake windows and strips: one item per file (paths compare
// with letter case), where a file opens, tab order, and the quit question.
#include <QWidget>

#include <QTest>
#include <QThread>

#include <atomic>
#include <map>

#include <gtest/gtest.h>

#include "FakePVTStrip.h"
#include "PVTTestFiles.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPref.h"
#include "platform/WindowOrder.h"
#include "support/Sandbox.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"
#include "support/ScopedReset.h"

namespace {

class PVTDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVTDB::InitPVTDB();
    }
    void TearDown() override {
        PVTDB::ReleasePVTDB();
    }

    PVTItemPtr Open(const QString& name) {
        PVTDB::PVTDB_OpenFWithDefaultPVTWin(box.Item(name));
        return PVTDB::FindOpenItem(box.Item(name));
    }

    Sandbox box;
    FakePVTWindows windows;
    ScopedReset<&PVTPref::ResetPVTPref> freshPrefs;
};

TEST_F(PVTDBTest, OneItemPerFileWithLetterCaseCounting) {
    const PicturePtr red = MakePicture(4, 4, Qt::red);
    const PVTItemPtr lower = PVTDB::NewPVTItem(box.Item(QStringLiteral("img.jpg")), red);
    ASSERT_TRUE(lower);
    // The same path answers the open item; the picture given is not used.
    EXPECT_EQ(PVTDB::NewPVTItem(box.Item(QStringLiteral("img.jpg")), MakePicture(9, 9, Qt::blue)), lower);
    EXPECT_EQ(lower->PictureStack()->Width(), 4);
    // "IMG.jpg" is another file beside it.
    const PVTItemPtr upper = PVTDB::NewPVTItem(box.Item(QStringLiteral("IMG.jpg")), red);
    ASSERT_TRUE(upper);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(PVTDB::FindOpenItem(box.Item(QStringLiteral("IMG.jpg"))), upper);
    // Pictures without a file never match.
    const PVTItemPtr loose1 = PVTDB::NewPVTItem(FolderItem(), red);
    const PVTItemPtr loose2 = PVTDB::NewPVTItem(FolderItem(), red);
    ASSERT_TRUE(loose1 && loose2);
    EXPECT_NE(loose1, loose2);
    EXPECT_EQ(PVTDB::Count(), 4);
    // Nothing to make, and a file that gives no picture: nothing registered.
    EXPECT_FALSE(PVTDB::NewPVTItem(FolderItem(), nullptr));
    box.MakeFile(QStringLiteral("broken.jpg"), QByteArray("not a picture"));
    EXPECT_FALSE(PVTDB::NewPVTItem(box.Item(QStringLiteral("broken.jpg")), nullptr));
    EXPECT_EQ(PVTDB::Count(), 4);
    EXPECT_EQ(PVTDB::GetItemAtIndex(0), lower);
    EXPECT_FALSE(PVTDB::GetItemAtIndex(4));
    EXPECT_FALSE(PVTDB::GetItemAtIndex(-1));
    // Removal takes the item out once; removing it again changes nothing.
    PVTDB::PVTDB_RemoveItem(upper);
    PVTDB::PVTDB_RemoveItem(upper);
    EXPECT_EQ(PVTDB::Count(), 3);
    EXPECT_FALSE(PVTDB::FindOpenItem(box.Item(QStringLiteral("IMG.jpg"))));
}

// A tab closed while its save runs leaves the registry, and the save holds the item: its queue is
// the work a quit waits for, until the save has ended; queues without the user's work are not.
TEST_F(PVTDBTest, PendingWorkNamesTheQueuesOfSavesStillRunningAfterTheirTabWent) {
    const PVTItemPtr saving = PVTDB::NewPVTItem(box.Item(QStringLiteral("a.jpg")), MakePicture(4, 4, Qt::red));
    const PVTItemPtr idle = PVTDB::NewPVTItem(box.Item(QStringLiteral("b.jpg")), MakePicture(4, 4, Qt::red));
    const PVTItemPtr drawing = PVTDB::NewPVTItem(box.Item(QStringLiteral("c.jpg")), MakePicture(4, 4, Qt::red));
    ASSERT_TRUE(saving && idle && drawing);
    EXPECT_TRUE(PVTDB::PendingWorkManagers().empty());
    (void)idle->Manager();  // a queue made, nothing on it

    auto open = std::make_shared<std::atomic<bool>>(false);
    const auto gated = [open](bool visible) {
        auto task = std::make_shared<FunctionTask>([open](FunctionTask&, const Variant&) {
            while (!open->load()) QThread::msleep(2);
            return Variant();
        });
        task->SetVisible(visible);
        return task;
    };
    saving->Manager()->AddTask(gated(true));
    drawing->Manager()->AddTask(gated(false));  // drawing work is not the user's
    const std::shared_ptr<TaskMng> queue = saving->ExistingManager();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue->GetCrTask().empty(); }, 10000));

    // The tab goes while the save runs (the save's steps hold the item, as `saving` does here).
    PVTDB::PVTDB_RemoveItem(saving);
    EXPECT_EQ(PVTDB::PendingWorkManagers(), (std::vector<std::shared_ptr<TaskMng>>{queue}));

    open->store(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue->HasVisibleWork(); }, 10000));
    EXPECT_TRUE(PVTDB::PendingWorkManagers().empty());
}

TEST_F(PVTDBTest, FilesOpenIntoTheLastWindowAndAnOpenFileIsShownWhereItIs) {
    for (const char* name : {"a.png", "b.png", "c.png", "Img.png", "img.png"})
        MakePictureFile(box, QString::fromLatin1(name));
    const PVTItemPtr a = Open(QStringLiteral("a.png"));
    ASSERT_TRUE(a);
    ASSERT_EQ(windows.Count(), 1);
    FakePVTWindow* first = windows.At(0);
    EXPECT_EQ(a->Panel(), first->Strip());
    const PVTItemPtr b = Open(QStringLiteral("b.png"));
    EXPECT_EQ(windows.Count(), 1);
    EXPECT_EQ(first->FakeStrip().SelectionIndex(), 1);

    // A second window; a file open in the first is shown there, the last window is untouched.
    FakePVTWindow* second = windows.Make();
    const PVTItemPtr c = Open(QStringLiteral("c.png"));
    EXPECT_EQ(c->Panel(), second->Strip());
    const int secondShows = second->ShowCount;
    const int firstShows = first->ShowCount;
    EXPECT_EQ(Open(QStringLiteral("a.png")), a);
    EXPECT_EQ(first->ShowCount, firstShows + 1);
    EXPECT_EQ(first->FakeStrip().SelectionIndex(), 0);
    EXPECT_EQ(second->ShowCount, secondShows);
    EXPECT_EQ(PVTDB::PVTDB_CountItemOnPanel(second->Strip()), 1);

    // Letter case counts: "Img.png" and "img.png" are two tabs.
    const PVTItemPtr upper = Open(QStringLiteral("Img.png"));
    const PVTItemPtr lower = Open(QStringLiteral("img.png"));
    ASSERT_TRUE(upper && lower);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(PVTDB::PVTDB_CountItemOnPanel(second->Strip()), 3);
    EXPECT_EQ(PVTDB::PVTDB_GetItemOnPanelAtIndex(second->Strip(), 2), lower);
    EXPECT_FALSE(PVTDB::PVTDB_GetItemOnPanelAtIndex(second->Strip(), 3));
    EXPECT_EQ(PVTDB::Count(), 5);

    // A file that gives no picture opens nothing.
    box.MakeFile(QStringLiteral("broken.png"), QByteArray("x"));
    PVTDB::PVTDB_OpenFWithDefaultPVTWin(box.Item(QStringLiteral("broken.png")));
    EXPECT_EQ(PVTDB::Count(), 5);
    EXPECT_EQ(windows.Count(), 2);
}

TEST_F(PVTDBTest, ANewWindowWhenTabsAreOffOrTheLastWindowIsFull) {
    for (int i = 0; i < 23; ++i) MakePictureFile(box, QStringLiteral("p%1.png").arg(i));
    // The last window holds 20: the next file gets a new window although the first has room.
    FakePVTWindow* roomy = windows.Make();
    FakePVTWindow* full = windows.Make();
    for (int i = 0; i < 20; ++i) Open(QStringLiteral("p%1.png").arg(i));
    EXPECT_EQ(PVTDB::PVTDB_CountItemOnPanel(full->Strip()), 20);
    EXPECT_EQ(PVTDB::PVTDB_CountItemOnPanel(roomy->Strip()), 0);
    const PVTItemPtr next = Open(QStringLiteral("p20.png"));
    ASSERT_EQ(windows.Count(), 3);
    EXPECT_EQ(next->Panel(), windows.At(2)->Strip());
    EXPECT_EQ(PVTDB::PVTDB_GetPanelAtIndex(PVTDB::PVTDB_CountPanel() - 1), windows.At(2)->Strip());

    // Tabs off: every picture gets its own window.
    PVTPref::SetShouldUseTab(false);
    const PVTItemPtr own1 = Open(QStringLiteral("p21.png"));
    const PVTItemPtr own2 = Open(QStringLiteral("p22.png"));
    ASSERT_EQ(windows.Count(), 5);
    EXPECT_EQ(own1->Panel(), windows.At(3)->Strip());
    EXPECT_EQ(own2->Panel(), windows.At(4)->Strip());
}

TEST_F(PVTDBTest, StripListLookupsOutsideTheListAnswerNothing) {
    EXPECT_EQ(PVTDB::PVTDB_CountPanel(), 0);
    EXPECT_FALSE(PVTDB::PVTDB_GetPanelAtIndex(PVTDB::PVTDB_CountPanel() - 1));
    PVTDB::PVTDB_RegistPanelSelf(nullptr);
    PVTDB::PVTDB_UnRegistPanelSelf(nullptr);
    EXPECT_EQ(PVTDB::PVTDB_CountPanel(), 0);
    EXPECT_EQ(PVTDB::PVTDB_CountItemOnPanel(nullptr), 0);
    FakePVTWindow* w = windows.Make();
    EXPECT_EQ(PVTDB::PVTDB_GetPanelAtIndex(0), w->Strip());
    EXPECT_FALSE(PVTDB::PVTDB_GetPanelAtIndex(1));
    w->FakeStrip().CloseStrip();
    PVTDB::PVTDB_UnRegistPanelSelf(w->Strip());  // already gone: nothing
    EXPECT_EQ(PVTDB::PVTDB_CountPanel(), 0);
    w->Closed = true;
}

// Moving a tab among the tabs of its strip while items of another strip stand between them.
struct SetIndexCase {
    int index;
    std::vector<int> expectedRegistry;  // item numbers; 0..2 in strip A, 10..11 in strip B
};

class PVTDBSetIndexTest : public PVTDBTest, public ::testing::WithParamInterface<SetIndexCase> {};

TEST_P(PVTDBSetIndexTest, MovesTheItemAmongItsStripsTabs) {
    FakePVTWindow* wa = windows.Make();
    FakePVTWindow* wb = windows.Make();
    // Registry order: B10 A0 A1 B11 A2.
    std::map<int, PVTItemPtr> items;
    const auto add = [&](int n, FakePVTWindow* w) {
        items[n] = PVTDB::NewPVTItem(FolderItem(), MakePicture(2, 2, Qt::green));
        w->Strip()->AddItem(items[n]);
    };
    add(10, wb);
    add(0, wa);
    add(1, wa);
    add(11, wb);
    add(2, wa);
    PVTDB::PVTDB_SetItemIndex(items[2], GetParam().index);
    std::vector<int> order;
    for (int32_t i = 0; i < PVTDB::Count(); ++i)
        for (const auto& [n, item] : items)
            if (PVTDB::GetItemAtIndex(i) == item) order.push_back(n);
    EXPECT_EQ(order, GetParam().expectedRegistry);
    // Strip B's tabs keep their order.
    EXPECT_EQ(PVTDB::PVTDB_GetItemOnPanelAtIndex(wb->Strip(), 0), items[10]);
    EXPECT_EQ(PVTDB::PVTDB_GetItemOnPanelAtIndex(wb->Strip(), 1), items[11]);
}

INSTANTIATE_TEST_SUITE_P(Indexes, PVTDBSetIndexTest,
                         ::testing::Values(SetIndexCase{0, {10, 2, 0, 1, 11}},   // before A0, behind B10
                                           SetIndexCase{1, {10, 0, 2, 1, 11}},   //
                                           SetIndexCase{2, {10, 0, 1, 11, 2}},   // beyond the others: last
                                           SetIndexCase{7, {10, 0, 1, 11, 2}}));

TEST_F(PVTDBTest, SetItemIndexIgnoresNothingAndUnregisteredItems) {
    FakePVTWindow* w = windows.Make();
    const PVTItemPtr a = PVTDB::NewPVTItem(FolderItem(), MakePicture(2, 2, Qt::green));
    w->Strip()->AddItem(a);
    const auto stray = std::make_shared<PVTItem>(FolderItem(), MakePicture(2, 2, Qt::green));
    PVTDB::PVTDB_SetItemIndex(nullptr, 0);
    PVTDB::PVTDB_SetItemIndex(stray, 0);
    EXPECT_EQ(PVTDB::Count(), 1);
    EXPECT_EQ(PVTDB::GetItemAtIndex(0), a);
}

TEST_F(PVTDBTest, QuitClosesWindowsUntilOneStaysOpen) {
    EXPECT_FALSE(PVTDB::CancelClosePVTDB());  // no picture window

    for (const char* name : {"1.png", "2.png", "3.png"}) MakePictureFile(box, QString::fromLatin1(name));
    PVTPref::SetShouldUseTab(false);
    for (const char* name : {"1.png", "2.png", "3.png"}) Open(QString::fromLatin1(name));
    ASSERT_EQ(windows.Count(), 3);
    windows.At(1)->RefuseClose = true;
    EXPECT_TRUE(PVTDB::CancelClosePVTDB());
    EXPECT_TRUE(windows.At(0)->Closed);
    EXPECT_EQ(windows.At(1)->CloseAsked, 1);
    EXPECT_EQ(windows.At(2)->CloseAsked, 0);
    // The closed window's picture left the registry with its strip.
    EXPECT_EQ(PVTDB::PVTDB_CountPanel(), 2);
    EXPECT_EQ(PVTDB::Count(), 2);
    EXPECT_FALSE(PVTDB::FindOpenItem(box.Item(QStringLiteral("1.png"))));

    windows.At(1)->RefuseClose = false;
    EXPECT_FALSE(PVTDB::CancelClosePVTDB());
    EXPECT_EQ(PVTDB::PVTDB_CountPanel(), 0);
    EXPECT_EQ(PVTDB::Count(), 0);
}

// A fake window with a real top-level widget, so that it has a place in the activation order.
class WidgetWindow : public FakePVTWindow {
public:
    QWidget* Widget() override { return &widget; }
    QWidget widget;
};

TEST_F(PVTDBTest, QuitAsksTheFrontMostWindowFirst) {
    WindowOrder::Install();
    ScopedReset<&WindowOrder::ResetForTesting> freshOrder;
    WidgetWindow back;
    WidgetWindow front;
    FakePVTWindow hidden;  // no widget: after the ordered ones
    back.widget.show();
    front.widget.show();
    WindowOrder::BringToFront(&back.widget);
    WindowOrder::BringToFront(&front.widget);
    front.RefuseClose = true;
    EXPECT_TRUE(PVTDB::CancelClosePVTDB());
    EXPECT_EQ(front.CloseAsked, 1);
    EXPECT_EQ(back.CloseAsked, 0);
    EXPECT_EQ(hidden.CloseAsked, 0);

    front.RefuseClose = false;
    WindowOrder::BringToFront(&back.widget);
    hidden.RefuseClose = true;
    EXPECT_TRUE(PVTDB::CancelClosePVTDB());
    EXPECT_EQ(back.CloseAsked, 1);
    EXPECT_EQ(front.CloseAsked, 2);
    EXPECT_EQ(hidden.CloseAsked, 1);
    EXPECT_TRUE(back.Closed && front.Closed);
    hidden.RefuseClose = false;
}

}  // namespace
