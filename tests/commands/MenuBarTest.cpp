// The application's menu bar: every row of its definition in the built bar, the accessors and
// their classes, the item arrays and their clones, the enabling pass (order, one item per key,
// the developer items), shortcuts reaching items through a window's menu bar, and a bar installed
// with its titles whose items are made later or at their first need.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/Exceptions.h"
#include "framework/InputState.h"
#include "framework/MenuItem.h"
#include "style/MITheme.h"
#include "commands/FileMenuItem.h"
#include "commands/MPicMenuItems.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuClasses.h"
#include "commands/MenuDispatch.h"
#include "commands/MenuEnabling.h"
#include "commands/MenuHandlerOwner.h"
#include "commands/MenuHandlerTable.h"
#include "support/ScopedReset.h"

namespace {

// Captions hold Japanese text and are decoded as UTF-8, while the names, shortcuts, parents and
// class names of the definition go through fromLatin1. Comparing a caption with a Latin-1 decoded
// string would fail for titles such as "ファイル".
QString BarText(const char* text) { return QString::fromUtf8(text); }

// A fresh bar per test, no application handler, and the application handlers a test adds removed.
class MenuBarTest : public ::testing::Test {
protected:
    // The handler that was in place is taken out before the bar is installed and kept in
    // m_previous, so a pass in a test runs no enabling code except what the test sets itself. The
    // destructor puts it back.
    MenuBarTest() {
        m_previous = MenuEnabling::SetApplicationEnablingHandler({});
        bar = Menu::Install();
    }
    ~MenuBarTest() override {
        // The handler table belongs to the application and not to the fixture, so an entry would
        // stay after the test. The lambdas the tests add capture locals of the test body by
        // reference, which are gone by then; m_added collects the names so that an empty handler
        // can replace them here.
        for (const QString& name : m_added) MenuDispatch::ApplicationHandlers().Add(name, {});
        MenuEnabling::SetApplicationEnablingHandler(std::move(m_previous));
    }
    void AddApplicationHandler(const char* name, MenuHandlerTable::Handler handler) {
        m_added << QString::fromLatin1(name);
        MenuDispatch::ApplicationHandlers().Add(QString::fromLatin1(name), std::move(handler));
    }
    void AddApplicationArrayHandler(const char* name, MenuHandlerTable::ArrayHandler handler) {
        m_added << QString::fromLatin1(name);
        MenuDispatch::ApplicationHandlers().AddArray(QString::fromLatin1(name), std::move(handler));
    }
    // Reads the actions of the submenu rather than Children(), so it sees what a window would
    // show, in that order. The item must have a submenu, as the pointer is used without a check.
    static QStringList Captions(const MenuItem* item) {
        QStringList out;
        for (const QAction* action : item->SubMenu()->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }

    // Stops being valid when a test calls Menu::ResetForTesting(), so such a test must assign it
    // again from Install() or InstallTitles() before it reads the bar.
    Menu* bar = nullptr;

private:
    std::function<void()> m_previous;
    QStringList m_added;
    // As a member it is constructed before the constructor's body installs the bar, and destroyed
    // after the destructor's body has emptied the handlers and restored the previous one.
    ScopedReset<&Menu::ResetForTesting> m_freshMenus;
};

// A window answering menu commands by name and taking its share of the enabling pass.
class OwnerWindow : public QMainWindow, public MenuHandlerOwner {
public:
    MenuHandlerTable& MenuHandlers() override { return table; }
    // Does nothing until a test sets enable, so a window that only needs a handler table can leave
    // it empty.
    void EnableMenuItems() override {
        if (enable) enable();
    }
    MenuHandlerTable table;
    std::function<void()> enable;
};

// The class the definition names for a row, as the built item's meta-object reads it.
QString BarClassOf(const char* className) {
    const QString name = QString::fromLatin1(className);
    // An empty class name in a row stands for a plain item.
    if (name.isEmpty()) return QStringLiteral("MenuItem");
    // MITheme is the submenu of the row and not its item: ViewTheme() returns the same object as
    // SubMenu() of the item named "ViewTheme". The item that carries it has a class of its own.
    if (name == QLatin1String("MITheme")) return QStringLiteral("MIThemeItem");
    // The Filter menu's class is the editing module's; below it the template stays hidden.
    if (name == QLatin1String("PictureFilterMenu")) return QStringLiteral("MIAutoHidden");
    return name;
}

// Walks the definition once, checking each row against the item looked up by name, and collects
// the expected titles and children in row order. The bar's own lists are compared with these
// afterwards, so a misplaced or extra item under a collected parent fails even when its properties
// are right.
TEST_F(MenuBarTest, EveryRowIsBuiltWithItsPropertiesUnderItsParentInOrder) {
    const std::vector<Menu::Row>& rows = Menu::Rows();
    std::map<const MenuItem*, QList<const MenuItem*>> wantChildren;
    QList<const MenuItem*> wantTitles;
    const MenuItem* title = nullptr;
    for (const Menu::Row& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        SCOPED_TRACE(row.name + std::string(" ") + std::to_string(row.index));
        // Rows with an index of 0 or more are members of an item array and share their name, so
        // the index has to take part in the lookup; a negative index marks a single item.
        const MenuItem* item = row.index >= 0 ? bar->Lookup(name, row.index) : bar->Lookup(name);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Name(), name);
        EXPECT_EQ(item->Index(), row.index);
        EXPECT_EQ(item->AutoEnable(), row.autoEnable);
        const QString caption = BarText(row.caption);
        EXPECT_EQ(item->isSeparator(), caption == QLatin1String("-"));
        EXPECT_EQ(item->Text(), caption);
        // A separator shows no text beside its line.
        if (item->isSeparator()) {
            EXPECT_TRUE(item->text().isEmpty());
        }
        EXPECT_EQ(item->KeyboardShortcut(), QString::fromLatin1(row.shortcut));
        EXPECT_EQ(item->shortcut(), MenuItem::ShortcutFromText(QString::fromLatin1(row.shortcut)));
        // The comparison above would also pass for a shortcut text that cannot be parsed, because
        // both sides would be empty. This one fails then: the text is not empty but the key
        // sequence is.
        EXPECT_EQ(item->shortcut().isEmpty(), *row.shortcut == 0) << "every shortcut text is understood";
        EXPECT_EQ(QString::fromLatin1(item->metaObject()->className()), BarClassOf(row.className));
        if (!row.under) {
            // A row without a parent starts a new title, and the rows after it are checked against
            // that title until the next such row. The order of the rows therefore matters.
            title = item;
            wantTitles << item;
            EXPECT_EQ(item->ParentItem(), nullptr);
            continue;
        }
        ASSERT_TRUE(item->ParentItem());
        EXPECT_EQ(item->ParentItem()->Name(), QString::fromLatin1(row.under));
        const MenuItem* under = item->ParentItem();
        // Allows two depths: an item directly in the title's menu, or one in a submenu whose own
        // item is in the title's menu. Anything deeper fails.
        EXPECT_TRUE(under == title || under->ParentItem() == title) << "submenus sit one level below the title";
        wantChildren[under] << item;
    }
    QList<const MenuItem*> titles;
    for (const MenuItem* t : bar->Children()) titles << t;
    EXPECT_EQ(titles, wantTitles);
    for (const auto& [parent, children] : wantChildren) {
        QList<const MenuItem*> got;
        for (const MenuItem* child : parent->Children()) got << child;
        EXPECT_EQ(got, children) << parent->Name().toStdString();
    }
}

TEST_F(MenuBarTest, TheDefinitionHoldsTheNamesKeysAndTitlesOfTheProgram) {
    QStringList titles;
    for (const MenuItem* title : bar->Children()) titles << title->text();
    EXPECT_EQ(titles, QStringList({"ファイル", "編集", "表示", "移動", "画像", "オプション", "ウインドウ", "Help"}));
    for (const MenuItem* title : bar->Children())
        EXPECT_EQ(title->AutoEnable(), title->text() == QLatin1String("Help")) << title->Name().toStdString();

    int shortcuts = 0, accessors = 0;
    QSet<QString> names;
    for (const Menu::Row& row : Menu::Rows()) {
        shortcuts += *row.shortcut != 0;
        const QString name = QString::fromLatin1(row.name).toLower();
        // An item array has one accessor taking an index, so its rows count once, at the first row
        // of the name. FileExchangeTo with indices 0, 1 and 2 adds one to the count, not three.
        if (row.accessor && (row.index < 0 || !names.contains(name))) ++accessors;
        EXPECT_TRUE(row.index >= 0 || !names.contains(name)) << row.name << " is unique, case aside";
        names.insert(name);
    }
    EXPECT_EQ(shortcuts, 52);
    // Agrees with the 107 plain accessors checked in the next test: the other eight are
    // FileCloseAll, MAppPref, FileQuit and ViewTheme, which answer other classes, and
    // FileLabelItem, FileExchangeTo, MPicFilterItem and MPicPluginItem, which take an index.
    // Adding a row with an accessor means changing these numbers too.
    EXPECT_EQ(accessors, 115);

    EXPECT_EQ(Captions(FileLabel()), QStringList({"なし", "-", "(Label 7)", "(Label 6)", "(Label 5)", "(Label 4)",
                                                   "(Label 3)", "(Label 2)", "(Label 1)"}));
    // The labels run from 7 down to 1, so index 1 is the last child and not the first. The index
    // comes from the definition, not from the position in the menu.
    EXPECT_EQ(FileLabelItem(1), FileLabel()->Children().last());
    const char* const exchange[] = {"JPEGに変換...", "TIFFに変換...", "PNGに変換..."};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FileExchangeTo(i)->text(), BarText(exchange[i]));
    EXPECT_EQ(MPicFilterItem(0)->text(), QStringLiteral("(Filter)"));
    EXPECT_EQ(MPicPluginItem(0)->text(), QStringLiteral("(Plugin)"));
    EXPECT_TRUE(MPicPluginItem(0)->PluginFile().IsNull());
    EXPECT_FALSE(MPicPluginItem(0)->GetPluginObj());

