// The "Window", "Screen" and "Runtime" contexts: no window, closing and retargeting, window
// numbers, size setters, the screens and the live-object walk.
#include "ScriptingTestSupport.h"

#include "framework/Runtime.h"
#include "platform/WindowOrder.h"
#include "scripting/TSWindowContext.h"
#include "support/ScopedReset.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <memory>

namespace {

// Runs short scripts under one context at a time and compares what they print with the state Qt
// and WindowOrder report. Window scripts start with the front window as their target, so the order
// in which a test shows its windows decides the result: the one shown last is at index 0. The
// windows belong to the test bodies, while the window order is shared state that the fixture
// installs and resets.
class WindowContextTest : public ScriptingTest {
protected:
    WindowContextTest() { WindowOrder::Install(); }
    std::unique_ptr<QWidget> Shown(const char* title) {
        auto w = std::make_unique<QWidget>();
        w->setWindowTitle(QString::fromLatin1(title));
        w->resize(200, 100);
        w->show();
        // Puts the window in front explicitly, so the order does not depend on when the platform
        // reports an activation.
        WindowOrder::BringToFront(w.get());
        return w;
    }

private:
    // As a member it is constructed before the constructor body calls Install, and it is destroyed
    // only after the windows held by the test body are gone.
    ScopedReset<&WindowOrder::ResetForTesting> m_freshOrder;
};

// The setters, Close and Refresh come first to show that they do no harm without a target and that
// the script carries on to its Print.
TEST_F(WindowContextTest, WithoutAWindowTheFunctionsAnswerNeutrally) {
    const QString source = Lines({"Title = \"changed\"", "Width = 50", "Close", "Refresh",
                                  "Print Str(Window_Count) + \"|\" + Str(Width) + \"|\" + Title + \"|\" + Str(MacWindowPtr) + \"|\" + Str(BackColor) + \"|\" + Str(FullScreen)"});
    // In order: no windows, width 0, an empty title, window number 0, black and False.
    EXPECT_EQ(RunScript(source, QStringLiteral("Window")), QStringLiteral("0|0||0|&c000000|False"));
}

TEST_F(WindowContextTest, CloseTargetsTheNextFrontWindowAndUnknownNumbersClearTheTarget) {
    const auto back = Shown("back");
    const auto front = Shown("front");
    ASSERT_EQ(WindowOrder::Window(0), front.get());
    const QString source = Lines({"Dim r As String", "Dim n As Integer", "r = Title", "Window_SelectAtIndex 1", "n = MacWindowPtr",
                                  "Window_SelectAtIndex 0", "Close", "r = r + \",\" + Title + \",\" + Str(n = MacWindowPtr)",
                                  "Window_SelectByMacWindowPtr 987654", "r = r + \",\" + Title", "Window_SelectByMacWindowPtr n",
                                  "Print r + \",\" + Title"});
    // Traced: the title is "front"; index 1 selects "back", whose number goes into n; index 0
    // returns to "front", and Close moves the target to "back", whose number equals n. The number
    // 987654 matches no window, so the title is empty until n selects "back" again.
    EXPECT_EQ(RunScript(source, QStringLiteral("Window")), QStringLiteral("front,back,True,,back"));
    // Closing only hides the widget, which the unique_ptr still owns, so its number can be asked
    // for below.
    EXPECT_FALSE(front->isVisible());
    // Numbers are stable and distinct.
    EXPECT_EQ(TSWindowContext::MacWindowPtrOf(back.get()), TSWindowContext::MacWindowPtrOf(back.get()));
    EXPECT_NE(TSWindowContext::MacWindowPtrOf(back.get()), TSWindowContext::MacWindowPtrOf(front.get()));
}

// A window that keeps itself open when asked to close (it asked its user, who kept it).
class KeptOpen : public QWidget {
protected:
    // Ignoring the close event makes QWidget::close() fail and leaves the widget visible.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST_F(WindowContextTest, AWindowThatRefusesToCloseStaysInTheListAndStaysTheTarget) {
    const auto back = Shown("back");
    auto kept = std::make_unique<KeptOpen>();
    kept->setWindowTitle(QStringLiteral("kept"));
    kept->show();
    WindowOrder::BringToFront(kept.get());
    const QString source = Lines({"Close", "Print Str(Window_Count) + \",\" + Title"});
    // Both windows are still counted and the title is still that of the front one, so the refused
    // Close did not move the target on to "back".
    EXPECT_EQ(RunScript(source, QStringLiteral("Window")), QStringLiteral("2,kept"));
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(WindowOrder::Window(0), kept.get());
}

TEST_F(WindowContextTest, SizeSettersAndTheirCallForms) {
    const auto window = Shown("sized");
    const struct {
        const char* script;
        int width, height;
        const char* title;
    } cases[] = {
        {"Width = 321", 321, 100, "sized"},
        {"SetWidth 222", 222, 100, "sized"},
        {"Height = 150", 200, 150, "sized"},
        {"Title = \"x\"", 200, 100, "x"},
    };
    // The cases share one window, so size and title are put back each time. All three are then
    // checked, which catches a setter that changes more than its own property.
    for (const auto& c : cases) {
        window->resize(200, 100);
        window->setWindowTitle(QStringLiteral("sized"));
        RunScript(QString::fromLatin1(c.script), QStringLiteral("Window"));
        EXPECT_EQ(window->width(), c.width) << c.script;
        EXPECT_EQ(window->height(), c.height) << c.script;
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.title)) << c.script;
    }
    // The getter sees the new width within the same run. The statements are separated by CR here,
    // not LF.
    EXPECT_EQ(RunScript(QStringLiteral("Width = 260\rPrint Str(Width)"), QStringLiteral("Window")), QStringLiteral("260"));
}

