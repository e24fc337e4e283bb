// The program's own script texts (the script window's samples, the plug-in template, parameter
// scripts, tool-bar and nested forms) against recording contexts, with exact call logs.
#include "ZuScriptTestRun.h"

#include <gtest/gtest.h>

namespace {

// Holds two sample scripts as text and runs them, together with smaller script forms, against fake
// contexts. A fake answers a member call from textAnswers, where a test has set a reply, and
// writes calls and property assignments to its log in order. The tests compare that log, the
// printed text or the first compile error with exact values. Error lines count from 0, so the
// position of each line in a sample text matters.
QString FolderViewerSample() {
    return ZuLines({
        "//このウインドウはタヴラの簡易スクリプティング環境である",
        "//TavraZUScriptのスクリプトを入力し、テストするために",
        "//使用します。",
        "",
        "//TavraZUScriptはツールバー項目等で使用されます",
        "//TavraZUScriptの詳細は付属のドキュメントを参照して下さい",
        "",
        "//          Sample Code           //",
        "",
        "Dim Path as String",
        "Path = TS_SelectFolder",
        "",
        "If NOT(Path = \"\") Then",
        "     Viewer_OpenNewViewer(Path)",
        "     TS_MsgBox(\"フォルダ「\" + Path + \"」を開きました\")",
        "End If",
    });
}

// The text mixes "as" with "As" and "to" with "To", puts comments after statements and declares
// four variables in one Dim, so it also exercises the parser. Grad takes its size from Width and
// Height when it is called, and the main part begins below End Sub.
QString GraphicsSample() {
    return ZuLines({
        "//グラデーションを描画するサブルーチン",
        "Sub Grad()",
        "Dim X,Y,W,H as Integer",
        "",
        "W = Width",
        "H = Height",
        "For Y = 0 to H - 1",
        "  For X = 0 to W - 1",
        "",
        "    Rof(X,Y) = (X / W) * 255",
        "    Gof(X,Y) = (Y / H) * 255",
        "",
        "  Next",
        "Next",
        "End Sub",
        "",
        "//メイン（処理はここから始まります）",
        "Dim Re as Boolean",
        "Dim Path as String",
        "",
        "TS_MsgBox \"TavraZUScriptのサンプルを実行します。\" + Chr(13)+Chr(13) + \"画像ファイルを選択して下さい...\"",
        "",
        "//ファイルを取得",
        "Path = TS_GetOpenFolderItem",
        "If Path = \"\" Then //ユーザーがキャンセルを押した",
        "    Return",
        "End If",
        "",
        "//取得したファイルを展開。\"bg\"という名前をつける。",
        "//展開に成功した場合True",
        "Re = Graphics_OpenImgFile(Path,\"bg\")",
        "If Re Then",
        "  //デフォルトの画像に戻る",
        "  Graphics_SelectPicture \"\"",
        "  //画像\"bg\"を描画",
        "  DrawPicture \"bg\",0,0",
        "End If",
        "",
        "//\"tavra\"という名前で400*300の画像を作る",
        "//成功した場合True。描画対象は\"tavra\"になる",
        "Re = Graphics_NewPicture(\"tavra\",400,300)",
        "If Re Then",
        "  Grad   //上で定義したサブルーチンを呼ぶ",
        "  //描画先を現在の画像のマスクに変更",
        "  Graphics_FocusMask",
        "  ClearRect 0,0,400,300",
        "  TextSize  = 160",
        "  ForeColor = RGB(120,120,120)",
        "  DrawString \"タヴラ\",20,200,400",
        "  //デフォルトの画像に戻る",
        "  Graphics_SelectPicture \"\"",
        "  //画像\"tavra\"を描画",
        "  DrawPicture \"tavra\",0,0",
        "End If",
    });
}

TEST(ZuScriptShippedScripts, TheFolderViewerSampleOpensTheChosenFolder) {
    // ZuLines puts a carriage return between lines, so 16 lines give 15. A line added or removed
    // would also shift the error line expected at the end of this test.
    EXPECT_EQ(FolderViewerSample().count(QLatin1Char('\r')), 15);
    auto chosen = std::make_shared<FakeFolderViewerContext>();
    chosen->textAnswers[QStringLiteral("TS_SelectFolder")] = QStringLiteral("/p");
    ZuRunResult r = RunZu(FolderViewerSample(), chosen);
    EXPECT_EQ(r.outcome, ZuScript::Outcome::Normal);
    EXPECT_EQ(chosen->log, (QStringList{QStringLiteral("TS_SelectFolder()"), QStringLiteral("Viewer_OpenNewViewer(\"/p\")"),
                                        QStringLiteral("TS_MsgBox(\"フォルダ「/p」を開きました\")")}));
    auto cancelled = std::make_shared<FakeFolderViewerContext>();
    RunZu(FolderViewerSample(), cancelled);
    // No reply is set here, so the path comes back empty, as after a cancel. The If then skips
    // both the viewer and the message.
    EXPECT_EQ(cancelled->log, QStringList{QStringLiteral("TS_SelectFolder()")});
    // Under the global context the viewer member is unknown.
    ZuRunResult global = RunZu(FolderViewerSample(), std::make_shared<FakeGlobalContext>());
    ASSERT_EQ(global.compileErrors.size(), 1u);
    EXPECT_EQ(global.compileErrors[0].number, 11);
    EXPECT_EQ(global.compileErrors[0].line, 13);
}

TEST(ZuScriptShippedScripts, TheGraphicsSampleDrawsItsGradient) {
    EXPECT_EQ(GraphicsSample().count(QLatin1Char('\r')), 53);
    // A picture of 4 by 2 keeps the gradient short enough to list. This fake keeps that size even
    // after the script asks for a new picture of 400 by 300.
    auto g = std::make_shared<FakeGraphicsContext>(4, 2);
    g->textAnswers[QStringLiteral("TS_GetOpenFolderItem")] = QStringLiteral("/pic.png");
    ZuRunResult r = RunZu(GraphicsSample(), g);
    ASSERT_TRUE(r.compileErrors.empty()) << r.compileErrors[0].line << " " << r.compileErrors[0].message.toStdString();
    EXPECT_EQ(r.outcome, ZuScript::Outcome::Normal);
    // Red is X / 4 * 255, which gives 0, 63.75, 127.5 and 191.25, stored as 0, 63, 127 and 191 in
    // both rows. Green is Y / 2 * 255, so the second row holds 127.5 cut to 127.
    EXPECT_EQ(g->red, (std::vector<int32_t>{0, 63, 127, 191, 0, 63, 127, 191}));
    EXPECT_EQ(g->green, (std::vector<int32_t>{0, 0, 0, 0, 127, 127, 127, 127}));
    QStringList expected = {
        QStringLiteral("TS_MsgBox(\"TavraZUScriptのサンプルを実行します。\r\r画像ファイルを選択して下さい...\")"),
        QStringLiteral("TS_GetOpenFolderItem()"),
        QStringLiteral("Graphics_OpenImgFile(\"/pic.png\", \"bg\")"),
        QStringLiteral("Graphics_SelectPicture(\"\")"),
        QStringLiteral("DrawPicture(\"bg\", 0, 0)"),
        QStringLiteral("Graphics_NewPicture(\"tavra\", 400, 300)"),
    };
    // Pixels are logged row by row, red before green, as in the loops of Grad. The values come
    // from the arrays already compared above, so this part adds the check of order and
    // coordinates.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            expected << QStringLiteral("Rof(%1, %2) = %3").arg(x).arg(y).arg(g->red[size_t(y * 4 + x)]);
            expected << QStringLiteral("Gof(%1, %2) = %3").arg(x).arg(y).arg(g->green[size_t(y * 4 + x)]);
        }
    // Property assignments are logged in order among the calls. Each part of RGB(120,120,120) is
    // 78 in hexadecimal, hence &c787878.
    expected << QStringLiteral("Graphics_FocusMask()") << QStringLiteral("ClearRect(0, 0, 400, 300)")
             << QStringLiteral("TextSize = 160") << QStringLiteral("ForeColor = &c787878")
             << QStringLiteral("DrawString(\"タヴラ\", 20, 200, 400)") << QStringLiteral("Graphics_SelectPicture(\"\")")
             << QStringLiteral("DrawPicture(\"tavra\", 0, 0)");
    EXPECT_EQ(g->log, expected);