    EXPECT_TRUE(FileCloseAll()->DefaultText.isEmpty()) << "the caption comes after the constructor";
    EXPECT_EQ(FileCloseAll()->text(), QStringLiteral("全てを閉じる"));

    // These pairs show the same caption but are separate items, so code has to tell items apart by
    // name and not by text.
    EXPECT_NE(FileLabel(), ViewSortLabel());
    EXPECT_EQ(FileLabel()->text(), ViewSortLabel()->text());
    EXPECT_NE(ViewSortDir(), ViewPlace());
    EXPECT_EQ(ViewSortDir()->text(), ViewPlace()->text());
    // Two items are defined with the same key. The enabling pass decides which of them holds it,
    // as NoTwoEnabledItemsShareAKeyAfterAPass shows.
    EXPECT_EQ(EditClipBoard()->shortcut(), MPicClop()->shortcut());
}

TEST_F(MenuBarTest, AccessorsAnswerTheItemOfTheirNameAsItsClassOnEveryCall) {
    for (const MenuAccessors::Entry& entry : MenuAccessors::PlainAccessors()) {
        MenuItem* item = entry.get();
        ASSERT_TRUE(item) << entry.name;
        EXPECT_EQ(item->Name(), QString::fromLatin1(entry.name));
        EXPECT_STREQ(item->metaObject()->className(), "MenuItem") << entry.name;
    }
    EXPECT_EQ(MenuAccessors::PlainAccessors().size(), 107u);
    EXPECT_STREQ(FileCloseAll()->metaObject()->className(), "MIAutoHidden");
    EXPECT_STREQ(MAppPref()->metaObject()->className(), "PrefsMenuItem");
    EXPECT_STREQ(FileQuit()->metaObject()->className(), "QuitMenuItem");
    MITheme* theme = ViewTheme();
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme, bar->Lookup(QStringLiteral("ViewTheme"))->SubMenu());
    EXPECT_STREQ(MPicFilterItem(0)->metaObject()->className(), "MIAutoHidden")
        << "the Filter menu's template until the editing module registers its class";
    EXPECT_STREQ(MPicPluginItem(0)->metaObject()->className(), "PicturePluginMenu");
    // The array has the indices 0 to 2, so 3 is the first one past its end. A missing item raises
    // an exception and is not answered with a null pointer.
    EXPECT_THROW(FileExchangeTo(3), NilObjectException);
    EXPECT_THROW(MPicFilterItem(1), NilObjectException);

    // A new bar answers with its own items.
    MenuItem* before = FileNew();
    // The old items go with the reset, so "before" may be compared below but not dereferenced. An
    // accessor that held on to its earlier answer would fail here.
    Menu::ResetForTesting();
    bar = Menu::Install();
    EXPECT_NE(FileNew(), before);
    EXPECT_EQ(FileNew(), bar->Lookup(QStringLiteral("filenew")));

    // Another bar installed: what it lacks is a nil object.
    MenuBar other;
    SetApplicationMenuBar(&other);
    EXPECT_THROW(FileNew(), NilObjectException);
    // Must come before the end of the test, since "other" is a local and would otherwise be
    // destroyed while it is still the application's menu bar.
    SetApplicationMenuBar(bar);
}

