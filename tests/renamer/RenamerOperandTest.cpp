// The working text and its selection: ranges, clipping, snapshots and replacements.
#include <gtest/gtest.h>

#include "renamer/RenamerElements.h"
#include "renamer/RenamerOperand.h"

namespace {
// Checks how an operand keeps its text, a mask with one flag per character and a list of selected
// ranges in step. Select calls change the mask at once, but the ranges follow only when
// UpdateSelection runs. Tests therefore read Mask() for the current state, and Selection(),
// SelectionOffset() and ToString() for the state of the last update. The last test passes an
// operand through a selector and follows the error it keeps.
RenamerText U(const char* utf8) { return RenamerChars::FromQString(QString::fromUtf8(utf8)); }
QString Q(const RenamerText& t) { return RenamerChars::ToQString(t); }

// Lists the indexes set in the mask, which can be checked without calling UpdateSelection first.
std::vector<int> selected(const RenamerOperand& op) {
    std::vector<int> out;
    for (size_t i = 0; i < op.Mask().size(); ++i)
        if (op.Mask()[i]) out.push_back(int(i));
    return out;
}

// 'ab12cd34' with the two ranges '12' and '34'.
RenamerOperand twoRanges() {
    // A new operand starts with everything selected, so it has to be cleared before the ranges at
    // 2 to 3 and 6 to 7 are added.
    RenamerOperand op(U("ab12cd34"), RenamerFile());
    op.SelectNone();
    op.SelectRange(int64_t(2), int64_t(2));
    op.SelectRange(int64_t(6), int64_t(2));
    op.UpdateSelection();
    return op;
}
}  // namespace

TEST(RenamerOperand, ANewTextIsOneWholeRange) {
    RenamerOperand op(U("Photo12"), RenamerFile());
    EXPECT_EQ(op.SelectionCount(), 1);
    EXPECT_EQ(Q(op.Selection(0)), QStringLiteral("Photo12"));
    EXPECT_EQ(op.SelectionOffset(0), 0);
    EXPECT_EQ(Q(op.ToString()), QStringLiteral("Photo12"));

    RenamerOperand ranges = twoRanges();
    // A new source drops the old ranges without a call to UpdateSelection.
    ranges.SetSource(RenamerText());
    EXPECT_EQ(ranges.SelectionCount(), 0);
    EXPECT_TRUE(ranges.ToString().empty());
    ranges.SelectAll();
    // Three characters are asked for in an empty text, and clipping leaves none.
    ranges.SelectRange(int64_t(0), int64_t(3));
    ranges.UpdateSelection();
    EXPECT_EQ(ranges.SelectionCount(), 0);
    EXPECT_TRUE(ranges.Mask().empty());
}

TEST(RenamerOperand, RangesAreClippedAndTouchingRangesMerge) {
    // The text has indexes 0 to 9. Start -3 with length 5 covers -3 to 1, of which 0 and 1 remain;
    // 8 with length 100 stops at 9. Zero or negative lengths and a start past the end select
    // nothing.
    struct Case {
        int64_t start, length;
        std::vector<int> expected;
    } cases[] = {
        {-3, 5, {0, 1}},
        {8, 100, {8, 9}},
        {4, 0, {}},
        {4, -2, {}},
        {12, 3, {}},
    };
    for (const Case& c : cases) {
        RenamerOperand op(U("0123456789"), RenamerFile());
        op.SelectNone();
        op.SelectRange(c.start, c.length);
        EXPECT_EQ(selected(op), c.expected) << c.start << "," << c.length;
    }
    RenamerOperand op(U("0123456789"), RenamerFile());
    op.SelectNone();
    op.SelectRange(int64_t(2), int64_t(3));
    // The first range covers 2 to 4 and this one 5 to 6. With no gap between them they become one
    // range from 2 to 6.
    op.SelectRange(int64_t(5), int64_t(2));
    op.UpdateSelection();
    ASSERT_EQ(op.SelectionCount(), 1);
    EXPECT_EQ(op.SelectionOffset(0), 2);
    EXPECT_EQ(Q(op.Selection(0)), QStringLiteral("23456"));
}