    auto cancelled = std::make_shared<FakeGraphicsContext>(4, 2);
    RunZu(GraphicsSample(), cancelled);
    // The two entries are the opening message and the file dialog. The empty path then reaches the
    // top-level Return, so nothing is opened or drawn.
    EXPECT_EQ(cancelled->log.size(), 2);
}

TEST(ZuScriptShippedScripts, TheTemplateAndParameterScriptsRun) {
    auto g = std::make_shared<FakeGraphicsContext>();
    const QString templ = QStringLiteral("DrawString \"新規プラグインを作成しました。スクリプトを編集ボタンを押してプラグインの処理を実装してください\",10,30,180");
    RunZu(templ, g);
    EXPECT_EQ(g->log, QStringList{QStringLiteral("DrawString(\"新規プラグインを作成しました。スクリプトを編集ボタンを押してプラグインの処理を実装してください\", 10, 30, 180)")});

    // An error of 0 means the script must compile and print the given text. Otherwise error and
    // line describe the first compile error, and printed is not looked at.
    struct Param {
        QString script;
        QString printed;
        int error;
        int line = 1;
    };
    // The body reads variables that it does not declare, so it compiles only behind a header with
    // their Dims and values. Its leading line ends keep it apart from that header.
    const QString body = QStringLiteral("\r\rIf IsPreviewRun Then\rPrint \"preview \" + Str(Level) + \" \" + Str(Tint) + \" \" + Name\rElse\rPrint \"run \" + Str(Level)\rEnd If");
    // A name that starts with a digit gives error 1. A second Dim of a name gives error 22, with
    // another type or with the same one, and at the line of the second Dim: 1 for IsPreviewRun, 2
    // for Level.
    const std::vector<Param> params = {
        {QStringLiteral("Dim IsPreviewRun as Boolean\rDim Level as Integer\rDim Tint as Color\rDim Name as String\r\r\rIsPreviewRun = True\rLevel = 50\rTint = RGB(255,0,0)\rName = \"text\"\r") + body,
         QStringLiteral("preview 50 &cFF0000 text"), 0},
        {QStringLiteral("Dim IsPreviewRun as Boolean\rDim Level as Integer\rDim Tint as Color\rDim Name as String\r\r\rIsPreviewRun = False\rLevel = -20\rTint = RGB(0,0,255)\rName = \"a\"\r") + body,
         QStringLiteral("run -20"), 0},
        // Without items, and under the script editor's header.
        {QStringLiteral("Dim IsPreviewRun as Boolean\r\r\rIsPreviewRun = False\r\r\rPrint IsPreviewRun"), QStringLiteral("False"), 0},
        {QStringLiteral("//パラメータ\rDim IsPreviewRun as Boolean\r\r\rIsPreviewRun = True\r\r\rPrint IsPreviewRun"), QStringLiteral("True"), 0},
        // A text with a quote and a line end arrives exactly through Chr pieces.
        {QStringLiteral("Dim IsPreviewRun as Boolean\rDim Name as String\r\r\rIsPreviewRun = True\rName = \"a\"\"b\" + Chr(13) + \"c\"\r\r\rPrint Name"),
         QStringLiteral("a\"b\rc"), 0},
        {QStringLiteral("Dim IsPreviewRun as Boolean\rDim 2x as Integer\r\r\rIsPreviewRun = True"), QString(), 1},
        {QStringLiteral("Dim IsPreviewRun as Boolean\rDim IsPreviewRun as Integer\r\r\rIsPreviewRun = True"), QString(), 22},
        {QStringLiteral("Dim IsPreviewRun as Boolean\rDim Level as Integer\rDim Level as Integer"), QString(), 22, 2},
    };
    for (const Param& p : params) {
        ZuRunResult r = RunZu(p.script, std::make_shared<FakeGraphicsContext>());
        if (p.error) {
            // ASSERT is needed here because the next lines read the first element of the list.
            // Further errors after the first are allowed.
            ASSERT_FALSE(r.compileErrors.empty()) << p.script.toStdString();
            EXPECT_EQ(r.compileErrors[0].number, p.error) << p.script.toStdString();
            EXPECT_EQ(r.compileErrors[0].line, p.line);
        } else {
            EXPECT_TRUE(r.compileErrors.empty()) << p.script.toStdString();
            EXPECT_EQ(r.printed, p.printed);
        }
    }
}

