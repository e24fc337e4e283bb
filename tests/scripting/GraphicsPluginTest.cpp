// The plug-in object read from its settings document: which documents give a valid plug-in and
// which script, the items the window gets (order, gaps, missing parts, slider bounds, colours,
// lists), and the answer of the settings window.
#include "PluginTestSupport.h"

#include <tuple>

namespace {

// Each test writes a settings document, builds a GraphicsPlugin from it and reads back what it
// understood. Where a settings window opens, the fixture's drive callback plays the user and
// windowsShown counts the windows.
class GraphicsPluginTest : public PluginTest {};

TEST_F(GraphicsPluginTest, DocumentsAndTheirScripts) {
    // A valid plug-in needs a matching document name, an accepted CompVersion or no tag at all,
    // and a script. The script comes from Script when that is not empty, otherwise from a file
    // named by ScriptFile that ends in .zus and lies directly beside the document.
    const struct {
        const char* what;
        QStringList lines;
        QString scriptName;
        QByteArray script;
        const char* compTag;
        bool valid;
        // The expected script text; empty in the cases that are refused.
        QString source;
        // True where the text came from the file. Naming a ScriptFile is not enough: in the first
        // case Script wins and the file is not reported.
        bool fromFile;
        bool hasSetting;
    } cases[] = {
        {"Script wins over ScriptFile", {"Script=[Print \"doc\"]", "ScriptFile=[script.zus]"}, "script.zus", "Print \"file\"",
         "!CompVersion=[100]", true, "Print \"doc\"", false, false},
        {"an empty Script falls back", {"Script=[]", "ScriptFile=[script.zus]", "HasSetting=[True]"}, "script.zus", "Print 1",
         "!CompVersion=[100]", true, "Print 1", true, true},
        {"a .txt script file is refused", {"ScriptFile=[script.txt]"}, "script.txt", "Print 1", "!CompVersion=[100]", false, "", false, false},
        {"the ending ignores case", {"ScriptFile=[Script.ZUS]", "HasSetting=[true]"}, "Script.ZUS", "Print 2", "!CompVersion=[100]",
         true, "Print 2", true, true},
        {"CompVersion 101 is refused", {"Script=[Print 1]"}, "", "", "!CompVersion=[101]", false, "", false, false},
        {"the editor's form without a tag", {"Script=[Print 1]", "HasSetting=[True]"}, "", "", "", true, "Print 1", false, true},
        {"HasSetting False", {"Script=[Print 1]", "HasSetting=[False]"}, "", "", "!CompVersion=[100]", true, "Print 1", false, false},
        {"a traversing ScriptFile", {"ScriptFile=[../outside.zus]"}, "", "", "!CompVersion=[100]", false, "", false, false},
        {"a ScriptFile with a folder", {"ScriptFile=[sub/inner.zus]"}, "sub/inner.zus", "Print 1", "!CompVersion=[100]", false, "",
         false, false},
        {"a missing script file", {"ScriptFile=[none.zus]"}, "", "", "!CompVersion=[100]", false, "", false, false},
        {"a folder named like a script", {"ScriptFile=[dir.zus]"}, "dir.zus/x", "", "!CompVersion=[100]", false, "", false, false},
    };
    // Made for the traversing ScriptFile case, which has to be refused and must not deliver this
    // text.
    MakeFile(QStringLiteral("outside.zus"), "Print \"outside\"");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name per case, p0, p1 and so on, keeps one case's script file from serving
        // another.
        const QString name = QStringLiteral("p%1").arg(n++);
        const FolderItem doc = MakePlugin(name, c.lines, c.scriptName, c.script, c.compTag);
        GraphicsPlugin plugin(doc);
        EXPECT_EQ(plugin.IsValid(), c.valid);
        // GetSource is the script ready to run. With settings it stays empty until a window has
        // been confirmed, whereas Source gives the plain script at once.
        EXPECT_EQ(plugin.GetSource(), c.hasSetting ? QString() : c.source) << "before any window";
        EXPECT_EQ(plugin.Source(), c.source);
        EXPECT_EQ(plugin.HasSettings(), c.hasSetting);
        EXPECT_EQ(plugin.GetScriptFile().IsNull(), !c.fromFile);
        EXPECT_EQ(plugin.GetPluginDirectory(), c.valid ? doc.Parent() : FolderItem());
        if (c.valid) {
            EXPECT_EQ(plugin.Name, name);
        }
        // A valid plug-in without settings answers true without showing a window. One with
        // settings opens a window that is not confirmed here, and an invalid one has nothing to
        // run, so both answer false.
        EXPECT_EQ(plugin.OpenSettingWindow(nullptr), c.valid && !c.hasSetting) << "a window shown answers \"\" here";
    }
    // The three are the cases with HasSetting: the empty Script, the ending in capitals and the
    // document without a tag.
    EXPECT_EQ(windowsShown, 3) << "only the plug-ins with settings showed a window";
    // Format, version and script are fine here, so the document name alone decides.
    GraphicsPlugin other(MakeFile(QStringLiteral("o/pluginsetting.ppref"),
                                  "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\n!DocumentVersion=[100]\nScript=[Print 1]\n"));
    EXPECT_FALSE(other.IsValid()) << "another document name";
    EXPECT_FALSE(GraphicsPlugin(Item(QStringLiteral("none/pluginsetting.ppref"))).IsValid());
    GraphicsPlugin lower(MakeFile(QStringLiteral("l/pluginsetting.ppref"),
                                  "!Format=[PlanePrefs]\n!DocumentName=[class:graphicsplugin]\n!DocumentVersion=[100]\nScript=[Print 1]\n"));
    EXPECT_TRUE(lower.IsValid()) << "the document name ignores case";
}

