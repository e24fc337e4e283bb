// The spring-loaded list: rows under points, the highlight that follows a drag, springs timed on
// the fake clock, the drop's row, and a screen grab in the middle of a drag.
#include "controls/SpringListBox.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include "framework/Clock.h"

namespace {

// A list refusing drags when asked to, counting what its hooks saw.
class SpringListUnderTest : public SpringListBox {
public:
    bool refuse = false;
    int enters = 0;

protected:
    bool Event_DragEnter(const QMimeData*, int32_t) override {
        ++enters;
        return refuse;
    }
};

// Rows: 0 "書類" (children "2023", "2024", collapsed), 1 "写真", 2 "音楽" (child "ライブ").
class SpringListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(240, 200);
        auto* docs = new QStandardItem(QStringLiteral("書類"));
        docs->appendRow(new QStandardItem(QStringLiteral("2023")));
        docs->appendRow(new QStandardItem(QStringLiteral("2024")));
        rows.appendRow(docs);
        rows.appendRow(new QStandardItem(QStringLiteral("写真")));
        auto* music = new QStandardItem(QStringLiteral("音楽"));
        music->appendRow(new QStandardItem(QStringLiteral("ライブ")));
        rows.appendRow(music);
        list.setModel(&rows);
        list.show();
        data.setText(QStringLiteral("/home/user/a.jpg"));
    }

    QPoint RowCentre(int32_t row) const { return list.visualRect(list.IndexAtRow(row)).center(); }
    QModelIndex Top(int row) const { return rows.index(row, 0); }
    // The viewport receives a real drag's events.
    bool Enter(const QPoint& at) {
        QDragEnterEvent e(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &e);
        return e.isAccepted();
    }
    void Move(const QPoint& at) {
        QDragMoveEvent e(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &e);
    }
    void Leave() {
        QDragLeaveEvent e;
        QCoreApplication::sendEvent(list.viewport(), &e);
    }
    void Drop(const QPoint& at) {
        QDropEvent e(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &e);
    }
    // Lets the rest run for ms on the clock, then checks it once.
    void Rest(double ms) {
        clock.AdvanceMs(ms);
        list.CheckSpring();
    }

    ScopedFakeClock clock;
    QStandardItemModel rows;
    SpringListUnderTest list;
    QMimeData data;
};