TEST(RenamerOperand, MaskChangesShowOnlyAfterUpdate) {
    RenamerOperand op = twoRanges();
    op.SelectAll();
    // SelectAll has filled the mask, yet the two old ranges are still reported until the update.
    EXPECT_EQ(op.SelectionCount(), 2);
    EXPECT_EQ(Q(op.ToString()), QStringLiteral("1234"));
    EXPECT_EQ(op.SelectionOffset(1), 6);
    op.UpdateSelection();
    EXPECT_EQ(op.SelectionCount(), 1);
    EXPECT_EQ(Q(op.ToString()), QStringLiteral("ab12cd34"));
    // The relative forms count from the range's start; outside the ranges from 0.
    RenamerOperand rel = twoRanges();
    // Range 1 starts at 6, so this clears index 7. The next call names a range that does not exist
    // and so sets index 0, turning 2, 3, 6, 7 into 0, 2, 3, 6.
    rel.DisselectRange(1, int64_t(1), int64_t(1));
    rel.SelectRange(7, int64_t(0), int64_t(1));
    EXPECT_EQ(selected(rel), (std::vector<int>{0, 2, 3, 6}));
}

TEST(RenamerOperand, ReplacingARangeMovesTheLaterOnes) {
    RenamerOperand op = twoRanges();
    // The new text is two characters longer, so the second range moves from 6 to 8. The inserted
    // characters are selected in the mask, which needs no update here.
    op.SetSelection(0, U("0012"));
    EXPECT_EQ(Q(op.Source()), QStringLiteral("ab0012cd34"));
    EXPECT_EQ(op.SelectionOffset(1), 8);
    EXPECT_EQ(selected(op), (std::vector<int>{2, 3, 4, 5, 8, 9}));

    RenamerOperand del = twoRanges();
    del.SetSelection(0, RenamerText());
    // Index 1 still means '34', because the emptied first range keeps its place in the list until
    // UpdateSelection drops it.
    del.SetSelection(1, RenamerText());
    EXPECT_EQ(Q(del.Source()), QStringLiteral("abcd"));
    EXPECT_TRUE(del.ToString().empty());
    EXPECT_EQ(del.SelectionCount(), 2);
    del.UpdateSelection();
    EXPECT_EQ(del.SelectionCount(), 0);

    RenamerOperand out = twoRanges();
    EXPECT_TRUE(out.Selection(5).empty());
    EXPECT_EQ(out.SelectionOffset(5), 0);
    EXPECT_TRUE(out.Selection(-1).empty());
    // Writing to a range that does not exist changes nothing, just as reading one gives an empty
    // text and offset 0.
    out.SetSelection(5, U("x"));
    EXPECT_EQ(Q(out.Source()), QStringLiteral("ab12cd34"));
}

// The literal is split before "b" because b is a hexadecimal digit and would be read as part of
// the escape in front of it.
TEST(RenamerOperand, CharactersAreCodePoints) {
    // U+1F408 (cat) is two UTF-16 units and one character.
    RenamerOperand op(U("a\xF0\x9F\x90\x88" "b"), RenamerFile());
    EXPECT_EQ(op.Mask().size(), 3u);
    op.SelectNone();
    op.SelectRange(int64_t(1), int64_t(1));
    op.UpdateSelection();
    EXPECT_EQ(Q(op.ToString()), QString::fromUtf8("\xF0\x9F\x90\x88"));
}

TEST(RenamerOperand, AnElementKeepsOnlyItsLastError) {
    RenamerSelector_Left left;
    RenamerOperand op(U("abc"), RenamerFile());
    left.MakeSelectionOf(nullptr);
    // ASSERT guards the dereference below. A null operand is reported as an error of type 2.
    ASSERT_TRUE(left.GetLastError());
    EXPECT_EQ(left.GetLastError()->Type(), 2);
    left.MakeSelectionOf(&op);  // no option: the length reads as 0
    ASSERT_TRUE(left.GetLastError());
    // The new error has taken the place of type 2, so the element holds one error at a time.
    EXPECT_EQ(left.GetLastError()->Type(), 0);
    // A valid length does not bring the selection back: the previous call left nothing selected
    // for this one to work on.
    left.Options = U("2");
    left.MakeSelectionOf(&op);  // nothing selected any more: no report, and the error is cleared
    EXPECT_FALSE(left.GetLastError());
}
