// The picture tab strip: layout and shade, hit tests, the mouse (click, drag, close box), closing
// tabs with the save question, dropped files and the tab drag protocol between strips.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>

#include <functional>
#include <optional>

#include "PVTPanelTestSupport.h"
#include "support/MessageRecorder.h"
#include "support/QtWaits.h"
#include "tasks/TaskMng.h"

namespace {

class IconWindowRecorder;

class PVTPanelTest : public PVTPanelTestBase {
protected:
    // Drives one drag the way the drag window does: the source strip hands the tab over and
    // takes it out, the target strip sees the drag window's left edge and takes the drop, and
    // the source strip ends its drag.
    void DragTab(PVTPanel& from, int index, PVTPanel* to, int32_t dropLeft);
};

// ---- Layout and drawing ----

TEST_F(PVTPanelTest, LayoutPutsTheSelectedTabInFullAndShadesTheRest) {
    struct Case {
        const char* name;
        int width;
        int tabs;
        int select;  // -1: leave the last added selected
        std::vector<int32_t> lefts;
    };
    const std::vector<Case> cases = {
        {"one tab", 626, 1, -1, {5}},
        {"three fit edge to edge", 626, 3, 0, {5, 155, 305}},
        {"five overlap, tab 1 selected", 626, 5, 1, {5, 122, 272, 389, 506}},
        {"five overlap, last selected", 626, 5, 4, {5, 122, 239, 356, 473}},
        // Narrower than one tab plus margins: each further tab stands left of the one before.
        {"narrow strip", 100, 3, 2, {5, -22, -49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripUnderTest s(c.width);
        AddTabs(*s.panel, c.tabs);
        if (c.select >= 0) s.panel->SelectAtIndex(c.select);
        EXPECT_EQ(s.panel->TargetLefts(), c.lefts);
        Settle(*s.panel);
        EXPECT_EQ(Lefts(*s.panel), c.lefts);
        EXPECT_FALSE(s.panel->TabAnimator()->IsRunning());
    }
}

TEST_F(PVTPanelTest, StripPictureShadesAllButTheSelectedTab) {
    StripUnderTest s;
    AddTabs(*s.panel, 5);
    s.panel->SelectAtIndex(1);
    Settle(*s.panel);
    using Bands = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(s.panel->ShadeBands(), (Bands{{0, 125}, {272, 626}}));
    const PicturePtr strip = s.panel->TabImg();
    ASSERT_TRUE(strip);
    const QImage& image = strip->Image();
    EXPECT_EQ(image.size(), QSize(626, 36));
    EXPECT_EQ(image.pixelColor(300, 35), QColor(128, 128, 128));  // the base line
    // The selected tab (at 122) shows as the tab draws itself from x 125 on; tab 0, left of it,
    // lies under the shade and comes out darker than the tab itself.
    const QImage tab1 = s.panel->TabDrawer().Draw(s.panel->GetItemAtIndex(1), true)->ToQImageWithAlpha();
    const QImage tab0 = s.panel->TabDrawer().Draw(s.panel->GetItemAtIndex(0), false)->ToQImageWithAlpha();
    int clear = 0;
    int shadedRows = 0;
    for (int y = 0; y < 35; ++y) {
        if (qAlpha(tab1.pixel(200 - 122, y)) == 255) {
            EXPECT_EQ(image.pixel(200, y), tab1.pixel(200 - 122, y)) << "y " << y;
            ++clear;
        }
        if (qAlpha(tab0.pixel(60 - 5, y)) == 255) {
            EXPECT_LE(qGray(image.pixel(60, y)), qGray(tab0.pixel(60 - 5, y))) << "y " << y;
            shadedRows += qGray(image.pixel(60, y)) < qGray(tab0.pixel(60 - 5, y));
        }
    }
    EXPECT_GT(clear, 20);
    EXPECT_GT(shadedRows, 0);

    // No tab selected: the whole strip is shaded.
    s.panel->SelectAtIndex(-1);
    Settle(*s.panel);
    EXPECT_EQ(s.panel->ShadeBands(), (Bands{{0, 626}}));

    // An empty strip draws nothing at all.
    StripUnderTest empty;
    empty.panel->Redraw();
    EXPECT_FALSE(empty.panel->TabImg());
    EXPECT_TRUE(empty.panel->ShadeBands().empty());
}

TEST_F(PVTPanelTest, HitTestingUsesStrictEdgesAndTheLaterTabWins) {
    StripUnderTest s;
    AddTabs(*s.panel, 3);
    s.panel->SelectAtIndex(0);
    Settle(*s.panel);  // 5, 155, 305
    const std::vector<std::pair<int32_t, int32_t>> edgeToEdge = {
        {0, -1}, {5, -1}, {6, 0}, {154, 0}, {155, -1}, {156, 1}, {305, -1}, {454, 2}, {455, -1}, {600, -1}};
    for (const auto& [x, index] : edgeToEdge) EXPECT_EQ(s.panel->GetIndexByX(x), index) << "x " << x;

    AddTabs(*s.panel, 2);
    s.panel->SelectAtIndex(1);
    Settle(*s.panel);  // 5, 122, 272, 389, 506
    const std::vector<std::pair<int32_t, int32_t>> overlapping = {
        {100, 0}, {123, 1}, {155, 1}, {273, 2}, {390, 3}, {507, 4}, {655, 4}, {656, -1}};
    for (const auto& [x, index] : overlapping) EXPECT_EQ(s.panel->GetIndexByX(x), index) << "x " << x;
    EXPECT_EQ(s.panel->GetItemLeft(7), 0);
}

// ---- The mouse ----

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class IconWindowRecorder {
public:
    struct Call {
        PVTItemPtr item;
        int32_t x;
        int32_t y;
    };
    explicit IconWindowRecorder(std::function<void()> then = {}) : m_then(std::move(then)) {
        m_previous = PVTItem::SetIconWindowHook([this](const PVTItemPtr& item, int32_t x, int32_t y) {
            calls.push_back({item, x, y});
            if (m_then) m_then();
        });
    }
    ~IconWindowRecorder() { PVTItem::SetIconWindowHook(std::move(m_previous)); }
    std::vector<Call> calls;

private:
    std::function<void()> m_then;
    PVTItem::IconWindowHook m_previous;
};

TEST_F(PVTPanelTest, AClickSelectsOnReleaseAndThreePixelsMakeADrag) {
    struct Case {
        const char* name;
        QPoint move;
        bool drag;
    };
    const std::vector<Case> cases = {
        {"still", {0, 0}, false},      {"two right, two down", {2, 2}, false}, {"two left, two up", {-2, -2}, false},
        {"three right", {3, 0}, true}, {"three up", {0, -3}, true},             {"three left", {-3, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IconWindowRecorder icons;
        StripUnderTest s;
        const auto items = AddTabs(*s.panel, 3);
        s.panel->SelectAtIndex(0);
        Settle(*s.panel);  // 5, 155, 305
        s.changed.clear();
        const QPoint press(255, 24);  // tab 1's body
        SendMouse(s.panel.get(), QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(s.panel->SelectionIndex(), 0);  // nothing on the press
        SendMouse(s.panel.get(), QEvent::MouseMove, press + c.move, Qt::NoButton, Qt::LeftButton);
        SendMouse(s.panel.get(), QEvent::MouseMove, press + c.move, Qt::NoButton, Qt::LeftButton);
        SendMouse(s.panel.get(), QEvent::MouseButtonRelease, press + c.move, Qt::LeftButton, Qt::NoButton);
        if (c.drag) {
            // One drag report: the tab and the grab point of the press go to the drag window.
            ASSERT_EQ(icons.calls.size(), 1u);
            EXPECT_EQ(icons.calls[0].item, items[1]);
            EXPECT_EQ(icons.calls[0].x, 100);
            EXPECT_EQ(icons.calls[0].y, 24);
            EXPECT_EQ(s.panel->DraggableIconIndex(), 1);
            EXPECT_EQ(s.panel->SelectionIndex(), 0);
            EXPECT_TRUE(s.changed.empty());
        } else {
            EXPECT_TRUE(icons.calls.empty());
            EXPECT_EQ(s.panel->SelectionIndex(), 1);
            ASSERT_EQ(s.changed.size(), 1u);
            EXPECT_EQ(s.changed[0], items[1]);
        }
        EXPECT_FALSE(s.panel->MouseWatcher()->IsWatching());
    }
}

TEST_F(PVTPanelTest, TheCloseBoxClosesOnlyWhenReleasedOverItself) {
    struct Case {
        const char* name;
        QPoint release;
        bool closes;
    };
    // Tab 1 stands at 155; its close box spans x 3..18 and y 3..18 within the tab.
    const std::vector<Case> cases = {
        {"same close box", {165, 10}, true},
        {"other corner of the box", {173, 18}, true},
        {"body of the same tab", {255, 10}, false},
        {"close box of the next tab", {315, 10}, false},
        {"outside the tabs", {600, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripUnderTest s;
        const auto items = AddTabs(*s.panel, 3);
        s.panel->SelectAtIndex(0);
        Settle(*s.panel);
        s.changed.clear();
        SendMouse(s.panel.get(), QEvent::MouseButtonPress, {165, 10}, Qt::LeftButton, Qt::LeftButton);
        EXPECT_FALSE(s.panel->MouseWatcher()->IsWatching());
        SendMouse(s.panel.get(), QEvent::MouseButtonRelease, c.release, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(s.panel->Count(), c.closes ? 2 : 3);
        EXPECT_EQ(items[1]->Panel() == nullptr, c.closes);
        EXPECT_EQ(s.panel->SelectionIndex(), 0);  // never selects
        EXPECT_TRUE(s.changed.empty());
    }
}

// ---- Closing tabs ----

TEST_F(PVTPanelTest, ClosingATabMovesTheSelection) {
    struct Case {
        const char* name;
        int tabs;
        int selected;
        int close;
        int selectionAfter;
        std::optional<int> changedTo;  // index into the items, -1 nil; nothing: no Changed
    };
    const std::vector<Case> cases = {
        {"before the selection", 4, 2, 0, 1, std::nullopt},
        {"the selected one", 4, 2, 2, 2, 3},
        {"the selected last one", 4, 3, 3, 2, 2},
        {"after the selection", 4, 1, 3, 1, std::nullopt},
        {"the only one", 1, 0, 0, -1, -1},
        {"out of range", 3, 1, 3, 1, std::nullopt},
        {"negative", 3, 1, -1, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripUnderTest s;
        const auto items = AddTabs(*s.panel, c.tabs);
        s.panel->SelectAtIndex(c.selected);
        s.changed.clear();
        const bool inRange = c.close >= 0 && c.close < c.tabs;
        s.panel->CloseAtIndex(c.close);
        EXPECT_EQ(s.panel->Count(), inRange ? c.tabs - 1 : c.tabs);
        EXPECT_EQ(PVTDB::Count(), inRange ? c.tabs - 1 : c.tabs);
        if (inRange) {
            EXPECT_EQ(items[size_t(c.close)]->Panel(), nullptr);
        }
        EXPECT_EQ(s.panel->SelectionIndex(), c.selectionAfter);
        if (c.changedTo) {
            ASSERT_EQ(s.changed.size(), 1u);
            EXPECT_EQ(s.changed[0], *c.changedTo < 0 ? nullptr : items[size_t(*c.changedTo)]);
        } else {
            EXPECT_TRUE(s.changed.empty());
        }
        // The selected picture is the one the selection index names.
        if (c.selectionAfter >= 0 && inRange) {
            const PVTItemPtr shown = s.changed.empty() ? items[size_t(c.selected)] : s.changed.back();
            EXPECT_EQ(s.panel->GetItemAtIndex(c.selectionAfter), shown);
        }
        EXPECT_EQ(s.window.CloseAsked, 0);  // the strip never closes its window
    }
}

TEST_F(PVTPanelTest, ClosingAnEditedTabAsksAndFollowsTheAnswer) {
    struct Case {
        QString answer;
        bool closes;
        bool saved;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("キャンセル"), false, false},
        {QStringLiteral("保存しない"), true, false},
        {QStringLiteral("保存"), true, true},
        // A box that went away without a choice loses nothing.
        {QString(), false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        const QString name = QStringLiteral("pic%1.png").arg(++n);
        const FolderItem file = MakePictureFile(box, name, 8, 6, QColor(200, 40, 40));
        StripUnderTest s;
        PVTItemPtr item = PVTDB::NewPVTItem(file, nullptr);
        ASSERT_TRUE(item);
        s.panel->AddItem(item);
        item->PictureStack()->Save();
        item->PictureStack()->ChangePicture(MakePicture(8, 6, QColor(0, 0, 255)));
        item->SetIsEditted(true);

        MessageRecorder messages;
        messages.answer = c.answer.isEmpty() ? QStringLiteral("(closed)") : c.answer;
        s.panel->CloseAtIndex(0);
        ASSERT_EQ(messages.Requests().size(), 1u);
        const MessageRequest& asked = messages.Requests()[0];
        // The picture is named as its file is, without the edited mark.
        EXPECT_EQ(asked.message, QStringLiteral("画像「") + name + QStringLiteral("」は編集されています。変更を保存しますか？"));
        EXPECT_EQ(asked.explanation, QStringLiteral("保存しないと画像に加えた変更は失われます。"));
        EXPECT_EQ(asked.action, QStringLiteral("保存"));
        EXPECT_EQ(asked.cancel, QStringLiteral("保存しない"));
        EXPECT_EQ(asked.alternate, QStringLiteral("キャンセル"));
        EXPECT_EQ(asked.icon, 2);
        EXPECT_EQ(s.panel->Count(), c.closes ? 0 : 1);
        EXPECT_EQ(PVTDB::FindOpenItem(file) == nullptr, c.closes);

        if (c.saved) {
            // The save runs on in the item's queue after the tab closed; the queue goes once the
            // item has gone and its threads are idle.
            std::weak_ptr<TaskMng> queue = item->Manager();
            QTRY_VERIFY_WITH_TIMEOUT(!queue.lock()->IsRunning(), 10000);
            QCoreApplication::processEvents();
            s.panel->Event_Close();
            s.changed.clear();
            item.reset();
            QTRY_VERIFY_WITH_TIMEOUT(queue.expired(), 5000);
        }
        const QColor onDisk = QImage(box.Path(name)).pixelColor(0, 0);
        EXPECT_EQ(onDisk, c.saved ? QColor(0, 0, 255) : QColor(200, 40, 40));
    }
}

TEST_F(PVTPanelTest, AnEditedTabWhoseFileCannotBeWrittenStays) {
    const FolderItem file = MakePictureFile(box, QStringLiteral("gone.png"));
    StripUnderTest s;
    const PVTItemPtr item = PVTDB::NewPVTItem(file, nullptr);
    s.panel->AddItem(item);
    item->SetIsEditted(true);
    ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("gone.png"))));
    MessageRecorder messages;
    messages.answer = QStringLiteral("保存");
    s.panel->CloseAtIndex(0);
    EXPECT_EQ(s.panel->Count(), 1);
    EXPECT_EQ(messages.Requests().size(), 2u);  // the question, then the item's own message
}

// ---- Dropped files ----

TEST_F(PVTPanelTest, DroppedFilesOpenAsTabsAndTheLastIsSelected) {
    std::vector<FolderItem> files;
    for (const char* name : {"a.png", "b.png", "c.png"}) files.push_back(MakePictureFile(box, QString::fromLatin1(name)));
    const FolderItem broken = box.MakeFile(QStringLiteral("not.png"), QByteArray("no picture"));
    StripUnderTest other;
    const PVTItemPtr elsewhere = PVTDB::NewPVTItem(MakePictureFile(box, QStringLiteral("open.png")), nullptr);
    other.panel->AddItem(elsewhere);

    StripUnderTest s;
    // Through the widget's drop, as a file manager delivers it.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(files[0].NativePath()), QUrl::fromLocalFile(broken.NativePath()),
                  QUrl::fromLocalFile(files[1].NativePath()), QUrl::fromLocalFile(files[2].NativePath()),
                  QUrl::fromLocalFile(elsewhere->FolderItem().NativePath())});
    QDragEnterEvent enter(QPoint(100, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.panel.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.panel.get(), &drop);

    ASSERT_EQ(s.panel->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.panel->GetItemAtIndex(i)->FolderItem().NativePath(), files[size_t(i)].NativePath());
    EXPECT_EQ(s.panel->SelectionIndex(), 2);
    ASSERT_FALSE(s.changed.empty());
    EXPECT_EQ(s.changed.back(), s.panel->GetItemAtIndex(2));
    // The picture open in another window stays there.
    EXPECT_EQ(elsewhere->Panel(), other.panel.get());
    EXPECT_EQ(other.panel->Count(), 1);
}

// ---- Tab drags ----

TEST_F(PVTPanelTest, DragSlotsFollowTheDragWindowsLeftEdge) {
    struct Case {
        int width;
        int tabs;
        int32_t x;
        int32_t gap;
    };
    // Four tabs at width 626: slot width 117.
    const std::vector<Case> cases = {
        {626, 4, 300, 2}, {626, 4, -20, 0}, {626, 4, 0, 0}, {626, 4, 116, 0}, {626, 4, 117, 1}, {626, 4, 10000, 4},
        // One tab: the slot is at most 152.
        {626, 1, 200, 1}, {626, 1, 120, 0},
        // No room for a slot per tab: the gap still lies between 0 and the count.
        {100, 3, 50, 3}, {100, 3, 1, 1}, {100, 3, -5, 0},
        // No tab (the only one is being dragged): gap 0.
        {626, 0, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.tabs << " tabs, x " << c.x);
        StripUnderTest s(c.width);
        AddTabs(*s.panel, c.tabs);
        s.panel->ItemDraggingMove(c.x, 3);
        EXPECT_EQ(s.panel->WhiteSpaceIndex(), c.gap);
        EXPECT_EQ(int(s.panel->TargetLefts().size()), c.tabs);
    }
    // The example strip: four tabs, tab 1 selected, gap at 2.
    StripUnderTest s;
    AddTabs(*s.panel, 4);
    s.panel->SelectAtIndex(1);
    s.panel->ItemDraggingMove(300, 0);
    EXPECT_EQ(s.panel->TargetLefts(), (std::vector<int32_t>{5, 122, 389, 506}));
    s.panel->ItemDraggingExit();
    EXPECT_EQ(s.panel->WhiteSpaceIndex(), -1);
    EXPECT_EQ(s.panel->TargetLefts(), (std::vector<int32_t>{5, 155, 305, 455}));  // four fit again
}

void PVTPanelTest::DragTab(PVTPanel& from, int index, PVTPanel* to, int32_t dropLeft) {
    Settle(from);
    if (to) Settle(*to);
    IconWindowRecorder icons([&] { from.ItemDraggingStarted(); });
    from.SetIconDragWin(from.GetItemLeft(index) + 60, 20);
    ASSERT_EQ(icons.calls.size(), 1u);
    const PVTItemPtr carried = icons.calls[0].item;
    EXPECT_EQ(carried->Panel(), nullptr);  // travelling: in no strip
    if (to) {
        to->ItemDraggingEnter();
        to->ItemDraggingMove(dropLeft, 0);
        to->ItemDraggingDrop(carried);
    }
    from.ItemDraggingEnd();
}

TEST_F(PVTPanelTest, DraggingTheSelectedTabOutSelectsTheTabThatTookItsPlace) {
    StripUnderTest a;
    StripUnderTest b;
    const auto itemsA = AddTabs(*a.panel, 3);
    const auto itemsB = AddTabs(*b.panel, 2);
    a.changed.clear();
    b.changed.clear();
    DragTab(*a.panel, 2, b.panel.get(), 200);  // the selected last tab, into b's slot 1

    EXPECT_EQ(a.panel->Count(), 2);
    // The last tab went: its left neighbour takes its place and shows.
    EXPECT_EQ(a.panel->SelectionIndex(), 1);
    ASSERT_EQ(a.changed.size(), 2u);  // none selected while it is carried, the new one at the end
    EXPECT_EQ(a.changed[0], nullptr);
    EXPECT_EQ(a.changed[1], itemsA[1]);
    EXPECT_EQ(a.panel->DraggableIconIndex(), -1);
    EXPECT_EQ(a.window.CloseAsked, 0);

    ASSERT_EQ(b.panel->Count(), 3);
    EXPECT_EQ(b.panel->GetItemAtIndex(1), itemsA[2]);
    EXPECT_EQ(itemsA[2]->Panel(), b.panel.get());
    EXPECT_EQ(itemsA[2]->Left, 200);  // slides in from where it was dropped
    EXPECT_EQ(b.panel->SelectionIndex(), 1);
    ASSERT_FALSE(b.changed.empty());
    EXPECT_EQ(b.changed.back(), itemsA[2]);
    EXPECT_EQ(b.panel->WhiteSpaceIndex(), -1);
}

TEST_F(PVTPanelTest, DraggingTheOnlyTabAwayClosesItsWindow) {
    StripUnderTest a;
    StripUnderTest b;
    const auto itemsA = AddTabs(*a.panel, 1);
    const auto itemsB = AddTabs(*b.panel, 2);
    b.panel->SelectAtIndex(0);
    b.changed.clear();
    DragTab(*a.panel, 0, b.panel.get(), 0);  // lands at b's selected index 0
    EXPECT_EQ(a.window.CloseAsked, 1);
    EXPECT_TRUE(a.panel->IsClosed());
    EXPECT_EQ(PVTDB::PVTDB_CountPanel(), 1);
    ASSERT_EQ(b.panel->Count(), 3);
    EXPECT_EQ(b.panel->GetItemAtIndex(0), itemsA[0]);
    EXPECT_EQ(b.panel->SelectionIndex(), 0);
    // Another picture stands at the selected index: the window is told.
    ASSERT_EQ(b.changed.size(), 1u);
    EXPECT_EQ(b.changed[0], itemsA[0]);
}

TEST_F(PVTPanelTest, ATabDroppedOnItsOwnStripMovesThere) {
    StripUnderTest s;
    const auto items = AddTabs(*s.panel, 3);
    s.panel->SelectAtIndex(0);
    s.changed.clear();
    // Two tabs remain while it travels: slot 152, x 300 gives slot 1.
    DragTab(*s.panel, 0, s.panel.get(), 300);
    EXPECT_EQ(s.panel->Count(), 3);
    EXPECT_EQ(s.panel->GetItemAtIndex(0), items[1]);
    EXPECT_EQ(s.panel->GetItemAtIndex(1), items[0]);
    EXPECT_EQ(s.panel->GetItemAtIndex(2), items[2]);
    EXPECT_EQ(s.panel->SelectionIndex(), 1);
    ASSERT_FALSE(s.changed.empty());
    EXPECT_EQ(s.changed.back(), items[0]);
    EXPECT_EQ(s.window.CloseAsked, 0);

    // A drop beyond the tabs inserts at the end.
    DragTab(*s.panel, 0, s.panel.get(), 5000);
    EXPECT_EQ(s.panel->GetItemAtIndex(2), items[1]);
    EXPECT_EQ(s.panel->SelectionIndex(), 2);
}

TEST_F(PVTPanelTest, ClosingTheStripTakesItsTabsOutOfTheRegistry) {
    StripUnderTest other;
    const auto kept = AddTabs(*other.panel, 1);
    auto s = std::make_unique<StripUnderTest>();
    const auto items = AddTabs(*s->panel, 3);
    EXPECT_EQ(PVTDB::PVTDB_CountPanel(), 2);
    s->panel->Event_Close();
    EXPECT_EQ(PVTDB::Count(), 1);
    EXPECT_EQ(PVTDB::PVTDB_CountPanel(), 1);
    for (const PVTItemPtr& item : items) EXPECT_EQ(item->Panel(), nullptr);
    EXPECT_FALSE(s->panel->TabAnimator()->IsRunning());
    EXPECT_FALSE(s->panel->TabImg());
    // A strip destroyed without being closed closes itself.
    s.reset();
    auto t = std::make_unique<TestPanel>();
    AddTabs(*t, 2);
    t.reset();
    EXPECT_EQ(PVTDB::Count(), 1);
    EXPECT_EQ(PVTDB::PVTDB_CountPanel(), 1);
    EXPECT_EQ(kept[0]->Panel(), other.panel.get());
}

}  // namespace
