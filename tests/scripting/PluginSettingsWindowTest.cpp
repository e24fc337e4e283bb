// The settings window offscreen: its size and rows, the pop-up rows, the keys and buttons, the
// fitted preview, the preview following the values, the lock while the script is edited, and a
// runaway plug-in stopped while the window stays usable.
#include "PluginTestSupport.h"
#include "framework/Hook.h"
#include "scripting/TSGraphicsPluginCodeEditor.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "controls/ColorWell.h"
#include "support/QtWaits.h"

namespace {

// Drives the plug-in settings window directly or through GraphicsPlugin and checks its layout,
// input handling and live preview. Most tests create rows with the CreateElement methods, hand
// over a script and a picture with InitWithScript, which runs the first preview before it returns,
// and then change a control and compare PreviewRuns with the expected count. Tests that go through
// OpenSettingWindow meet the window inside the modal hook of the base fixture, except for the one
// that lets the real modal loop run.
class PluginSettingsWindowTest : public PluginTest {};

// A missing widget gives a null rectangle, so the comparison fails with a readable message instead
// of a crash.
QRect Geometry(QWidget* w) { return w ? w->geometry() : QRect(); }

TEST_F(PluginSettingsWindowTest, HeightsAndRows) {
    TSGraphicsPluginWindow empty;
    EXPECT_EQ(empty.size(), QSize(488, 309));
    // Both buttons sit 40 above the bottom edge: 309 - 40 = 269 here, and 340 - 40 = 300 in the
    // taller window below.
    EXPECT_EQ(Geometry(empty.PushButton1()), QRect(386, 269, 80, 20));
    EXPECT_EQ(Geometry(empty.PushButton2()), QRect(294, 269, 80, 20));
    EXPECT_FALSE(empty.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(empty.PushButton1()->isDefault());

    TSGraphicsPluginWindow six;
    for (int i = 0; i < 6; ++i) six.CreateElement_Slider(QStringLiteral("S%1").arg(i), QStringLiteral("s"), 3, 0, 10);
    // LastElement_X is a vertical position despite its last letter. Rows start at 50 and a slider
    // row takes 45, so six of them end at 50 + 6 * 45 = 320, and the window height comes to 20
    // more.
    EXPECT_EQ(six.LastElement_X, 320);
    EXPECT_EQ(six.height(), 340);
    EXPECT_EQ(Geometry(six.PushButton1()), QRect(386, 300, 80, 20)) << "the buttons keep to the bottom";
    // The Item accessors count from 1 within their own kind of control, whereas ItemList further
    // down is indexed from 0.
    EXPECT_EQ(six.Item_SliderVal(6)->text(), QStringLiteral("3"));

    const struct {
        const char* kind;
        // Where a single row of this kind ends when it starts at 50: a slider takes 45, a file
        // selector 46 and the other three 36.
        int end;
    } rows[] = {{"Slider", 95}, {"FileSelector", 96}, {"EditField", 86}, {"PopupMenu", 86}, {"ColorWell", 86}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        TSGraphicsPluginWindow w;
        const QString kind = QString::fromLatin1(row.kind);
        if (kind == QLatin1String("Slider")) w.CreateElement_Slider("n", "Cap", 5, 0, 9);
        if (kind == QLatin1String("FileSelector")) w.CreateElement_FileSelector("n", "Cap", "/tmp/x");
        if (kind == QLatin1String("EditField")) w.CreateElement_EditField("n", "Cap", "v");
        if (kind == QLatin1String("PopupMenu")) w.CreateElement_PopupMenu("n", "Cap", "v", "v");
        if (kind == QLatin1String("ColorWell")) w.CreateElement_ColorWell("n", "Cap", Color(1, 2, 3));
        EXPECT_EQ(w.LastElement_X, row.end);
        EXPECT_EQ(Geometry(w.Item_Caption(1)), QRect(232, 50, 80, 20));
        EXPECT_EQ(w.Item_Caption(1)->text(), QStringLiteral("Cap :"));
        // The window is not shown in this test, so isVisible would be false for its children;
        // isVisibleTo tells whether they would appear along with it.
        EXPECT_TRUE(w.Item_Caption(1)->isVisibleTo(&w));
        // One entry for the row, even for kinds made of several widgets, such as the slider with
        // its value label.
        ASSERT_EQ(w.ItemList.size(), 1u);
        EXPECT_EQ(w.ItemList[0]->x(), 324);
        EXPECT_TRUE(w.ItemList[0]->isVisibleTo(&w));
    }
    TSGraphicsPluginWindow mixed;
    mixed.CreateElement_Slider("a", "a", 1, 0, 9);
    mixed.CreateElement_FileSelector("b", "b", "/tmp/x");
    EXPECT_EQ(Geometry(mixed.Item_Slider(1)), QRect(324, 54, 128, 16));
    EXPECT_EQ(Geometry(mixed.Item_SliderVal(1)), QRect(324, 70, 130, 20));
    // The second row begins at 95, exactly where the slider row ended. Its index is still 1
    // because it is the first file selector.
    EXPECT_EQ(Geometry(mixed.Item_File(1)), QRect(324, 95, 130, 20));
    EXPECT_EQ(Geometry(mixed.Item_FileButton(1)), QRect(391, 119, 69, 20));
    // 95 from the slider row plus 46 for the file selector gives 141.
    EXPECT_EQ(mixed.LastElement_X, 141);
}

TEST_F(PluginSettingsWindowTest, PopupRowsAndSelection) {
    // The cases fix how a list is split and matched. Empty entries are dropped, but spaces and
    // duplicates stay. With duplicates the last match is selected, so X in "X, Y,X" gives row 2. A
    // value that is not listed falls back to row 0, and an empty list leaves the combo box at -1.
    const struct {
        const char* list;
        const char* value;
        QStringList rows;
        int selected;
    } cases[] = {
        {",A,,B,", "B", {"A", "B"}, 1},
        {"X, Y,X", "X", {"X", " Y", "X"}, 2},
        {"A,B", "none", {"A", "B"}, 0},
        {"", "v", {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        TSGraphicsPluginWindow w;
        w.CreateElement_PopupMenu("p", "p", c.value, c.list);
        QStringList rows;
        for (int i = 0; i < w.Item_Popup(1)->count(); ++i) rows << w.Item_Popup(1)->itemText(i);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(w.Item_Popup(1)->currentIndex(), c.selected);
    }
}

TEST_F(PluginSettingsWindowTest, KeysAndButtons) {
    const FolderItem doc = MakePlugin(QStringLiteral("keys"), {"Script=[Print 1]", "HasSetting=[True]"});
    const struct {
        const char* what;
        std::function<void(TSGraphicsPluginWindow&)> act;
        bool confirmed;
    } cases[] = {
        {"Return runs", [](TSGraphicsPluginWindow& w) { QTest::keyClick(&w, Qt::Key_Return); }, true},
        {"Escape cancels", [](TSGraphicsPluginWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
        {"実行", [](TSGraphicsPluginWindow& w) { w.PushButton1()->click(); }, true},
        {"キャンセル", [](TSGraphicsPluginWindow& w) { w.PushButton2()->click(); }, false},
    };
    // Puts an empty hook in place of the fixture's for this test, so that OpenSettingWindow enters
    // its real modal loop.
    ScopedHook<&TSGraphicsPluginWindow::SetModalHookForTesting> keep;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so a source left by a confirmed run cannot show up in a
        // cancelled one.
        GraphicsPlugin plugin(doc);
        // The real modal showing: the act comes from the event loop the window runs.
        QTimer::singleShot(0, [&c] {
            // The timer is queued before the blocking call and fires inside the window's loop,
            // where the window is the active modal widget. A failed ASSERT leaves this lambda, not
            // the test.
            auto* w = qobject_cast<TSGraphicsPluginWindow*>(QApplication::activeModalWidget());
            ASSERT_TRUE(w);
            c.act(*w);
        });
        // The answer tells whether the user confirmed. Only then does the plug-in have a source:
        // the preview flag set to False, followed by the script. This plug-in defines no items, so
        // no parameter lines stand between them.
        EXPECT_EQ(plugin.OpenSettingWindow(nullptr), c.confirmed);
        const QString script = plugin.GetSource();
        if (c.confirmed)
            EXPECT_EQ(script, QStringLiteral("Dim IsPreviewRun as Boolean\r\r\rIsPreviewRun = False\r\r\rPrint 1"));
        else
            EXPECT_EQ(script, QString());
    }
}

TEST_F(PluginSettingsWindowTest, ThePreviewFitsThePicture) {
    // The picture is scaled to fit a 200 by 200 frame, small ones upwards too, and centred. For
    // 1000 by 500 the height becomes 100 and the top (200 - 100) / 2 = 50. For 3 by 7 the width is
    // 85.7, cut to 85, and the left edge 57.5, cut to 57.
    const struct {
        int w, h;
        QRect drawn;
    } cases[] = {{1000, 500, QRect(0, 50, 200, 100)}, {50, 100, QRect(50, 0, 100, 200)}, {300, 300, QRect(0, 0, 200, 200)},
                 {3, 7, QRect(57, 0, 85, 200)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        TSGraphicsPluginWindow w;
        w.InitWithScript(QStringLiteral("Print 1"), QStringLiteral("t"), QStringLiteral("i"), Filled(c.w, c.h, qRgb(255, 0, 0)), FolderItem());
        ASSERT_TRUE(w.Preview);
        const QImage& image = w.Preview->Image();
        // Grows to the bounding box of the red pixels, since uniting a null rectangle with another
        // gives the other. The thresholds leave some room for colours that are not pure red.
        QRect red;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 50) red |= QRect(x, y, 1, 1);
        EXPECT_EQ(red, c.drawn);
        // Opposite corners are compared because a picture narrower or lower than the frame leaves
        // both uncovered. The square case fills the frame, so there the sum of green must be 0.
        EXPECT_EQ(qGreen(image.pixel(0, 0)) + qGreen(image.pixel(199, 199)) > 0, c.drawn.width() < 200 || c.drawn.height() < 200)
            << "the margins keep the new picture's content";
    }
}

TEST_F(PluginSettingsWindowTest, ThePreviewFollowsTheValues) {
    TSGraphicsPluginWindow w;
    w.CreateElement_Slider(QStringLiteral("Level"), QStringLiteral("Level"), 10, 0, 255);
    w.CreateElement_EditField(QStringLiteral("Word"), QStringLiteral("Word"), QStringLiteral("a"));
    w.CreateElement_PopupMenu(QStringLiteral("Pick"), QStringLiteral("Pick"), QStringLiteral("A"), QStringLiteral("A,B"));
    w.CreateElement_ColorWell(QStringLiteral("Tint"), QStringLiteral("Tint"), Color(0, 0, 0));
    w.CreateElement_FileSelector(QStringLiteral("Path"), QStringLiteral("Path"), QStringLiteral("/x"));
    EXPECT_EQ(w.PreviewRuns(), 0) << "no script before InitWithScript";
    // Shortens the typing delay so that the wait near the end of the test stays brief.
    w.Timer1()->setInterval(20);
    const QString script = QStringLiteral("Dim X, Y As Integer\rFor Y = 0 To Height - 1\rFor X = 0 To Width - 1\r"
                                          "Rof(X, Y) = Level\rNext\rNext");
    w.InitWithScript(script, QStringLiteral("t"), QString(), Filled(10, 10, qRgb(0, 0, 0)), FolderItem());
    EXPECT_EQ(w.PreviewRuns(), 1);
    ASSERT_TRUE(w.Canvas1()->Backdrop());
    // The slider starts at 10 and the script copies Level into red, so the pixel's red value tells
    // which setting the preview ran with.
    EXPECT_EQ(qRed(w.Canvas1()->Backdrop()->Image().pixel(100, 100)), 10);
    EXPECT_EQ(qRed(w.Preview->Image().pixel(100, 100)), 0) << "the fitted picture itself is never drawn on";

    w.Item_Slider(1)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.Item_SliderVal(1)->text(), QStringLiteral("11"));
    EXPECT_EQ(w.PreviewRuns(), 2);
    EXPECT_EQ(qRed(w.Canvas1()->Backdrop()->Image().pixel(100, 100)), 11);
    // The page step adds 20, from 11 to 31, and counts as run 3, which is why the pop-up change
    // below arrives at 4.
    w.Item_Slider(1)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(w.Item_SliderVal(1)->text(), QStringLiteral("31"));

    w.Item_Popup(1)->setCurrentIndex(1);
    EXPECT_EQ(w.PreviewRuns(), 4);
    // Stands in for the colour dialog: it writes the chosen colour through the reference and
    // returns true for accepted.
    ScopedHook<&ColorWell::SetPicker> keep([](Color& c, const QString&, QWidget*) {
        c = Color(9, 9, 9);
        return true;
    });
    w.Item_ColorWell(1)->OpenSelector();
    EXPECT_EQ(w.PreviewRuns(), 5);
    EXPECT_TRUE(w.CreateParamStr(true).contains(QStringLiteral("Tint = RGB(9,9,9)")));

    QString answer;
    // The lambda reads answer by reference, so the test changes the reply between clicks. An empty
    // string stands for a cancelled dialog.
    ScopedHook<&TSGraphicsPluginWindow::SetFileChooserForTesting> chooser([&](QWidget*) { return answer; });
    w.Item_FileButton(1)->click();
    EXPECT_EQ(w.PreviewRuns(), 5) << "a cancelled dialog changes nothing";
    EXPECT_EQ(w.Item_File(1)->text(), QStringLiteral("/x"));
    // The name contains double quotes, which must come back in the field unaltered.
    answer = Path(QStringLiteral("chosen \"file\".png"));
    w.Item_FileButton(1)->click();
    EXPECT_EQ(w.PreviewRuns(), 6);
    EXPECT_EQ(w.Item_File(1)->text(), answer);

    // Typing restarts the single-shot timer: one preview follows the burst.
    w.show();
    w.Item_EditField(1)->setFocus();
    const int before = w.PreviewRuns();
    QTest::keyClicks(w.Item_EditField(1), QStringLiteral("bcd"));
    // The keys have restarted the timer but it has not fired, so the run count is still the one
    // taken before typing.
    EXPECT_TRUE(w.Timer1()->isActive());
    EXPECT_EQ(w.PreviewRuns(), before);
    QTRY_COMPARE_WITH_TIMEOUT(w.PreviewRuns(), before + 1, 2000);
    // Waits three more intervals of 20 ms, long enough for a second, unwanted run to show up.
    QTest::qWait(60);
    EXPECT_EQ(w.PreviewRuns(), before + 1);
    w.hide();
}

TEST_F(PluginSettingsWindowTest, APreviewsErrorIsShownOnceNotAtEverySliderStep) {
    const struct {
        const char* what;
        QString script;
        const char* shown;
    } cases[] = {
        {"compile error", QStringLiteral("Rof(0, 0) = Level\nThis is not a script"), "line : 1" "\r"},
        {"run-time error", QStringLiteral("Dim a(2) As Integer\na(5) = Level"), "内容："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSGraphicsPluginWindow w;
        w.CreateElement_Slider(QStringLiteral("Level"), QStringLiteral("Level"), 10, 0, 255);
        // The recorder is shared by the cases, so counts are taken relative to this one.
        const size_t before = messages.Requests().size();
        w.InitWithScript(c.script, QStringLiteral("t"), QString(), Filled(10, 10, qRgb(0, 0, 0)), FolderItem());
        for (int i = 0; i < 3; ++i) w.Item_Slider(1)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // One run from InitWithScript and three from the slider steps. The failed runs count as
        // well.
        EXPECT_EQ(w.PreviewRuns(), 4);
        ASSERT_EQ(messages.Requests().size(), before + 1) << "one box for four previews";
        const MessageRequest& box = messages.Requests().back();
        // The expected text may stand anywhere in the message or open the explanation, since the
        // two kinds of error place it differently.
        EXPECT_TRUE(box.message.contains(QString::fromUtf8(c.shown)) || box.explanation.startsWith(QString::fromUtf8(c.shown)))
            << box.message.toStdString() << " / " << box.explanation.toStdString();
        // A changed script may fail anew and says so.
        w.OrgSource = c.script + QStringLiteral("\n");
        // The added line break leaves the fault as it was but makes the script text differ, and
        // that is enough for one more box.
        w.Item_Slider(1)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(messages.Requests().size(), before + 2);
    }
}

TEST_F(PluginSettingsWindowTest, TheLockKeepsTheWindowOpen) {
    TSGraphicsPluginWindow w;
    w.show();
    w.PBEdit()->click();
    // The button opened a script editor, which locks the window while it is open.
    QPointer<TSGraphicsPluginCodeEditor> editor = w.findChild<TSGraphicsPluginCodeEditor*>();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(w.IsLocked);
    w.PushButton1()->click();
    w.PushButton2()->click();
    QTest::keyClick(&w, Qt::Key_Escape);
    // Run, cancel and Escape are each refused with this message, hence three.
    EXPECT_EQ(messages.CountHolding(QStringLiteral("このプラグインのスクリプトは編集中です。先に編集ウインドウを閉じてください")), 3);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.IsUserSelectOK);
    // Closing the editor must release the lock before close returns, as the next line checks it
    // without running the event loop.
    editor->close();
    EXPECT_FALSE(w.IsLocked);
    w.PushButton1()->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.IsUserSelectOK);
}

TEST_F(PluginSettingsWindowTest, TheEditButtonFollowsTheScriptFile) {
    const FolderItem doc = MakePlugin(QStringLiteral("withfile"), {"ScriptFile=[s.zus]", "HasSetting=[True]"}, QStringLiteral("s.zus"),
                                      "Print 1");
    const FolderItem inDoc = MakePlugin(QStringLiteral("indoc"), {"Script=[Print 1]", "HasSetting=[True]"});
    bool visible = false;
    // The window is looked at inside the hook, while it is open. The two expected results differ,
    // so a hook that did not run the first or the second time would leave the wrong value behind.
    drive = [&](TSGraphicsPluginWindow& w) { visible = w.PBEdit()->isVisibleTo(&w); };
    GraphicsPlugin(doc).OpenSettingWindow(nullptr);
    EXPECT_TRUE(visible);
    GraphicsPlugin(inDoc).OpenSettingWindow(nullptr);
    EXPECT_FALSE(visible);
}

// Each script would run without end, ask for far too much or reach for a file outside its folder.
// The limits are checked by the clock: previews run inside the call that starts them, so the
// elapsed time covers the complete run.
TEST_F(PluginSettingsWindowTest, HostilePreviewsEndAndTheWindowStaysUsable) {
    MakeFile(QStringLiteral("secret.txt"), "secret");
    const struct {
        const char* what;
        QString script;
    } cases[] = {
        {"endless loop", QStringLiteral("Dim i As Integer\rWhile True\ri = i + 1\rWend")},
        {"deep recursion", QStringLiteral("Function F(n As Integer) As Integer\rReturn F(n + 1)\rEnd Function\rPrint Str(F(0))")},
        {"huge string", QStringLiteral("Dim s As String\rs = \"x\"\rWhile True\rs = s + s\rWend")},
        {"huge picture", QStringLiteral("Print Str(Graphics_NewPicture(\"big\", 100000, 100000))")},
        {"reading outside", QStringLiteral("Print TS_ReadTextFile(\"../secret.txt\")")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSGraphicsPluginWindow w;
        w.CreateElement_Slider("Level", "Level", 1, 0, 9);
        QElapsedTimer clock;
        clock.start();
        w.InitWithScript(c.script, QStringLiteral("t"), QString(), Filled(20, 20, qRgb(0, 0, 0)), FolderItem());
        EXPECT_LT(clock.elapsed(), 3000);
        ASSERT_TRUE(w.Canvas1()->Backdrop()) << "the preview shows what the script left";
        clock.restart();
        // The value goes from 1 to 2, which starts a second preview and shows that the first one's
        // forced end did not block later ones.
        w.Item_Slider(1)->setValue(2);
        EXPECT_LT(clock.elapsed(), 3000) << "a later preview too";
        EXPECT_EQ(w.PreviewRuns(), 2);
    }
}

}  // namespace