// Puts one item through removal, return, renaming and deletion, calling the accessor after each
// step. An item found earlier may be answered again only while it is still in the bar under its
// name.
TEST_F(MenuBarTest, AnAccessorFindsItsItemAgainOnceItLeftTheBarOrItsName) {
    MenuItem* kept = OptionTavraScript();
    ASSERT_TRUE(kept->ParentItem());
    MenuItem* parent = kept->ParentItem();
    QMenu* menu = parent->SubMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(OptionTavraScript(), kept);

    // Removing an action from a QMenu does not delete it, so "kept" stays valid and the same
    // object can be added again.
    menu->removeAction(kept);
    EXPECT_THROW(OptionTavraScript(), NilObjectException) << "taken out of its menu";
    menu->addAction(kept);
    EXPECT_EQ(OptionTavraScript(), kept) << "put back";

    kept->SetName(QStringLiteral("SomethingElse"));
    EXPECT_THROW(OptionTavraScript(), NilObjectException) << "renamed";
    kept->SetName(QStringLiteral("optiontavrascript"));
    EXPECT_EQ(OptionTavraScript(), kept) << "names compare without regard to case";

    // Deleting a QAction also takes it out of the menus that show it. "parent" was read
    // beforehand, as it can no longer be reached through "kept".
    delete kept;
    auto* replacement = new MenuItem();
    replacement->SetName(QStringLiteral("OptionTavraScript"));
    parent->Append(replacement);
    EXPECT_EQ(OptionTavraScript(), replacement) << "deleted, and another item of the name appended";
}

