// Menu handlers by name and the order a chosen item is offered in: the focused control (and the
// controls holding it), the front window, then the application.
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

#include "commands/MenuDispatch.h"
#include "commands/MenuHandlerOwner.h"
#include "commands/MenuHandlerTable.h"
#include "support/QtWaits.h"

namespace {

// A widget with a handler table of its own (a grid panel, a window).
class OwningWidget : public QWidget, public MenuHandlerOwner {
public:
    explicit OwningWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : QWidget(parent, flags) {}
    // Returns the member itself by reference, so a handler put straight into `table` is the one a
    // caller of the interface finds.
    MenuHandlerTable& MenuHandlers() override { return table; }
    MenuHandlerTable table;
};

// One table takes three handlers and is then asked for them under other spellings. The answer of
// Run is the handler's own answer, and a name without a handler gives false as well, so Has is
// needed to tell the two apart.
TEST(MenuHandlerTableTest, NamesIgnoreCaseArraysGetTheIndexAndFalseMeansUnhandled) {
    MenuHandlerTable table;
    std::vector<QString> ran;
    // Starts at a value no call here passes, so a handler that never ran can't look like one that
    // got its index.
    int gotIndex = -2;
    table.Add(QStringLiteral("ViewSideBar"), [&] { ran.push_back(QStringLiteral("side")); return true; });
    // Declines index 0 but still stores it, which is how the Run with 0 below shows both that the
    // handler ran and that its false came back.
    table.AddArray(QStringLiteral("FileLabelItem"), [&](int index) { gotIndex = index; return index != 0; });
    table.Add(QStringLiteral("ViewGoFolder"), [] { return false; });

    EXPECT_TRUE(table.Run(QStringLiteral("ViewSidebar"))) << "the menu item's spelling reaches it";
    EXPECT_TRUE(table.Run(QStringLiteral("VIEWSIDEBAR")));
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_TRUE(table.Run(QStringLiteral("filelabelitem"), 5));
    EXPECT_EQ(gotIndex, 5);
    EXPECT_FALSE(table.Run(QStringLiteral("FileLabelItem"), 0));
    EXPECT_EQ(gotIndex, 0);
    EXPECT_FALSE(table.Run(QStringLiteral("ViewGoFolder"))) << "answered false";
    // Has looks at the registration, not at the answer: this handler has just returned false and
    // is still there.
    EXPECT_TRUE(table.Has(QStringLiteral("viewgofolder")));
    EXPECT_FALSE(table.Run(QStringLiteral("FileNew"))) << "none registered";
    EXPECT_FALSE(table.Has(QStringLiteral("FileNew")));

    // Three names were added; this one matches ViewSideBar in another case and takes it out, which
    // leaves two.
    table.Add(QStringLiteral("viewsidebar"), {});
    EXPECT_FALSE(table.Has(QStringLiteral("ViewSideBar"))) << "an empty handler removes the entry";
    EXPECT_EQ(table.Count(), 2);
}

class MenuDispatchTest : public ::testing::Test {
protected:
    // Gives the three levels overlapping names: EditSelectAll is in panel and window, EditCopy in
    // panel and application, ViewGoFolder in window and application. Handlers that decline call
    // Note first, so `reached` shows that they were asked.
    MenuDispatchTest() {
        window.table.Add(QStringLiteral("EditSelectAll"), [this] { return Note("window"); });
        window.table.Add(QStringLiteral("ViewGoFolder"), [this] { Note("window"); return false; });
        window.table.AddArray(QStringLiteral("FileExchangeTo"), [this](int i) { return Note("window " + QString::number(i)); });
        panel->table.Add(QStringLiteral("EditSelectAll"), [this] { return Note("panel"); });
        panel->table.Add(QStringLiteral("EditCopy"), [this] { Note("panel"); return false; });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        layout->addWidget(field);
        // The application table outlives a test, so it is copied here before an empty one takes
        // its place.
        m_app = MenuDispatch::ApplicationHandlers();
        MenuDispatch::ApplicationHandlers() = MenuHandlerTable();
        MenuDispatch::ApplicationHandlers().Add(QStringLiteral("ViewGoFolder"), [this] { return Note("application"); });
        MenuDispatch::ApplicationHandlers().Add(QStringLiteral("EditCopy"), [this] { return Note("application"); });
    }
    // The handlers added above capture this fixture, so they must be out of the application table
    // before it goes.
    ~MenuDispatchTest() override { MenuDispatch::ApplicationHandlers() = m_app; }

    // Returns true so that a handler can note itself and accept in one statement.
    bool Note(const QString& who) {
        reached << who;
        return true;
    }

    // Must stay declared before the controls, whose initialisers take its address. As their Qt
    // parent, directly or through the panel, it also deletes them.
    OwningWidget window{nullptr, Qt::Window};
    OwningWidget* panel = new OwningWidget(&window);
    QLineEdit* inPanel = new QLineEdit(panel);
    QLineEdit* field = new QLineEdit(&window);
    QStringList reached;

private:
    MenuHandlerTable m_app;
};

TEST_F(MenuDispatchTest, TheFocusedControlComesFirstThenTheWindowThenTheApplication) {
    struct Case {
        const char* what;
        QWidget* focus;
        QString name;
        int index;
        bool handled;
        QStringList reached;
    };
    // For EditCopy with the panel focused, the panel notes itself and declines, the window has no
    // such name, and the application accepts: panel, application. The line edit inside the panel
    // has no table, so its panel answers for it.
    const std::vector<Case> cases = {
        {"panel focused", panel, "editselectall", -1, true, {"panel"}},
        {"a control inside the panel", inPanel, "EditSelectAll", -1, true, {"panel"}},
        {"another control", field, "EditSelectAll", -1, true, {"window"}},
        {"no focus", nullptr, "EditSelectAll", -1, true, {"window"}},
        {"panel says no: window has none", panel, "EditCopy", -1, true, {"panel", "application"}},
        {"window says no", field, "ViewGoFolder", -1, true, {"window", "application"}},
        {"array member", field, "FileExchangeTo", 2, true, {"window 2"}},
        {"nobody", panel, "FileNew", -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is shared by the cases, so a leftover name would fail the next one.
        reached.clear();
        EXPECT_EQ(MenuDispatch::RunIn(&window, c.focus, c.name, c.index), c.handled);
        EXPECT_EQ(reached, c.reached);
    }
    reached.clear();
    EXPECT_TRUE(MenuDispatch::RunIn(nullptr, nullptr, QStringLiteral("EDITCOPY")));
    EXPECT_EQ(reached, QStringList({QStringLiteral("application")})) << "no window: the application alone";
}

TEST_F(MenuDispatchTest, TheActiveWindowAndItsFocusAreFoundByThemselves) {
    // Has the same name registered, so being asked by mistake would put "other" in the list.
    OwningWidget other(nullptr, Qt::Window);
    other.table.Add(QStringLiteral("EditSelectAll"), [this] { return Note("other"); });
    other.show();
    window.show();
    window.activateWindow();
    // Activation arrives through the event loop; without it the focus steps below would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    inPanel->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(inPanel));
    EXPECT_TRUE(MenuDispatch::Run(QStringLiteral("EditSelectAll")));
    // This field sits directly in the window, so no panel lies on the way up and the window's own
    // handler answers.
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    EXPECT_TRUE(MenuDispatch::Run(QStringLiteral("EditSelectAll")));
    // The list is not cleared between the two runs, so it holds both answers in order.
    EXPECT_EQ(reached, QStringList({QStringLiteral("panel"), QStringLiteral("window")})) << "the window behind never";
}

}  // namespace