TEST_F(GraphicsPluginTest, ChoosingAPluginWhoseScriptIsMissingSaysWhy) {
    const struct {
        const char* what;
        QStringList lines;
        QString scriptName;
        QByteArray script;
        // An empty script file gets the same message as a missing one, since neither yields a
        // script. A document that names no file gets the general text.
        const char* explanation;  // the message's second part; "" for no message
    } cases[] = {
        {"a missing script file", {"ScriptFile=[none.zus]", "HasSetting=[True]"}, "", "", "スクリプトファイル「none.zus」が見つかりません。"},
        {"an empty script file", {"ScriptFile=[empty.zus]"}, "empty.zus", "", "スクリプトファイル「empty.zus」が見つかりません。"},
        {"no script at all", {"Script=[]"}, "", "", "スクリプトがありません。"},
        {"a working plug-in", {"Script=[Print 1]"}, "", "", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("m%1").arg(n++);
        GraphicsPlugin plugin(MakePlugin(name, c.lines, c.scriptName, c.script, "!CompVersion=[100]"));
        // Requests pile up over the loop, so the count before the call is needed to see whether
        // this case added one.
        const size_t before = messages.Requests().size();
        plugin.OpenSettingWindow(nullptr);
        const QString explanation = QString::fromUtf8(c.explanation);
        if (explanation.isEmpty()) {
            EXPECT_EQ(messages.Requests().size(), before);
            continue;
        }
        ASSERT_EQ(messages.Requests().size(), before + 1);
        // The message has two parts, parted by two carriage returns: which plug-in cannot run, and
        // why.
        EXPECT_EQ(messages.Requests().back().message,
                  QStringLiteral("プラグイン「") + name + QStringLiteral("」を実行できません") + QChar(13) + QChar(13) + explanation);
    }
}

TEST_F(GraphicsPluginTest, ItemsTheWindowGets) {
    // Number 8 is missing, so reading stops there and AfterGap is not reached although it is
    // complete. NoCaption and Odd, with its kind Checkbox, are skipped without ending the list.
    const FolderItem doc = MakePlugin(
        QStringLiteral("items"),
        {"Script=[Print 1]", "HasSetting=[True]", "Item(0)=[Level]", "Item(1)=[Tint]", "Item(2)=[NoCaption]", "Item(3)=[Low]",
         "Item(4)=[Letters]", "Item(5)=[Choice]", "Item(6)=[Odd]", "Item(7)=[Huge]", "Item(9)=[AfterGap]",
         "Level.Type=[slider]", "Level.Caption=[Level]", "Level.Value=[150]",
         "Tint.Type=[ColorWell]", "Tint.Caption=[Tint]", "Tint.Value=[RGB(255,0,0)]",
         "NoCaption.Type=[EditField]", "NoCaption.Value=[x]",
         "Low.Type=[Slider]", "Low.Caption=[Low]", "Low.Value=[-20]",
         "Letters.Type=[Slider]", "Letters.Caption=[L]", "Letters.Value=[abc]", "Letters.Maximum=[7.9]",
         "Choice.Type=[PopupMenu]", "Choice.Caption=[C]", "Choice.Value=[B]", "Choice.List=[A,,B]",
         "Odd.Type=[Checkbox]", "Odd.Caption=[O]", "Odd.Value=[1]",
         "Huge.Type=[Slider]", "Huge.Caption=[H]", "Huge.Value=[1e20]", "Huge.Minimum=[-1e20]",
         "AfterGap.Type=[EditField]", "AfterGap.Caption=[G]", "AfterGap.Value=[g]"});
    GraphicsPlugin plugin(doc);
    ASSERT_TRUE(plugin.IsValid());
    const std::vector<GraphicsPlugin::Item> items = plugin.SettingItems();
    QStringList names;
    for (const auto& item : items) names << item.name;
    EXPECT_EQ(names, QStringList({"Level", "Tint", "Low", "Letters", "Choice", "Huge"}))
        << "a missing caption and an unknown kind are left out; the list ends at the first gap";
    const struct {
        // The bounds start as 0 and 100 and widen to take in the value: 150 raises the maximum,
        // -20 lowers the minimum. "abc" reads as 0 and a maximum of 7.9 is cut to 7. 1e20 and
        // -1e20 are held at the ends of the 32-bit range. The indexes count the items kept, so
        // Huge is 5.
        int index;
        int32_t value, minimum, maximum;
    } sliders[] = {{0, 150, 0, 150}, {2, -20, -20, 100}, {3, 0, 0, 7}, {5, INT32_MAX, INT32_MIN, INT32_MAX}};
    for (const auto& s : sliders) {
        SCOPED_TRACE(items[size_t(s.index)].name.toStdString());
        // Level's type is written "slider" in the document; the item carries the usual spelling.
        EXPECT_EQ(items[size_t(s.index)].kind, QStringLiteral("Slider"));
        EXPECT_EQ(items[size_t(s.index)].sliderValue, s.value);
        EXPECT_EQ(items[size_t(s.index)].minimum, s.minimum);
        EXPECT_EQ(items[size_t(s.index)].maximum, s.maximum);
    }
    EXPECT_EQ(std::make_tuple(items[1].color.Red, items[1].color.Green, items[1].color.Blue), std::make_tuple(uint8_t(255), uint8_t(0), uint8_t(0)));
    // The list is handed on as written, with its empty middle entry.
    EXPECT_EQ(items[4].list, QStringLiteral("A,,B"));
}

// Parts are held within their range and missing ones count as 0: RGB(300,-5,20) gives 255, 0, 20.
// For HSV(2,-1,0.5) the saturation becomes 0, which leaves a grey of 127.5, rounded up to 128.
// CMY(-3,4,0) becomes 0, 1, 0 and so 255, 0, 255. An unknown form or a text too short to hold one
// gives black.
TEST_F(GraphicsPluginTest, ColourForms) {
    const struct {
        const char* value;
        uint8_t r, g, b;
    } cases[] = {
        {"RGB(255,0,0)", 255, 0, 0},     {"RGB(255)", 255, 0, 0},          {"rgb(1,2,3)", 1, 2, 3},
        {"RGB(300,-5,20)", 255, 0, 20},  {"HSV(0,1,1)", 255, 0, 0},        {"HSV(0.5,1,1)", 0, 255, 255},
        {"HSV(2,-1,0.5)", 128, 128, 128}, {"CMY(0,1,1)", 255, 0, 0},       {"CMY(0.5,0,1)", 128, 255, 0},
        {"CMY(-3,4,0)", 255, 0, 255},    {"XYZ(1,2,3)", 0, 0, 0},          {"", 0, 0, 0},
        {"RG", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Color color = GraphicsPlugin::ReadColor(QString::fromLatin1(c.value));
        EXPECT_EQ(color.Red, c.r) << c.value;
        EXPECT_EQ(color.Green, c.g) << c.value;
        EXPECT_EQ(color.Blue, c.b) << c.value;
    }
}

TEST_F(GraphicsPluginTest, TheWindowsAnswerIsTheScriptAndACancelForgetsIt) {
    const FolderItem doc = MakePlugin(QStringLiteral("answer"),
                                      {"Script=[Print Str(Level)]", "HasSetting=[True]", "PluginInfo=[情報]", "Item(0)=[Level]",
                                       "Level.Type=[Slider]", "Level.Caption=[Level]", "Level.Value=[7]"});
    GraphicsPlugin plugin(doc);
    QString title, info;
    // The title and the info text are read before the click, while the window is still open.
    drive = [&](TSGraphicsPluginWindow& w) {
        title = w.windowTitle();
        info = w.STPluginInfo()->text();
        w.PushButton1()->click();
    };
    // The checks below need a confirmed window, so the test stops here if the answer was no.
    ASSERT_TRUE(plugin.OpenSettingWindow(Filled(10, 10, qRgb(1, 2, 3))));
    EXPECT_EQ(title, QStringLiteral("answer"));
    EXPECT_EQ(info, QStringLiteral("情報"));
    const QString script = plugin.GetSource();
    // The confirmed script is the plug-in's own text with a head in front: the declarations, then
    // one assignment per setting, with lines ended by carriage returns. Level is 7 because the
    // slider was not moved.
    EXPECT_TRUE(script.startsWith(QStringLiteral("Dim IsPreviewRun as Boolean\rDim Level as Integer\r\r\rIsPreviewRun = False\rLevel = 7\r\r\r")))
        << script.toStdString();
    EXPECT_TRUE(script.endsWith(QStringLiteral("Print Str(Level)")));
    // Running the result shows that the generated head compiles together with the plug-in's
    // script.
    EXPECT_EQ(RunScript(script, QStringLiteral("Graphics"), Filled(2, 2, 0)), QStringLiteral("7"));

    // The second button cancels. The same plug-in object is used again, so the script confirmed
    // earlier is still stored when this window opens and has to be dropped.
    drive = [](TSGraphicsPluginWindow& w) { w.PushButton2()->click(); };
    EXPECT_FALSE(plugin.OpenSettingWindow(nullptr));
    EXPECT_EQ(plugin.GetSource(), QString()) << "a cancel after a confirmed window";
}

}  // namespace