// The Filter menu's clones are the editing module's (PictureFilterMenuTest); the plug-in menu's show
// the same cloning here.
TEST_F(MenuBarTest, ClonesJoinTheirTemplatesMenuAndAreFoundByIndex) {
    // The word "class" is needed because the accessor function of the same name hides the class.
    // Constructing the object is enough to put it into the menu: the template has index 0, so
    // these two get 1 and 2.
    auto* first = new class MPicPluginItem();
    auto* second = new class MPicPluginItem();
    EXPECT_EQ(first->Index(), 1);
    EXPECT_EQ(second->Index(), 2);
    EXPECT_EQ(MPicPluginItem(2), second);
    EXPECT_EQ(MPicPluginItem(1), first);
    EXPECT_TRUE(first->AutoEnable());
    EXPECT_EQ(Captions(MPicPlugin()).mid(0, 4), QStringList({"(Plugin)", "(Plugin)", "(Plugin)", "-"}));
    EXPECT_EQ(Captions(MPicFilter()), QStringList({"(Filter)", "-", "カスタムフィルタ..."}));
    delete first;
    // With 0 and 2 still in use, the new clone takes the gap at 1 and not 3.
    EXPECT_EQ((new class MPicPluginItem())->Index(), 1) << "the freed index is used again";

    MenuEnabling::ResetItems(*bar);
    EXPECT_FALSE(second->isVisible()) << "a member never bound stays hidden";
    EXPECT_FALSE(MPicFilterItem(0)->isVisible()) << "so does the Filter menu's template";
    // This step relies on there being no such folder on the machine. The folder made below has the
    // same name but exists, so its existence is what makes the difference, and its name becomes
    // the caption.
    second->SetPluginFile(FolderItem(QStringLiteral("/tmp/セピア")));
    MenuEnabling::ResetItems(*bar);
    EXPECT_FALSE(second->isVisible()) << "a folder that is not there binds nothing";
    QTemporaryDir library;
    ASSERT_TRUE(QDir(library.path()).mkdir(QStringLiteral("セピア")));
    second->SetPluginFile(FolderItem(library.filePath(QStringLiteral("セピア"))));
    MenuEnabling::ResetItems(*bar);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->text(), QStringLiteral("セピア"));
}