class ScreenRuntimeContextTest : public ScriptingTest {};

TEST_F(ScreenRuntimeContextTest, TheScreenContextReadsThePrimaryScreenFirst) {
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QString expected = QStringLiteral("%1|%2x%3|%4|0")
                                 .arg(QGuiApplication::screens().size())
                                 .arg(primary->geometry().width())
                                 .arg(primary->geometry().height())
                                 .arg(primary->availableGeometry().width());
    // Screen_Count is one past the last valid index. Selecting it leaves no screen, so the second
    // Width reads 0, the last field of the expected text.
    const QString source = Lines({"Dim r As String", "r = Str(Screen_Count) + \"|\" + Str(Width) + \"x\" + Str(Height) + \"|\" + Str(AvailableWidth)",
                                  "Screen_SelectAtIndex Screen_Count", "Print r + \"|\" + Str(Width)"});
    EXPECT_EQ(RunScript(source, QStringLiteral("Screen")), expected);
}

TEST_F(ScreenRuntimeContextTest, TheRuntimeWalkNamesEveryLiveObjectsClass) {
    // A name is added only when it differs from the one before it, so objects of classes A, A, B
    // give "A;B;". This relies on objects of one class standing next to each other.
    const QString source = Lines({"Dim i As Integer", "Dim r As String", "For i = 0 To ObjectCount - 1",
                                  "If i = 0 Or ObjectClass(i) <> ObjectClass(i - 1) Then", "r = r + ObjectClass(i) + \";\"", "End If",
                                  "Next", "Print r + Str(ObjectID(0)) + Str(ObjectRefs(0)) + Str(ObjectID(ObjectCount)) + ObjectClass(-1)"});
    const QString printed = RunScript(source, QStringLiteral("Runtime"));
    QStringList classes = printed.split(QLatin1Char(';'));
    const QString tail = classes.takeLast();
    // What follows the last ";" is ID 1 and reference count 1 for the first object, ID 0 for an
    // index past the end, and an empty class name for index -1.
    EXPECT_EQ(tail, QStringLiteral("110"));
    // The runner and its context are alive while the script walks the objects, so both must be
    // found.
    EXPECT_TRUE(classes.contains(QStringLiteral("TavraZUScript")));
    EXPECT_TRUE(classes.contains(QStringLiteral("TSRuntimeContext")));
    QStringList sorted = classes;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // A class that turned up in two separate places would be listed twice and fail this comparison
    // too.
    EXPECT_EQ(classes, sorted) << "class by class in name order";
    // MemoryUsed is a number the allocator reports: a large allocation moves it.
    EXPECT_NE(RunScript(QStringLiteral("Print Str(MemoryUsed)"), QStringLiteral("Runtime")), QString());
}

}  // namespace
