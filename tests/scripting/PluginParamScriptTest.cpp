// The parameter script the settings window puts in front of a plug-in's script: its exact text,
// the forms of each kind, and texts that reach the script exactly as the rows show them.
#include "PluginTestSupport.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Builds settings windows without showing them and compares the script text they generate, or runs
// that text and compares what it prints. The generated text declares IsPreviewRun and one variable
// per element, then assigns them, and ends with OrgSource. GetScriptForPreview sets IsPreviewRun
// to True and GetScript sets it to False, while CreateParamStr gives the parameter part alone with
// the flag passed to it.
class PluginParamScriptTest : public PluginTest {};

// The generated lines end in a carriage return, so the text is split on that and not on a line
// feed.
const QChar CR(13);

TEST_F(PluginParamScriptTest, TheExampleByteForByte) {
    TSGraphicsPluginWindow w;
    w.CreateElement_Slider(QStringLiteral("Level"), QStringLiteral("Level"), 50, 0, 100);
    w.CreateElement_ColorWell(QStringLiteral("Tint"), QStringLiteral("Tint"), Color(255, 0, 0));
    w.OrgSource = QStringLiteral("first line of the plug-in's script");
    const QStringList lines = w.GetScriptForPreview().split(CR);
    // The two empty strings in each gap come from three carriage returns in a row: one ends the
    // last line and two stand alone. The elements appear in the order they were created, in both
    // blocks.
    const QStringList expected = {"Dim IsPreviewRun as Boolean", "Dim Level as Integer", "Dim Tint as Color", "", "",
                                  "IsPreviewRun = True", "Level = 50", "Tint = RGB(255,0,0)", "", "",
                                  "first line of the plug-in's script"};
    EXPECT_EQ(lines, expected);
}

TEST_F(PluginParamScriptTest, FormsOfEachKind) {
    {
        TSGraphicsPluginWindow w;
        // Set by hand because no button is clicked here; a cancelled window gives an empty script
        // instead.
        w.IsUserSelectOK = true;
        EXPECT_EQ(w.GetScript(), QStringLiteral("Dim IsPreviewRun as Boolean\r\r\rIsPreviewRun = False\r\r\r")) << "no items";
    }
    TSGraphicsPluginWindow w;
    w.CreateElement_Slider(QStringLiteral("Neg"), QStringLiteral("n"), -20, -20, 100);
    // A hue of 0.5 at full saturation and value is cyan, hence RGB(0,255,255) below.
    w.CreateElement_ColorWell(QStringLiteral("Hue"), QStringLiteral("h"), GraphicsPlugin::ReadColor(QStringLiteral("HSV(0.5,1,1)")));
    w.CreateElement_EditField(QStringLiteral("Text"), QStringLiteral("t"), QStringLiteral("plain"));
    w.CreateElement_PopupMenu(QStringLiteral("Pick"), QStringLiteral("p"), QStringLiteral("B"), QStringLiteral("A,B"));
    w.CreateElement_FileSelector(QStringLiteral("Path"), QStringLiteral("f"), QStringLiteral("/tmp/a.png"));
    // The parameter part ends in a single carriage return; the two further ones seen in
    // GetScript's text stand between it and the plug-in's source.
    EXPECT_EQ(w.CreateParamStr(false),
              QStringLiteral("Dim IsPreviewRun as Boolean\rDim Neg as Integer\rDim Hue as Color\rDim Text as String\r"
                             "Dim Pick as String\rDim Path as String\r\r\rIsPreviewRun = False\rNeg = -20\rHue = RGB(0,255,255)\r"
                             "Text = \"plain\"\rPick = \"B\"\rPath = \"/tmp/a.png\"\r"));
}

TEST_F(PluginParamScriptTest, TextsReachTheScriptExactly) {
    // Quotes, line ends, a tab and a control character would break a plain quoted literal. The
    // fourth text would close the literal and have Str(1) evaluated if its quotes went in
    // unescaped, so the printed result would differ from the text.
    const QString texts[] = {QStringLiteral("say \"hi\""), QStringLiteral("a\rb"), QStringLiteral("tab\there"),
                             QStringLiteral("\" + Str(1) + \""), QStringLiteral("line\nfeed\r\n"), QString(),
                             QStringLiteral("\"\""), QStringLiteral("日本語\x01")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        for (int kind = 0; kind < 3; ++kind) {
            TSGraphicsPluginWindow w;
            if (kind == 0) w.CreateElement_EditField(QStringLiteral("Note"), QStringLiteral("n"), text);
            if (kind == 1) w.CreateElement_FileSelector(QStringLiteral("Note"), QStringLiteral("n"), text);
            if (kind == 2) {
                // The text is the second row as well as the value, so it must be found and
                // selected rather than taken as the default first row. None of the texts holds a
                // comma, which would split it into several rows.
                w.CreateElement_PopupMenu(QStringLiteral("Note"), QStringLiteral("n"), text, QStringLiteral("x,") + text);
                if (text.isEmpty()) continue;  // an empty part makes no row
            }
            // The bar marks where the value ends, so an empty text or trailing line ends can still
            // be told apart in the output.
            w.OrgSource = QStringLiteral("Print Note + \"|\"");
            w.IsUserSelectOK = true;
            ZuScript::Outcome outcome;
            EXPECT_EQ(RunScript(w.GetScript(), QString(), {}, &outcome), text + QStringLiteral("|")) << kind;
            EXPECT_EQ(outcome, ZuScript::Outcome::Normal) << kind;
        }
    }
    EXPECT_EQ(messages.Requests().size(), 0u) << "no compile error";
}

TEST_F(PluginParamScriptTest, TheScriptSeesTheValuesOfThatMoment) {
    TSGraphicsPluginWindow w;
    w.CreateElement_EditField(QStringLiteral("Word"), QStringLiteral("w"), QStringLiteral("one"));
    w.CreateElement_PopupMenu(QStringLiteral("Pick"), QStringLiteral("p"), QStringLiteral("none of them"), QStringLiteral("A,B"));
    // The accessors count from 1 within their own kind: the pop-up below is number 1 although it
    // is the second element. The value is changed after creation to show that the script reads the
    // control and not the value first given.
    w.Item_EditField(1)->setText(QStringLiteral("two"));
    EXPECT_TRUE(w.CreateParamStr(true).contains(QStringLiteral("Word = \"two\"\r")));
    EXPECT_TRUE(w.CreateParamStr(true).contains(QStringLiteral("Pick = \"A\"\r"))) << "the control's own selection";
    w.Item_Popup(1)->setCurrentIndex(1);
    EXPECT_TRUE(w.CreateParamStr(true).contains(QStringLiteral("Pick = \"B\"\r")));
}

}  // namespace