TEST(ZuScriptShippedScripts, ToolBarNestedAndPrintForms) {
    // A tool-bar item's ";" became line ends; Chr(59) keeps one.
    QString toolbar = QStringLiteral("Dim s as String;s = \"a\" + Chr(59) + \"b\";Print s");
    // The replacement does not look at quotes, so a semicolon written inside a text would split
    // the script there.
    toolbar.replace(QLatin1Char(';'), QLatin1Char('\r'));
    EXPECT_EQ(RunZu(toolbar).printed, QStringLiteral("a;b"));
    auto context = std::make_shared<FakeGlobalContext>();
    // The inner script stands inside double quotes, so it uses single quotes for its own text.
    // What the nested run prints becomes the result of TS_RunScript.
    EXPECT_EQ(RunZu(QStringLiteral("Print TS_RunScript(\"Print 'done'\")"), context).printed, QStringLiteral("done"));
    // The result is a String even when the nested script prints a number, so s + s joins to "77"
    // and does not add to 14.
    EXPECT_EQ(RunZu(QStringLiteral("Dim s As String\rs = TS_RunScript(\"Print 7\")\rPrint s + s"), context).printed, QStringLiteral("77"));
    RecordingEngine last;
    last.Source = QStringLiteral("Print \"a\"\rPrint \"b\"");
    last.Run();
    EXPECT_EQ(last.LastPrinted(), QStringLiteral("b"));
    // The same engine runs again with a script that prints nothing. The last text must then be
    // empty and not the "b" of the run before.
    last.Source = QStringLiteral("Dim i As Integer");
    last.Run();
    EXPECT_EQ(last.LastPrinted(), QString());
}

}  // namespace