// The two handlers record their order, and the check inside the application's handler places the
// items' own events before both. FileCloseAll is hidden by its own event and shown again by the
// window, which works only because the window comes last.
TEST_F(MenuBarTest, ThePassRunsFlagsThenItemEventsThenTheApplicationThenTheFrontWindow) {
    std::vector<std::string> order;
    OwnerWindow window;
    MenuEnabling::SetApplicationEnablingHandler([&order] {
        order.push_back("application");
        EXPECT_FALSE(FileCloseAll()->isVisible()) << "the item's own event ran before";
        FileNew()->setEnabled(true);
    });
    window.enable = [&order] {
        order.push_back("window");
        FileCloseAll()->setVisible(true);
        FileCloseAll()->setEnabled(true);
        FileCloseAll()->setText(QStringLiteral("ウインドウを閉じる"));
    };
    // Both items start opposite to their auto-enable flag, so the pass has to change them:
    // FileOpen goes from on to off and FileClose from off to on.
    FileOpen()->setEnabled(true);
    FileClose()->setEnabled(false);
    MenuEnabling::RunFor(&window);
    EXPECT_EQ(order, (std::vector<std::string>{"application", "window"}));
    EXPECT_TRUE(FileCloseAll()->isVisible()) << "shown again by the window that runs after it";
    EXPECT_TRUE(FileCloseAll()->isEnabled());
    EXPECT_FALSE(FileOpen()->isEnabled()) << "auto-enable off";
    EXPECT_TRUE(FileClose()->isEnabled()) << "auto-enable on";
    EXPECT_TRUE(FileNew()->isEnabled());
    for (const MenuItem* title : bar->Children()) EXPECT_TRUE(title->isEnabled()) << "titles stay usable";

    // The same bar is passed over again without a window, which shows that what the window set
    // does not stick: visibility and enabling are worked out anew. The caption is the exception
    // and stays as the window left it.
    MenuEnabling::RunFor(nullptr);
    EXPECT_FALSE(FileCloseAll()->isVisible()) << "no window shows it";
    EXPECT_FALSE(FileCloseAll()->isEnabled());
    EXPECT_EQ(FileCloseAll()->text(), QStringLiteral("ウインドウを閉じる")) << "the item does not put its caption back";
    EXPECT_TRUE(ViewFavorite()->isEnabled()) << "a head opens for its usable entry";
}

TEST_F(MenuBarTest, NoTwoEnabledItemsShareAKeyAfterAPass) {
    auto noSharedKeys = [this] {
        QSet<int> seen;
        for (const MenuItem* item : bar->AllItems()) {
            if (item->shortcut().isEmpty() || !item->isEnabled() || !item->isVisible()) continue;
            // Packs the key and its modifiers into one integer, so Ctrl+C and Ctrl+Alt+C count as
            // different keys. Just the first chord of a sequence is looked at.
            const int key = item->shortcut()[0].toCombined();
            EXPECT_FALSE(seen.contains(key)) << item->Name().toStdString();
            seen.insert(key);
        }
    };
    // Turning on all items forces the conflict between EditClipBoard and MPicClop. If one of them
    // were disabled, the shared key would prove nothing.
    MenuEnabling::SetApplicationEnablingHandler([this] {
        for (MenuItem* item : bar->AllItems()) item->setEnabled(true);
    });
    struct Case {
        const char* what;
        bool windowHandlesCrop;
        bool cropWins;
    };
    // The key goes to one item; the other stays enabled without it, and gets it back later.
    const QKeySequence ctrlAltC(Qt::CTRL | Qt::ALT | Qt::Key_C);
    // The cases run in turn on one bar. In the third the window has a handler for MPicClop, so the
    // key moves from EditClipBoard to it; the fourth repeats the first to check that the key moves
    // back and is not lost.
    for (const Case& c : {Case{"no window", false, false}, Case{"window without crop", false, false},
                          Case{"window that crops", true, true}, Case{"no window", false, false}}) {
        SCOPED_TRACE(c.what);
        OwnerWindow window;
        if (c.windowHandlesCrop) window.table.Add(QStringLiteral("MPicClop"), [] { return true; });
        // Converted to QByteArray so that the characters are compared; two const char pointers
        // would compare as addresses.
        MenuEnabling::RunFor(QByteArray(c.what) == "no window" ? nullptr : &window);
        EXPECT_TRUE(MPicClop()->isEnabled());
        EXPECT_TRUE(EditClipBoard()->isEnabled());
        EXPECT_EQ(MPicClop()->shortcut(), c.cropWins ? ctrlAltC : QKeySequence());
        EXPECT_EQ(EditClipBoard()->shortcut(), c.cropWins ? QKeySequence() : ctrlAltC);
        // The pass clears shortcut() on the item that loses, while the text from the definition
        // stays. "Cmd+Option+C" maps to Ctrl+Alt+C here, and the key can be given back from it.
        EXPECT_EQ(EditClipBoard()->KeyboardShortcut(), QStringLiteral("Cmd+Option+C"));
        EXPECT_EQ(MPicClop()->KeyboardShortcut(), QStringLiteral("Cmd+Option+C"));
        noSharedKeys();
    }
}

