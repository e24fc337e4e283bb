// The folder's record of its selected items stays true to the items' own flags, whichever way
// they were selected and however the contents changed; checked against a walk over every item.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "support/Sandbox.h"

namespace {

// Reads the flag on each item itself and never asks the folder for its selection, so the result
// can serve as the yardstick for SelectionIndex. Indexes are 1-based and come out ascending.
std::vector<int32_t> selectionHintWalk(TavraFolder& folder) {
    std::vector<int32_t> selected;
    for (int32_t i = 1; i <= folder.Count(); ++i)
        if (folder.GetContentsAtNum(i)->IsSelected()) selected.push_back(i);
    return selected;
}

// One way of changing a selection. The change gets two newly made folders of six unselected files
// each, and expected lists the 1-based indexes that must be selected in the first one afterwards,
// in ascending order.
struct SelectionHintCase {
    const char* name;
    std::function<void(TavraFolder& folder, TavraFolder& other)> change;
    std::vector<int32_t> expected;
};

TEST(TavraFolderSelectionHint, AgreesWithTheItemsFlags) {
    Sandbox box;
    for (const char* dir : {"a", "b"})
        for (int i = 1; i <= 6; ++i) box.MakeFile(QStringLiteral("%1/f%2").arg(QLatin1String(dir)).arg(i), "x");
    const std::vector<SelectionHintCase> cases = {
        {"through the folder, ascending", [](TavraFolder& f, TavraFolder&) { f.SetSelect(5, true), f.SetSelect(2, true); }, {2, 5}},
        {"an item selected directly",
         [](TavraFolder& f, TavraFolder&) {
             f.SetSelect(1, true);
             // Sets the flag on the item without going through the folder, so the folder gets no
             // SetSelect call for index 4 and must still report it.
             f.GetContentsAtNum(4)->SetSelect(true);
         },
         {1, 4}},
        {"deselected through the folder", [](TavraFolder& f, TavraFolder&) { f.SetSelect(3, true), f.SetSelect(3, false); }, {}},
        {"item removed before a selected one",
         [](TavraFolder& f, TavraFolder&) {
             f.SetSelect(4, true);
             // Removing item 1 moves the selected item from index 4 to 3, so a record kept as
             // plain indexes would now point at the wrong item.
             f.RemoveItem(1);
         },
         {3}},
        {"a selected item added from another folder",
         [](TavraFolder& f, TavraFolder& other) {
             f.SetSelect(2, true);
             other.SetSelect(6, true);
             // The added item goes behind the folder's own six and brings its flag along, hence
             // index 7.
             f.AddItem(TvFList(other.GetContentsAtNum(6)));
         },
         {2, 7}},
        {"all, then one off",
         [](TavraFolder& f, TavraFolder&) {
             f.SelectAll();
             f.SetSelect(3, false);
         },
         {1, 2, 4, 5, 6}},
    };
    for (const SelectionHintCase& c : cases) {
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(box.Item(QStringLiteral("a")));
        const TavraFolderPtr other = TavraFolderMng::NewTavraFolder(box.Item(QStringLiteral("b")));
        // A first reading starts the record.
        EXPECT_TRUE(folder->SelectionIndex().empty()) << c.name;
        c.change(*folder, *other);
        EXPECT_EQ(folder->SelectionIndex(), c.expected) << c.name;
        EXPECT_EQ(selectionHintWalk(*folder), c.expected) << c.name;
        EXPECT_EQ(folder->Selection().Count(), int32_t(c.expected.size())) << c.name;
        // Must also clear flags set directly on items or brought in from the other folder; the
        // walk that follows would find any left over.
        folder->SelectNone();
        EXPECT_TRUE(selectionHintWalk(*folder).empty()) << c.name;
        EXPECT_TRUE(folder->SelectionIndex().empty()) << c.name;
        EXPECT_EQ(folder->GetFocusedNum(), 0) << c.name;
    }
}

// An item selected before the folder's first reading, swapped in for a removed item: the count
// is as before and no selection happened since the reading.
TEST(TavraFolderSelectionHint, SeesASelectedItemTakingARemovedOnesPlace) {
    Sandbox box;
    for (const char* dir : {"a", "b"})
        for (int i = 1; i <= 3; ++i) box.MakeFile(QStringLiteral("%1/f%2").arg(QLatin1String(dir)).arg(i), "x");
    const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(box.Item(QStringLiteral("a")));
    const TavraFolderPtr other = TavraFolderMng::NewTavraFolder(box.Item(QStringLiteral("b")));
    other->SetSelect(2, true);
    EXPECT_TRUE(folder->SelectionIndex().empty());
    folder->RemoveItem(1);
    // The count goes 3, 2, 3. Comparing counts would therefore show no change, yet the item now at
    // index 3 is selected.
    folder->AddItem(TvFList(other->GetContentsAtNum(2)));
    EXPECT_EQ(selectionHintWalk(*folder), std::vector<int32_t>{3});
    EXPECT_EQ(folder->SelectionIndex(), std::vector<int32_t>{3});
    EXPECT_EQ(folder->Selection().Count(), 1);
}

}  // namespace
