// The category list: rows under clicks, the selection's rules and its Change event, the drawing of
// selected and plain rows, the text's place beside an icon, the design row height of 0.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "prefswindow/GradeList.h"
#include "tasks/MPicMng.h"
#include "tasks/MPicture.h"

namespace {

// The first column from the left holding a pixel darker than mid grey (black text on white).
int FirstInkedColumn(const QImage& image) {
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) return x;
    return -1;
}

struct GradeListFixture : ::testing::Test {
    GradeListFixture() {
        list.resize(158, 445);
        list.Event_Open();
        for (const char* row : {"一覧表示", "画像表示", "ピックアップ", "高度な設定"}) list.AddRow(QString::fromUtf8(row));
    }
    GradeList list;
};

TEST_F(GradeListFixture, ClicksChooseTheRowUnderThemAndBelowTheRowsNone) {
    struct Case {
        int y;
        int row;
    };
    for (const Case c : {Case{0, 0}, Case{35, 0}, Case{36, 1}, Case{71, 1}, Case{143, 3}, Case{144, -1}, Case{400, -1}}) {
        SCOPED_TRACE(c.y);
        list.SelectAtIndex(2);
        QSignalSpy change(&list, &GradeList::Change);
        list.Event_MouseDown(80, c.y);
        EXPECT_EQ(list.ListIndex, c.row);
        EXPECT_EQ(change.count(), c.row == 2 ? 0 : 1);
    }
}

TEST_F(GradeListFixture, SelectingTheSameIndexDoesNothingAndAnyOutsideIndexStillAnnounces) {
    struct Case {
        int from;
        int to;
        int expected;
        int changes;
        int redraws;
    };
    for (const Case c : {Case{1, 1, 1, 0, 0}, Case{1, 3, 3, 1, 1}, Case{-1, -5, -1, 1, 1}, Case{0, 4, -1, 1, 1},
                         Case{-1, -1, -1, 0, 0}, Case{2, -1, -1, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to);
        list.ListIndex = c.from;
        QSignalSpy change(&list, &GradeList::Change);
        const int before = list.RedrawCount();
        list.SelectAtIndex(c.to);
        EXPECT_EQ(list.ListIndex, c.expected);
        EXPECT_EQ(change.count(), c.changes);
        EXPECT_EQ(list.RedrawCount() - before, c.redraws);
    }
}

TEST(GradeList, ADesignRowHeightBelowOneIsThirtySixOnceOpenAndAddingRowsAnnouncesNothing) {
    GradeList list;
    list.resize(158, 200);
    list.DefaultRowHeight = 0;
    QSignalSpy open(&list, &GradeList::Open);
    QSignalSpy change(&list, &GradeList::Change);
    EXPECT_EQ(list.Count(), 0);
    list.Event_Open();
    EXPECT_EQ(list.DefaultRowHeight, 36);
    EXPECT_EQ(open.count(), 1);
    list.AddRow(QStringLiteral("a"));
    list.AddRow(QStringLiteral("b"), nullptr);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(list.ListIndex, 0);
    // A written index stays as written, even outside the rows.
    list.ListIndex = 7;
    EXPECT_EQ(list.ListIndex, 7);
}

TEST_F(GradeListFixture, TheSelectedRowLiesOnTheBarWithWhiteTextAndOthersOnNothing) {
    // Written directly, the index redraws nothing: the list still shows row 0 chosen.
    list.ListIndex = 1;
    EXPECT_NE(list.Composed().pixel(150, 2), qRgb(255, 255, 255));
    list.ListIndex = 0;
    list.SelectAtIndex(1);
    const PicturePtr selected = list.GetImg(1);
    const PicturePtr plain = list.GetImg(0);
    ASSERT_TRUE(selected && plain);
    EXPECT_EQ(selected->Image().size(), QSize(158, 36));
    // The bar's own colour at a corner far from the text; the plain row keeps its white.
    EXPECT_NE(selected->Image().pixel(150, 2), qRgb(255, 255, 255));
    EXPECT_EQ(plain->Image().pixel(150, 2), qRgb(255, 255, 255));
    // White text: some pixel of the selected row's text area is lighter than the bar under it.
    bool whiteText = false;
    for (int x = 10; x < 100 && !whiteText; ++x)
        for (int y = 8; y < 28 && !whiteText; ++y) whiteText = qGray(selected->Image().pixel(x, y)) > 240;
    EXPECT_TRUE(whiteText);
    // The list drawn off screen holds the rows at their places.
    const QImage& composed = list.Composed();
    EXPECT_EQ(composed.pixel(150, 36 + 2), selected->Image().pixel(150, 2));
    EXPECT_EQ(composed.pixel(150, 2), qRgb(255, 255, 255));
    EXPECT_EQ(composed.pixel(10, 300), qRgb(255, 255, 255));
    EXPECT_EQ(list.GetImg(4), nullptr);
}

TEST(GradeList, TextStartsAtTenOrBesideTheIcon) {
    GradeList list;
    list.resize(158, 100);
    list.Event_Open();
    list.ListIndex = -1;
    PicturePtr icon = MPicMng::NewMPicture(16, 16, 32);
    icon->Image().fill(Qt::white);
    list.AddRow(QStringLiteral("ll"));
    list.AddRow(QStringLiteral("ll"), icon);
    EXPECT_EQ(GradeList::TextLeft(nullptr), 10);
    EXPECT_EQ(GradeList::TextLeft(icon), 28);
    struct Case {
        int row;
        int left;
    };
    for (const Case c : {Case{0, 10}, Case{1, 28}}) {
        SCOPED_TRACE(c.row);
        const PicturePtr row = list.GetImg(c.row);
        ASSERT_TRUE(row);
        const int inked = FirstInkedColumn(row->Image());
        EXPECT_GE(inked, c.left);
        EXPECT_LE(inked, c.left + 3);
    }
    // A black icon sits at x 2, centred: rows 10 to 25 of the 36.
    icon->Image().fill(Qt::black);
    const PicturePtr row = list.GetImg(1);
    EXPECT_EQ(qGray(row->Image().pixel(2, 10)), 0);
    EXPECT_EQ(qGray(row->Image().pixel(17, 25)), 0);
    EXPECT_EQ(row->Image().pixel(2, 9), qRgb(255, 255, 255));
    EXPECT_EQ(row->Image().pixel(1, 10), qRgb(255, 255, 255));
}

}  // namespace