TEST_F(MenuBarTest, DeveloperItemsShowOnlyWhileOptionIsDown) {
    // The key state is read inside the pass, so the items change when a pass runs and not at the
    // moment the key goes down.
    MenuEnabling::SetApplicationEnablingHandler([] { MenuEnabling::SetDeveloperItemsVisible(MenuEnabling::OptionKeyDown()); });
    ScopedFakeInputState input;
    const std::vector<MenuItem*> developer = {OptionDebugMenutitle(), OptionOpenSandbox(), ShowMemWin(),
                                              ShowLog(), ShowCashView(), OptionTavraScript()};
    // Going back to true after false shows that hidden items come back, so both changes are
    // covered as well as the first state.
    for (const bool alt : {true, false, true}) {
        input.SetModifiers(alt ? Qt::AltModifier : Qt::NoModifier);
        const int passes = MenuEnabling::PassCount();
        // The signal is emitted by hand, so no menu has to open on the screen. The counter read
        // just before shows that it ran exactly one pass.
        emit bar->Child(QStringLiteral("Option"))->SubMenu()->aboutToShow();
        EXPECT_EQ(MenuEnabling::PassCount(), passes + 1) << "the menu ran the pass as it opened";
        for (const MenuItem* item : developer) EXPECT_EQ(item->isVisible(), alt) << item->Name().toStdString();
        EXPECT_TRUE(OptionRenamer()->isVisible());
    }
}

TEST_F(MenuBarTest, ChoosingAnItemReachesTheHandlerOfItsNameWithItsIndex) {
    int plain = 0;
    std::vector<int> indices;
    AddApplicationHandler("ViewGoHome", [&plain] { return ++plain > 0; });
    AddApplicationArrayHandler("FileExchangeTo", [&indices](int index) {
        indices.push_back(index);
        return true;
    });
    ViewGoHome()->trigger();
    FileExchangeTo(2)->trigger();
    FileExchangeTo(0)->trigger();
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(indices, (std::vector<int>{2, 0}));
}