TEST_F(SpringListBoxTest, RowsUnderPointsFollowTheTreesVisibleLines) {
    EXPECT_EQ(list.ListCount(), 3);
    // A point above the top, and one below the last row, is no row.
    EXPECT_EQ(list.RowAtY(-1), -1);
    EXPECT_EQ(list.RowAtY(RowCentre(2).y() + 60), -1);
    for (int32_t row = 0; row < 3; ++row) EXPECT_EQ(list.RowAtY(RowCentre(row).y()), row);
    EXPECT_EQ(list.RowOfIndex(rows.index(0, 0, Top(0))), -1);

    // Expanding a row shifts the rows below it; the new rows are found before they are painted.
    list.expand(Top(0));
    struct Case {
        int32_t row;
        const char* text;
    };
    const Case cases[] = {{0, "書類"}, {1, "2023"}, {2, "2024"}, {3, "写真"}, {4, "音楽"}};
    EXPECT_EQ(list.ListCount(), 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(list.IndexAtRow(c.row).isValid());
        EXPECT_EQ(list.IndexAtRow(c.row).data().toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(list.RowOfIndex(list.IndexAtRow(c.row)), c.row);
        EXPECT_EQ(list.RowAtY(RowCentre(c.row).y()), c.row);
    }
    EXPECT_FALSE(list.IndexAtRow(5).isValid());
    EXPECT_FALSE(list.IndexAtRow(-1).isValid());

    // With a heading, points are still taken in the rows' own (viewport) coordinates.
    list.setHeaderHidden(false);
    EXPECT_GT(list.header()->height(), 0);
    EXPECT_EQ(list.RowAtY(RowCentre(3).y()), 3);
}

TEST_F(SpringListBoxTest, RestLongerThanTheDelaySpringsOnce) {
    struct Case {
        double restMs;
        int springs;
    };
    // Exactly the delay is not enough; the time must exceed it.
    const Case cases[] = {{999, 0}, {1000, 0}, {1001, 1}, {5000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restMs);
        list.collapseAll();
        QSignalSpy springs(&list, &SpringListBox::DragSpring);
        QSignalSpy changes(&list, &SpringListBox::Change);
        ASSERT_TRUE(Enter(RowCentre(2)));
        Move(RowCentre(0));
        EXPECT_TRUE(list.IsWaitingForSpring());
        Rest(c.restMs);
        ASSERT_EQ(springs.size(), c.springs);
        // One Change per spring, none for the highlight that followed the pointer.
        EXPECT_EQ(changes.size(), c.springs);
        EXPECT_EQ(list.ListIndex(), 0);
        EXPECT_EQ(list.isExpanded(Top(0)), c.springs == 1);
        if (c.springs) {
            EXPECT_EQ(springs[0][0].value<const QMimeData*>(), &data);
            EXPECT_EQ(springs[0][1].toInt(), 0);
            // The spring happens once per rest.
            EXPECT_FALSE(list.IsWaitingForSpring());
            Rest(3000);
            Move(RowCentre(0));
            Rest(3000);
            EXPECT_EQ(springs.size(), 1);
        }
        Leave();
    }
}

TEST_F(SpringListBoxTest, MovementRestartsAndReleaseCancelsTheRest) {
    QSignalSpy springs(&list, &SpringListBox::DragSpring);
    Enter(RowCentre(1));
    Move(RowCentre(1));
    Rest(700);
    // A movement within the row starts the rest again.
    Move(RowCentre(1) + QPoint(5, 1));
    Rest(700);
    EXPECT_EQ(springs.size(), 0);
    Rest(301);
    ASSERT_EQ(springs.size(), 1);
    EXPECT_EQ(springs[0][1].toInt(), 1);

    // A second spring on the same row needs a movement first; then it comes by the timer.
    Move(RowCentre(1) + QPoint(9, 0));
    clock.AdvanceMs(1500);
    ASSERT_TRUE(springs.wait(2000));
    EXPECT_EQ(springs.size(), 2);

    // Releasing the button (the drop, or the drag leaving) ends the rest without a spring.
    struct Case {
        const char* name;
        bool drop;
    };
    for (const Case c : {Case{"drop", true}, Case{"leave", false}}) {
        SCOPED_TRACE(c.name);
        springs.clear();
        Enter(RowCentre(2));
        Move(RowCentre(2));
        c.drop ? Drop(RowCentre(2)) : Leave();
        EXPECT_FALSE(list.IsWaitingForSpring());
        EXPECT_FALSE(list.IsOnDragOver());
        Rest(5000);
        EXPECT_EQ(springs.size(), 0);
        EXPECT_FALSE(list.isExpanded(Top(2)));
    }
}

// No row under the pointer: the highlight is cleared, and nothing springs.
TEST_F(SpringListBoxTest, NoRowNeverSprings) {
    list.SetListIndex(1);
    QSignalSpy springs(&list, &SpringListBox::DragSpring);
    QSignalSpy changes(&list, &SpringListBox::Change);
    Enter(RowCentre(1));
    Move(QPoint(20, RowCentre(2).y() + 80));
    EXPECT_EQ(list.ListIndex(), -1);
    Rest(5000);
    EXPECT_EQ(springs.size(), 0);
    EXPECT_EQ(changes.size(), 0);
    Leave();
}

TEST_F(SpringListBoxTest, SelectionChangesAndTheDragsEnterExitAndDrop) {
    QSignalSpy changes(&list, &SpringListBox::Change);
    list.SetListIndex(2);
    list.SetListIndex(0);
    list.SetListIndex(-1);
    EXPECT_EQ(changes.size(), 3);
    list.SetListIndex(1);
    changes.clear();

    // Restoring on exit is reported like any selection change.
    list.ShouldRestoreOnDragExit = true;
    QSignalSpy exits(&list, &SpringListBox::DragExit);
    Enter(RowCentre(1));
    Move(RowCentre(0));
    Move(RowCentre(2));
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(changes.size(), 0);
    Leave();
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(changes.size(), 1);
    ASSERT_EQ(exits.size(), 1);
    EXPECT_EQ(exits[0][0].value<const QMimeData*>(), &data);
    EXPECT_EQ(list.enters, 1);

    // The drop reports the row under the point and leaves the selection alone.
    struct Case {
        QPoint at;
        int32_t row;
    };
    const Case cases[] = {{RowCentre(0), 0}, {RowCentre(2), 2}, {QPoint(20, RowCentre(2).y() + 80), -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        list.ShouldRestoreOnDragExit = false;
        list.SetListIndex(1);
        QSignalSpy drops(&list, &SpringListBox::DropObject);
        Enter(c.at);
        Drop(c.at);
        ASSERT_EQ(drops.size(), 1);
        EXPECT_EQ(drops[0][0].value<const QMimeData*>(), &data);
        EXPECT_EQ(drops[0][1].toInt(), c.row);
        EXPECT_EQ(list.ListIndex(), 1);
    }

    // A refused drag is ignored.
    list.refuse = true;
    EXPECT_FALSE(Enter(RowCentre(0)));
}

// A grab for a look by eye: build/screens/spring_list_box_drag.png, a drag resting on "音楽"
// after it sprang open, the pointer now over its child.
TEST_F(SpringListBoxTest, ScreenGrabMidDrag) {
    Enter(RowCentre(0));
    Move(RowCentre(2));
    Rest(1200);
    ASSERT_TRUE(list.isExpanded(Top(2)));
    Move(RowCentre(3));
    EXPECT_EQ(list.ListIndex(), 3);
    const QImage shot = list.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/spring_list_box_drag.png")));
    Leave();
}

}  // namespace
