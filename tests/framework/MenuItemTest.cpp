// The framework's menu layer: shortcut texts, the item tree and its lookups, item arrays and the
// clone installation, check marks, the router of a chosen item and the class registry.
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/Exceptions.h"
#include "framework/MenuItem.h"
#include "framework/Hook.h"

namespace {

struct ShortcutCase {
    const char* text;
    QKeySequence want;
};

TEST(MenuItemShortcutTest, TextsBecomeKeysWithCmdAsCtrlAndOptionAsAlt) {
    // A plus sign both joins the parts and can be the key itself, so "Cmd++" must give Ctrl with
    // Key_Plus, while "Cmd+" has no key and gives an empty sequence. "Cmd+Tab" gives an empty
    // sequence too.
    const std::vector<ShortcutCase> cases = {
        {"Cmd+N", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"Cmd+Shift+N", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {"Cmd+Option+C", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
        {"Cmd+Shift+Option+L", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_L)},
        {"Cmd++", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"Cmd+-", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"Cmd+=", QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {"Cmd+*", QKeySequence(Qt::CTRL | Qt::Key_Asterisk)},
        {"Cmd+/", QKeySequence(Qt::CTRL | Qt::Key_Slash)},
        {"Cmd+[", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
        {"Cmd+]", QKeySequence(Qt::CTRL | Qt::Key_BracketRight)},
        {"Cmd+,", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"Cmd+0", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"", QKeySequence()},
        {"Cmd+", QKeySequence()},
        {"Cmd+Tab", QKeySequence()},
    };
    for (const ShortcutCase& c : cases) {
        EXPECT_EQ(MenuItem::ShortcutFromText(QString::fromLatin1(c.text)), c.want) << c.text;
        // The item holds the text apart from the parsed keys: after "Cmd+Tab" KeyboardShortcut()
        // still answers "Cmd+Tab" although shortcut() is empty.
        MenuItem item;
        item.SetKeyboardShortcut(QString::fromLatin1(c.text));
        EXPECT_EQ(item.KeyboardShortcut(), QString::fromLatin1(c.text)) << "the text is kept";
        EXPECT_EQ(item.shortcut(), c.want) << c.text;
    }
}

// A small bar: "File" with "Open", a separator and the submenu "Label" holding the array "Lab"
// (members 0, 2, 1) and a separator after them.
class MenuItemTreeTest : public ::testing::Test {
protected:
    // The array members go in as 0, 2, 1 so that index and position differ: the member with index
    // 2 stands at position 1. A lookup that took one for the other would fail the tests.
    MenuItemTreeTest() {
        file = Add(&bar, "File", "ファイル");
        open = Add(file, "Open", "開く");
        Add(file, "Sep1", "-");
        label = Add(file, "Label", "ラベル");
        for (int index : {0, 2, 1}) Add(label, "Lab", "L", index);
        after = Add(label, "Sep2", "-");
    }
    // The parent may be the bar, which is a MenuItem as well. A negative index means the item is
    // no array member, so SetIndex is not called and Index() stays at -1. The text is read as
    // UTF-8 because the titles are Japanese, and a text of "-" makes the item a separator.
    static MenuItem* Add(MenuItem* parent, const char* name, const char* text, int index = -1) {
        auto* item = new MenuItem();
        item->SetName(QString::fromLatin1(name));
        if (index >= 0) item->SetIndex(index);
        item->SetText(QString::fromUtf8(text));
        parent->Append(item);
        return item;
    }
    // Gives the children in order, with the index joined to the name of array members only: "Lab"
    // with index 2 becomes "Lab2", while "Open" stays as it is.
    static QStringList Names(const MenuItem& parent) {
        QStringList out;
        for (const MenuItem* child : parent.Children())
            out << child->Name() + (child->Index() >= 0 ? QString::number(child->Index()) : QString());
        return out;
    }

    MenuBar bar;
    MenuItem* file = nullptr;
    MenuItem* open = nullptr;
    MenuItem* label = nullptr;
    MenuItem* after = nullptr;
};

TEST_F(MenuItemTreeTest, LookupsIgnoreCaseWalkTheTreeAndTellArrayMembersByIndex) {
    EXPECT_EQ(bar.Child(QStringLiteral("FILE")), file);
    EXPECT_EQ(file->Child(QStringLiteral("label")), label);
    EXPECT_THROW(bar.Child(QStringLiteral("Open")), NilObjectException) << "Child looks one level only";
    EXPECT_EQ(bar.Lookup(QStringLiteral("open")), open);
    EXPECT_EQ(bar.Lookup(QStringLiteral("lab"), 2), label->Children().at(1));
    EXPECT_EQ(bar.Lookup(QStringLiteral("Lab"), 3), nullptr);
    EXPECT_EQ(bar.Lookup(QStringLiteral("Nothing")), nullptr);
    EXPECT_EQ(open->Index(), -1);
    EXPECT_EQ(open->ParentItem(), file);
    EXPECT_EQ(file->ParentItem(), nullptr) << "title items hang from the bar";
    EXPECT_TRUE(file->Child(QStringLiteral("Sep1"))->isSeparator());
    EXPECT_EQ(label->SubMenu()->menuAction(), label) << "the item is its menu's action";
    // File, Open, Sep1, Label, three Lab members and Sep2 make eight; the bar does not count
    // itself.
    EXPECT_EQ(bar.AllItems().size(), 8);
    EXPECT_EQ(Names(*file), QStringList({"Open", "Sep1", "Label"}));
}

TEST_F(MenuItemTreeTest, ClonesTakeTheSmallestFreeIndexAfterTheLastMember) {
    // Each new member carries index 0, which the tree already uses, so InstallClone has to find
    // the array by the name and give the member another index.
    auto clone = [] {
        auto* member = new MenuItem();
        member->SetName(QStringLiteral("Lab"));
        member->SetIndex(0);
        return member;
    };
    MenuItem* third = clone();
    bar.InstallClone(third);
    // Indexes 0, 1 and 2 are taken, so the smallest free one is 3.
    EXPECT_EQ(third->Index(), 3);
    EXPECT_EQ(third->ParentItem(), label);
    EXPECT_EQ(Names(*label), QStringList({"Lab0", "Lab2", "Lab1", "Lab3", "Sep2"})) << "before what follows the array";
    EXPECT_EQ(bar.Lookup(QStringLiteral("Lab"), 3), third);

    // Deleting an item also takes it out of its parent, which leaves 0, 2 and 3. The next clone
    // gets index 1 but still goes after Lab3, as the place follows the last member and not the
    // index.
    delete bar.Lookup(QStringLiteral("Lab"), 1);
    MenuItem* refill = clone();
    bar.InstallClone(refill);
    EXPECT_EQ(refill->Index(), 1) << "a freed index is taken again";
    EXPECT_EQ(Names(*label), QStringList({"Lab0", "Lab2", "Lab3", "Lab1", "Sep2"}));

    // No item in the tree is called "NoArray", so the call throws. The unique_ptr keeps ownership
    // throughout, which is right only because a refused clone gets no parent that would delete it
    // too.
    auto stray = std::make_unique<MenuItem>();
    stray->SetName(QStringLiteral("NoArray"));
    EXPECT_THROW(bar.InstallClone(stray.get()), NilObjectException);
    EXPECT_EQ(stray->parent(), nullptr) << "a refused clone stays the caller's";
}

TEST_F(MenuItemTreeTest, ChoosingRoutesTheItemAndNeverTurnsTheCheckMarkItself) {
    std::vector<QString> routed;
    {
        // The router holds a reference to routed, so routed is declared outside this scope and
        // outlives it. The scope's end takes the router out again, which the second half of the
        // test depends on.
        ScopedHook<&MenuItem::SetCommandRouter> router([&routed](MenuItem& item) { routed.push_back(item.Name()); });
        // The mark is set before the choice: an action that toggled itself on trigger() would end
        // up unchecked.
        open->SetChecked(true);
        open->trigger();
    }
    EXPECT_TRUE(open->isChecked()) << "handlers set check marks; a choice does not";
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed.front(), QStringLiteral("Open"));

    // Counts calls of the item's own action. It is triggered after the router has gone, so routed
    // must still hold just the one entry from before.
    struct Acting : MenuItem {
        int acted = 0;
        bool Event_Action() override {
            ++acted;
            return true;
        }
    } acting;
    acting.trigger();
    EXPECT_EQ(acting.acted, 1) << "without a router the item's own action runs";
    EXPECT_EQ(routed.size(), 1u);
}

// The first expectation needs every earlier test in the process to have left no application bar
// set. The bar is never unset by hand here, so its destruction alone must clear the pointer;
// otherwise ApplicationMenuBar() would answer a dangling one.
TEST(MenuItemBarTest, TheApplicationBarIsForgottenWhenItGoes) {
    EXPECT_EQ(ApplicationMenuBar(), nullptr);
    {
        MenuBar bar;
        SetApplicationMenuBar(&bar);
        EXPECT_EQ(ApplicationMenuBar(), &bar);
    }
    EXPECT_EQ(ApplicationMenuBar(), nullptr);
}

TEST(MenuItemClassesTest, OnlyRegisteredClassesAreMade) {
    struct Case {
        const char* className;
        const char* madeClass;  // null: refused
    };
    // An empty class name stands for the plain MenuItem. QWidget is a real Qt class and is refused
    // all the same, because only registered names count.
    for (const Case& c : {Case{"", "MenuItem"}, Case{"MenuItem", "MenuItem"}, Case{"QuitMenuItem", "QuitMenuItem"},
                          Case{"PrefsMenuItem", "PrefsMenuItem"}, Case{"AppleMenuItem", "AppleMenuItem"},
                          Case{"QWidget", nullptr}, Case{"NoSuchItem", nullptr}}) {
        // Make hands the new item to its caller, and the unique_ptr deletes it at the end of each
        // round.
        std::unique_ptr<MenuItem> item(MenuItemClasses::Make(QString::fromLatin1(c.className)));
        if (!c.madeClass) {
            EXPECT_EQ(item, nullptr) << c.className;
            EXPECT_FALSE(MenuItemClasses::IsRegistered(QString::fromLatin1(c.className)));
            continue;
        }
        ASSERT_TRUE(item) << c.className;
        // The pointer's type is MenuItem in each case, so the meta-object is asked for the class
        // that was really made.
        EXPECT_STREQ(item->metaObject()->className(), c.madeClass);
    }
    // Nothing here takes the registration back, so the name is one that no case above expects to
    // be refused.
    MenuItemClasses::Register(QStringLiteral("TestMenuItem"), [] { return new MenuItem(); });
    EXPECT_TRUE(MenuItemClasses::IsRegistered(QStringLiteral("TestMenuItem")));
}

TEST(MenuItemClassesTest, QuitAsksTheApplicationToQuit) {
    int asked = 0;
    QuitMenuItem quit;
    {
        // The hook receives the quit request in place of the application, so the test can count it
        // and run on.
        ScopedHook<&QuitMenuItem::SetQuitRequest> request([&asked] { ++asked; });
        quit.trigger();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quit.menuRole(), QAction::QuitRole);
}

}  // namespace