// Windows showing the bar: the shortcut of an item that is off until the pass turns it on fires
// once, from each window, through the same shared menus.
TEST_F(MenuBarTest, AShortcutFiresAnItemThePassEnablesExactlyOnceInEveryWindow) {
    int opened = 0;
    AddApplicationHandler("FileNew", [&opened] {
        ++opened;
        return true;
    });
    bool allowNew = false;
    // Captures allowNew by reference, so the test switches the outcome of later passes without
    // setting another handler.
    MenuEnabling::SetApplicationEnablingHandler([&allowNew] { FileNew()->setEnabled(allowNew); });
    auto first = std::make_unique<QMainWindow>();
    auto second = std::make_unique<QMainWindow>();
    for (QMainWindow* window : {first.get(), second.get()}) {
        ASSERT_EQ(AttachMenuBar(window), window->menuBar());
        EXPECT_EQ(window->menuBar()->actions().size(), 8);
        window->setCentralWidget(new QWidget());
        window->resize(300, 200);
    }
    EXPECT_EQ(first->menuBar()->actions().at(0), second->menuBar()->actions().at(0)) << "shared title items";

    MenuEnabling::RunFor(nullptr);
    ASSERT_FALSE(FileNew()->isEnabled());
    first->show();
    QApplication::setActiveWindow(first.get());
    // Qt matches a shortcut against the active window, so a key sent before the window is active
    // could be lost and the zero expected below would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(first.get()));
    QTest::keyClick(first.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(opened, 0) << "the pass kept it off";

    allowNew = true;
    // Turned off by hand so that the key can work only if pressing it runs a pass before the
    // shortcut is matched. Without this line an item left enabled would hide a missing pass.
    FileNew()->setEnabled(false);
    QTest::keyClick(first.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(opened, 1) << "enabled by the pass the key ran, and chosen once";

    // The first window is destroyed with its menu bar while the second still shows the same title
    // actions. The checks below fail if that takes the shared menus along.
    first.reset();
    second->show();
    QApplication::setActiveWindow(second.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(second.get()));
    FileNew()->setEnabled(false);
    QTest::keyClick(second.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(opened, 2) << "the other window's bar still reaches the shared menus";
    EXPECT_EQ(second->menuBar()->actions().size(), 8);
}

// A window without a menu bar that forwards the menu's keys: a key its controls leave reaches the
// item, with the window as the front window; a disabled item and a key the control takes do not.
TEST_F(MenuBarTest, AWindowWithoutABarForwardsTheMenuKeys) {
    int opened = 0;
    AddApplicationHandler("FileNew", [&opened] {
        ++opened;
        return true;
    });
    bool allowNew = true;
    MenuEnabling::SetApplicationEnablingHandler([&allowNew] { FileNew()->setEnabled(allowNew); });
    OwnerWindow window;
    int closed = 0;
    window.table.Add(QStringLiteral("FileClose"), [&closed] {
        ++closed;
        return true;
    });
    auto* field = new QLineEdit(&window);
    MenuDispatch::ForwardMenuKeys(&window);
    // Called a second time on purpose: if the forwarding were installed twice, one key press could
    // reach the handler twice, and the count of 1 below would fail.
    MenuDispatch::ForwardMenuKeys(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(opened, 1) << "the key the field left reached the application's handler, once";
    QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(closed, 1) << "the window's own handler";
    allowNew = false;
    QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(opened, 1) << "the pass turned it off";
    field->setText(QStringLiteral("abc"));
    // QLineEdit uses Ctrl+A itself to select its text, so the key must not be forwarded to the
    // menu. The selection is also the starting point of the next step.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc")) << "the field keeps its own keys";
    // Without Ctrl the key is ordinary typing: it replaces the selected "abc", which leaves "n".
    QTest::keyClick(field, Qt::Key_N);
    EXPECT_EQ(field->text(), QStringLiteral("n"));
}

// Everything of an item a window shows or a command reads, one line per item of the bar in order.
QStringList Described(const MenuBar& bar) {
    QStringList lines;
    // Items come in bar order, so comparing two lists also compares the order. A title has no
    // parent and starts with "/"; the last number is -1 without a submenu and 0 for an empty one,
    // which keeps a waiting title apart from an item without a menu.
    for (const MenuItem* item : bar.AllItems())
        lines << QStringLiteral("%1/%2 #%3 [%4] %5 %6 %7%8%9 %10")
                     .arg(item->ParentItem() ? item->ParentItem()->Name() : QString(), item->Name())
                     .arg(item->Index())
                     .arg(item->text(), item->shortcut().toString(),
                          QString::fromLatin1(item->metaObject()->className()))
                     .arg(item->AutoEnable() ? 'a' : '-')
                     .arg(item->isSeparator() ? 's' : '-')
                     .arg(item->isVisible() ? 'v' : '-')
                     .arg(item->SubMenu() ? item->SubMenu()->actions().size() : -1);
    return lines;
}

// At start-up the bar holds its titles, each with its menu, and nothing under them; filled after
// the first frame it holds what a bar built at once holds.
TEST_F(MenuBarTest, ABarInstalledWithItsTitlesFillsToTheBarBuiltAtOnce) {
    // Taken from the bar the fixture built, before the reset below destroys it. Texts are kept and
    // not item pointers, so they can be compared with the next bar.
    const QStringList full = Described(*bar);
    ASSERT_GT(full.size(), 100);
    QStringList titles;
    for (const MenuItem* title : bar->Children()) titles << title->Text();

    Menu::ResetForTesting();
    bar = Menu::InstallTitles();
    EXPECT_EQ(ApplicationMenuBar(), bar);
    EXPECT_FALSE(bar->IsFilled());
    QStringList waiting;
    for (const MenuItem* title : bar->Children()) {
        waiting << title->Text();
        ASSERT_TRUE(title->SubMenu()) << title->Name().toStdString();
        EXPECT_TRUE(title->SubMenu()->actions().isEmpty()) << title->Name().toStdString();
    }
    EXPECT_EQ(waiting, titles) << "the same titles in the window's bar";

    // Work on the items waits for them, in its order; once they are made it runs at once.
    std::vector<QString> ran;
    // Captures "this" and reads the member when it runs, so it sees the bar just installed. The
    // text recorded shows whether the items were already there.
    Menu::WhenFilled([&ran, this] { ran.push_back(QStringLiteral("first ") + (bar->IsFilled() ? "filled" : "empty")); });
    Menu::WhenFilled([&ran] {
        ran.push_back(QStringLiteral("second ") + FileNew()->Name());
        // Adds work while the queue is being worked off. It has to run after the waiting work but
        // within the same FillInstalled() call, since the three entries are expected right after
        // it.
        Menu::WhenFilled([&ran] { ran.push_back(QStringLiteral("queued by the second")); });
    });
    EXPECT_TRUE(ran.empty());
    Menu::FillInstalled();
    EXPECT_TRUE(bar->IsFilled());
    EXPECT_EQ(ran, (std::vector<QString>{QStringLiteral("first filled"), QStringLiteral("second FileNew"),
                                         QStringLiteral("queued by the second")}));
    EXPECT_EQ(Described(*bar), full);
    Menu::FillInstalled();
    EXPECT_EQ(Described(*bar), full) << "filled once";
    Menu::WhenFilled([&ran] { ran.push_back(QStringLiteral("after")); });
    EXPECT_EQ(ran.size(), 4u);
}

// Whatever needs an item before the fill finds it: an accessor, a menu about to show (the
// enabling pass), a key pressed in a window showing the bar (before the shortcut map matches it).
TEST_F(MenuBarTest, ItemsNeededBeforeTheFillAreMadeThenAndTheirCommandsRun) {
    const QStringList full = Described(*bar);
    int opened = 0;
    AddApplicationHandler("FileNew", [&opened] {
        ++opened;
        return true;
    });
    // The pass the key runs turns the item on: it is off by itself.
    MenuEnabling::SetApplicationEnablingHandler([] { FileNew()->setEnabled(true); });
    // Each entry is one way of needing an item, run against a new bar that holds only its titles.
    // The window is passed in because two of them go through its menu bar or its keys.
    const std::vector<std::pair<const char*, std::function<void(QMainWindow&)>>> needs = {
        {"an accessor", [](QMainWindow&) { EXPECT_EQ(FileNew()->Name(), QStringLiteral("FileNew")); }},
        {"a menu about to show",
         [](QMainWindow& window) { emit window.menuBar()->actions().at(0)->menu()->aboutToShow(); }},
        {"a shortcut", [&opened](QMainWindow& window) {
             QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
             EXPECT_EQ(opened, 1) << "the key's command ran";
         }},
    };
    for (const auto& [need, run] : needs) {
        SCOPED_TRACE(need);
        // The window of the previous round is already gone here, as it belongs to the loop body.
        // The handlers stay, since they are kept apart from the bar.
        Menu::ResetForTesting();
        bar = Menu::InstallTitles();
        auto window = std::make_unique<QMainWindow>();
        ASSERT_EQ(AttachMenuBar(window.get()), window->menuBar());
        EXPECT_EQ(window->menuBar()->actions().size(), 8);
        window->setCentralWidget(new QWidget());
        window->resize(300, 200);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Checked after the window is shown and active: attaching and showing a bar must not fill
        // it, or the step below would prove nothing.
        ASSERT_FALSE(bar->IsFilled());
        opened = 0;
        run(*window);
        EXPECT_TRUE(bar->IsFilled());
        // Compares the number of items and not the lines, because an enabling pass may have
        // changed what the lines hold, such as visibility and shortcuts.
        EXPECT_EQ(Described(*bar).size(), full.size());
    }
}

}  // namespace
