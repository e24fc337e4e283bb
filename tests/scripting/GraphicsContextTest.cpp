// The "Graphics" context on a picture: defaults, pixel and component functions in either focus,
// named reads, points outside, a closed picture, text wrapping, the colour call form, the memory
// cap, bad pictures, the picture published for nested runs, and the steps each drawing command
// is charged.
#include "ScriptingTestSupport.h"

#include "scripting/TSGraphicsContext.h"
#include "scripting/TSGraphicsTestWindow.h"

#include <QImage>
#include <climits>

namespace {

// Most cases hand a picture to a script and then read either the printed text or the picture's own
// pixels, since drawing lands in the caller's object. The charge tests call the context's table
// directly, because a script does not show how many steps one command cost.
class GraphicsContextTest : public ScriptingTest {};

PicturePtr Filled(int w, int h, QRgb rgb) {
    PicturePtr p = Picture::New(w, h);
    p->Image().fill(rgb);
    return p;
}

TEST_F(GraphicsContextTest, ScriptsOnATargetPicture) {
    // The picture is 4 x 3 and filled with (10, 20, 30), which is &c0A141E, so valid points run
    // from (0, 0) to (3, 2). In "outside reads 0" four components give 0 and Pixel gives &c000000,
    // joined without separators.
    const struct {
        // For "Vof call form", red at value 0.5 becomes 128, or 80 in hex, and adding 1 to red
        // gives &c810000. For "Hof of a colour", blue turned to hue 0 is full red with saturation
        // 1.
        const char* what;
        // A new picture becomes the current one, so the "named picture" case writes 9 into bg
        // before going back to the initial picture with an empty name; "BG" finds it as well,
        // since names ignore case. Refused pictures leave the current one selected, which is why
        // Width is still 4.
        QString source;
        // After a close, drawing is ignored and Width, Pixel and TextHeight answer 0 or black,
        // without a runtime error. The initial picture can still be selected again with the empty
        // name. An unknown name keeps the current picture: "40" is Width 4 followed by a component
        // read of 0.
        QString printed;
    } cases[] = {
        {"defaults", QStringLiteral("Print Str(TextSize) + \",\" + Str(PenWidth) + \",\" + Str(PenHeight) + \",\" + Str(ForeColor) + \",\" + Str(Bold)"),
         QStringLiteral("12,1,1,&c000000,False")},
        {"size", QStringLiteral("Print Str(Width) + \"x\" + Str(Height)"), QStringLiteral("4x3")},
        {"components", QStringLiteral("Print Str(Rof(1, 1)) + \",\" + Str(Gof(1, 1)) + \",\" + Str(Bof(1, 1))"), QStringLiteral("10,20,30")},
        {"empty name is the initial picture", QStringLiteral("Print Str(Rof(\"\", 1, 1) = Rof(1, 1))"), QStringLiteral("True")},
        {"outside reads 0", QStringLiteral("Print Str(Rof(-1, 0)) + Str(Gof(4, 0)) + Str(Bof(0, 3)) + Str(Pixel(9, 9)) + Str(Vof(0, -5))"),
         QStringLiteral("000&c0000000")},
        {"outside writes nothing", Lines({"Pixel(-1, 0) = RGB(1, 2, 3)", "Rof(4, 0) = 9", "Print Str(Pixel(0, 0))"}), QStringLiteral("&c0A141E")},
        {"Vof call form", Lines({"Dim c As Color", "c = RGB(255, 0, 0)", "Vof(c, 0.5)", "Rof(c) = Rof(c) + 1", "Print Str(c)"}),
         QStringLiteral("&c810000")},
        {"Hof of a colour", Lines({"Dim c As Color", "c = RGB(0, 0, 255)", "Hof(c) = 0", "Print Str(c) + \",\" + Str(Sof(c))"}),
         QStringLiteral("&cFF0000,1")},
        {"named picture", Lines({"Dim ok As Boolean", "ok = Graphics_NewPicture(\"bg\", 2, 2)", "Pixel(0, 0) = RGB(9, 8, 7)",
                                 "Graphics_SelectPicture \"\"", "Print Str(ok) + Str(Rof(\"BG\", 0, 0)) + \",\" + Str(Rof(\"\", 1, 1)) + \",\" + Str(Width)"}),
         QStringLiteral("True9,10,4")},
        {"refusals", Lines({"Print Str(Graphics_NewPicture(\"\", 2, 2)) + Str(Graphics_NewPicture(\"z\", 0, 2)) + Str(Graphics_OpenImgFile(\"/nowhere.png\", \"q\")) + Str(Width)"}),
         QStringLiteral("FalseFalseFalse4")},
        {"mask focus", Lines({"Graphics_FocusMask", "Pixel(0, 0) = RGB(255, 255, 255)", "Print Str(Gof(0, 0)) + \",\" + Str(Gof(1, 0)) + \",\" + Str(Width)"}),
         QStringLiteral("255,0,4")},
        {"closed picture", Lines({"Graphics_ClosePicture", "DrawLine 0, 0, 3, 3", "Graphics_FocusMask",
                                  "Print Str(Width) + \",\" + Str(Pixel(0, 0)) + \",\" + Str(TextHeight)"}),
         QStringLiteral("0,&c000000,0")},
        {"closing the initial name leaves the registry", Lines({"Graphics_ClosePicture", "Graphics_SelectPicture \"\"", "Print Str(Width)"}),
         QStringLiteral("4")},
        {"unknown name selects nothing", Lines({"Graphics_SelectPicture \"nope\"", "Print Str(Width) + Str(Rof(\"nope\", 0, 0))"}),
         QStringLiteral("40")},
    };
    for (const auto& c : cases) {
        // Several scripts write pixels or close the picture, so each case gets its own.
        const PicturePtr picture = Filled(4, 3, qRgb(10, 20, 30));
        ZuScript::Outcome outcome;
        EXPECT_EQ(RunScript(c.source, QStringLiteral("Graphics"), picture, &outcome), c.printed) << c.what;
        EXPECT_EQ(outcome, ZuScript::Outcome::Normal) << c.what;
    }
    EXPECT_TRUE(messages.Requests().empty());
}

// The division of two Integers gives a Double here, and the component setter drops its fraction.
// With W = 4 the reds are 0, 63.75, 127.5 and 191.25, stored as 0, 63, 127 and 191. In row 1 of 2
// the green is 127.5, stored as 127.
TEST_F(GraphicsContextTest, TheGradientStoresDoublesThroughTheIntegerSetter) {
    const PicturePtr picture = Filled(4, 2, qRgb(0, 0, 0));
    RunScript(Lines({"Dim X, Y, W, H As Integer", "W = Width", "H = Height", "For Y = 0 To H - 1", "For X = 0 To W - 1",
                     "Rof(X, Y) = (X / W) * 255", "Gof(X, Y) = (Y / H) * 255", "Next", "Next"}),
              QStringLiteral("Graphics"), picture);
    const int reds[] = {0, 63, 127, 191};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(qRed(picture->Image().pixel(x, 0)), reds[x]);
        EXPECT_EQ(qGreen(picture->Image().pixel(x, 1)), 127);
        // Writing single components must leave the pixel opaque.
        EXPECT_EQ(qAlpha(picture->Image().pixel(x, 1)), 255);
    }
}

// Only the last Print comes back from RunScript. It runs after the switch to p and back, so it
// shows that the initial picture kept its ForeColor of 200, C8 in hex, and that Rof sees the
// rectangle drawn by FillRect.
TEST_F(GraphicsContextTest, EachSurfaceKeepsItsDrawingStateAndDrawingRefreshesThePixels) {
    const PicturePtr picture = Filled(40, 30, qRgb(255, 255, 255));
    const QString printed = RunScript(Lines({"ForeColor = RGB(200, 0, 0)", "FillRect 0, 0, 10, 10", "Print Str(Rof(5, 5))",
                                             "Dim ok As Boolean", "ok = Graphics_NewPicture(\"p\", 5, 5)", "Print Str(ForeColor)",
                                             "Graphics_SelectPicture \"\"", "Print Str(Rof(5, 5)) + Str(ForeColor)"}),
                                      QStringLiteral("Graphics"), picture);
    EXPECT_EQ(printed, QStringLiteral("200&cC80000"));
    EXPECT_EQ(qRed(picture->Image().pixel(5, 5)), 200);
}

TEST_F(GraphicsContextTest, TheThreeArgumentDrawStringWrapsAt32000) {
    const PicturePtr a = Filled(200, 60, qRgb(255, 255, 255));
    const PicturePtr b = Filled(200, 60, qRgb(255, 255, 255));
    RunScript(QStringLiteral("DrawString \"タヴラ wrap test\", 5, 30"), QStringLiteral("Graphics"), a);
    RunScript(QStringLiteral("DrawString \"タヴラ wrap test\", 5, 30, 32000"), QStringLiteral("Graphics"), b);
    // Whole images are compared, so wrapping at any other width that moved a glyph would show up.
    EXPECT_EQ(a->Image(), b->Image());
    // Two blank pictures would also be equal, so the text must have changed something.
    EXPECT_NE(a->Image(), Filled(200, 60, qRgb(255, 255, 255))->Image()) << "the text was drawn";
}

// A size of 0 is answered with False, but 20000 x 20000, or 400,000,000 pixels, goes over the
// memory cap and ends the run with a runtime error.
TEST_F(GraphicsContextTest, PicturesCountToTheMemoryCapAndBadPicturesAnswerFalse) {
    ZuScript::Outcome outcome;
    RunScript(QStringLiteral("Print Str(Graphics_NewPicture(\"huge\", 20000, 20000))"), QStringLiteral("Graphics"), Filled(2, 2, 0), &outcome);
    EXPECT_EQ(outcome, ZuScript::Outcome::RuntimeError);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].message.endsWith(QStringLiteral("メモリの上限を超えました")));

    // The eight bytes of the PNG signature are intact and six bytes of junk follow, so the file
    // has to fail in decoding and not by its first bytes. The length is given by hand: 8 + 6 = 14.
    MakeFile(QStringLiteral("bad.png"), QByteArray("\x89PNG\r\n\x1a\nbroken", 14));
    QImage good(3, 2, QImage::Format_RGB32);
    good.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(good.save(Path(QStringLiteral("good.png"))));
    TavraZUScript runner(QStringLiteral("Graphics"), {}, Filled(2, 2, 0));
    // The script names its files without a folder, so they are looked up in this directory.
    runner.SetSourceDirectory(Root());
    // The good picture becomes the current one, so the output is False, True, Width 3 and then the
    // blue value 3 of its last pixel, (2, 1).
    runner.Source = Lines({"Print Str(Graphics_OpenImgFile(\"bad.png\", \"b\")) + Str(Graphics_OpenImgFile(\"good.png\", \"g\")) + Str(Width) + Str(Bof(\"g\", 2, 1))"});
    runner.Run();
    EXPECT_EQ(runner.GetResult(), QStringLiteral("FalseTrue33"));
}

// Calls a member of the Graphics table as a script would: the text first when one is given,
// then Integers (or one Integer array for the polygons). Answers the steps it charged.
int64_t ChargeOf(TSGraphicsContext& context, const QString& name, const std::vector<int32_t>& ints,
                 const QString& text = QString()) {
    // Overloads share a name, so the first one that fits the number of arguments, and has a String
    // in front when a text is given, is taken. This keeps the two-integer DrawPicture apart from
    // the one with eight.
    for (const ZuOverload* o : TSGraphicsContext::Table().Methods(name)) {
        const bool polygon = o->params.size() == 1 && o->params[0].array;
        // An empty text counts as no text, so a call with an empty String argument cannot be made
        // through this helper.
        const size_t texts = text.isEmpty() ? 0 : 1;
        if (!polygon && o->params.size() != texts + ints.size()) continue;
        if (texts && o->params[0].type != ZuType::String) continue;
        // At least one slot is kept, so the frame has storage to point to even for a member
        // without parameters.
        std::vector<ZuValue> args(std::max<size_t>(o->params.size(), 1));
        if (polygon) {
            auto array = std::make_shared<ZuArray>(ZuType::Integer, int32_t(ints.size()), 1, false, nullptr);
            // The test's numbers replace the array's own storage; the size passed above has to
            // agree with them, also when it is 0.
            array->ints = ints;
            args[0].o = array;
        } else {
            // The integers follow the text, so they start at index 1 when there is one and at 0
            // otherwise.
            if (texts) args[0].s = text;
            for (size_t k = 0; k < ints.size(); ++k) args[texts + k].i = ints[k];
        }
        ZuCallFrame frame;
        frame.args = args.data();
        frame.count = int(o->params.size());
        o->invoke(&context, frame);
        return frame.charge;
    }
    ADD_FAILURE() << "no overload of " << name.toStdString();
    // Charges compared by the callers are 0 or more, so -1 cannot pass for one of them.
    return -1;
}

TEST_F(GraphicsContextTest, EachDrawingCommandIsChargedForThePixelsItTouches) {
    // A 100 x 80 picture (8,000 pixels: 500 steps) with a 1 x 1 pen; one step per 16 pixels.
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    // The charge is the pixel count divided by 16, rounded down, after clipping to the picture.
    // ClearRect at (-50, -40) with 100 x 80 leaves 50 x 40 = 2,000 pixels, so 125 steps; FillRect
    // from x = 50 with height 1 leaves 50 pixels, so 3.
    const struct {
        const char* name;
        // Coordinates near the limits of 32 bits are used because a position plus a size would
        // overflow in that type. A rectangle at kMin with size kMax ends at -1, left of the
        // picture, and has to cost 0.
        std::vector<int32_t> ints;
        // The text to draw for DrawString, the name of the source picture for DrawPicture, and
        // empty for commands without a String argument.
        const char* text;
        // Outlines pay for their edges: 360 / 16 gives 22. FillOval pays for its clipped box, 50 x
        // 40, so 125. DrawPicture adds the pixels read, scaled and drawn: 100 + 1,000,000 + 8,000
        // = 1,008,100, so 63,006. Scaling to kMax x kMax cannot be held in memory and throws
        // instead.
        int64_t steps;  // -1: R7
    } cases[] = {
        {"ClearRect", {0, 0, kMin, 1}, "", 0},
        {"ClearRect", {0, 0, 0, 0}, "", 0},
        {"ClearRect", {0, 0, kMax, kMax}, "", 500},
        {"ClearRect", {-50, -40, 100, 80}, "", 125},
        {"FillRect", {10, 10, 20, 20}, "", 25},
        {"FillRect", {kMin, kMin, kMax, kMax}, "", 0},
        {"FillRect", {0, 0, kMax, -1}, "", 0},
        {"FillRect", {50, 0, kMax, 1}, "", 3},
        {"ClearRect", {kMax, kMax, kMax, kMax}, "", 0},
        {"DrawRect", {0, kMax, 10, 10}, "", 0},
        {"DrawOval", {kMax, kMax, kMax, kMax}, "", 0},
        {"DrawRoundRect", {kMax, 0, kMax, kMax, kMax, kMax}, "", 0},
        {"FillOval", {50, 40, kMax, kMax}, "", 125},
        {"DrawOval", {0, 0, kMax, kMax}, "", 22},  // the 360 pixels along the picture's edges
        {"DrawOval", {-5, -5, 0, 1000}, "", 0},
        {"DrawRect", {0, 0, kMax, kMax}, "", 22},
        {"DrawRect", {kMin, kMin, kMax, kMax}, "", 0},
        {"DrawRoundRect", {0, 0, kMax, kMax, 10, 10}, "", 22},
        {"FillRoundRect", {0, 0, kMax, kMax, kMin, kMin}, "", 500},
        {"DrawLine", {0, 0, 40000, 40000}, "", 6},  // its 100 pixels inside
        {"DrawLine", {0, 0, kMin, kMax}, "", 0},
        {"DrawLine", {0, 0, 0, 0}, "", 0},
        {"DrawLine", {-1000, 40, 1000, 40}, "", 6},
        {"DrawPolygon", {0, 0, kMax, 0, 0, kMax}, "", 17},  // 100 + 100 + 80 pixels
        {"DrawPolygon", {}, "", 0},
        {"FillPolygon", {kMin, kMin, kMax, kMin, 0, kMax}, "", 500},
        {"FillPolygon", {0, 0, 0, 0, 0, 0}, "", 0},
        {"DrawString", {0, 40}, "タヴラ", 108},  // three cells of 24 x 24
        {"DrawString", {kMin, kMin}, "タヴラ", 0},
        {"DrawString", {0, 40, kMin}, "タヴラ", 108},
        {"DrawPicture", {95, 75}, "bg", 7},  // 100 read, 25 drawn
        {"DrawPicture", {0, 0, 1000, 1000, 0, 0, 10, 10}, "bg", 63006},  // 100 read, 10^6 made, 8,000 drawn
        {"DrawPicture", {0, 0, 0, 0, 0, 0, 10, 10}, "bg", 0},
        {"DrawPicture", {0, 0, 10, 10, kMin, kMin, kMax, kMax}, "bg", 0},
        {"DrawPicture", {0, 0, kMax, kMax, 0, 0, 10, 10}, "bg", -1},
        {"DrawStopIcon", {-100, -100}, "", 0},
    };
    auto chain = std::make_shared<ZuRunChain>();
    const PicturePtr picture = Filled(100, 80, qRgb(255, 255, 255));
    TSGraphicsContext context(picture, chain);
    ASSERT_TRUE(context.Graphics_NewPicture(QStringLiteral("bg"), 10, 10));
    // Making bg also selected it. Without this step the commands would be clipped to 10 x 10 and
    // the charges would not fit the table.
    context.Graphics_SelectPicture(QString());
    ASSERT_EQ(context.Width(), 100);
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // A negative value marks a case that has to throw; it has no charge to compare, so the
        // loop goes on after the catch.
        if (c.steps < 0) {
            try {
                ChargeOf(context, name, c.ints, QString::fromUtf8(c.text));
                ADD_FAILURE() << c.name << " did not stop";
            } catch (const ZuRuntimeError& e) {
                EXPECT_EQ(e.Code(), ZuR_Memory) << c.name;
            }
            continue;
        }
        EXPECT_EQ(ChargeOf(context, name, c.ints, QString::fromUtf8(c.text)), c.steps) << c.name << " " << ::testing::PrintToString(c.ints);
    }
    // A huge text size draws over the whole picture at most.
    context.TextSize = 100000;
    EXPECT_EQ(ChargeOf(context, QStringLiteral("DrawString"), {0, 40}, QStringLiteral("タヴラ")), 500);
    // A picture made is charged for its pixels.
    EXPECT_EQ(ChargeOf(context, QStringLiteral("Graphics_NewPicture"), {40, 40}, QStringLiteral("p")), 100);
}

// Several of these commands touch no pixel and may cost nothing themselves. The loop still has to
// end, because its own statements use up steps too: 1,000,000 rounds do not fit into 200,000
// steps.
TEST_F(GraphicsContextTest, ALoopOfAnyDrawingCommandStopsAtTheStepLimit) {
    const char* const commands[] = {
        "ClearRect 0, 0, -2147483648, 1",
        "FillRect -2147483648, -2147483648, -2147483648, -2147483648",
        "DrawLine 0, 0, 40000, 40000",
        "DrawRect 0, 0, 0, 0",
        "DrawRoundRect 0, 0, 2147483647, 2147483647, 4, 4",
        "DrawString \"\", -2147483648, 0",
        "DrawPolygon pts",
    };
    for (const char* command : commands) {
        TavraZUScript runner(QStringLiteral("Graphics"), {}, Filled(30, 20, qRgb(255, 255, 255)));
        // The budget belongs to the chain and has to be lowered before Run; the small number keeps
        // the test short.
        runner.Chain()->stepsLeft = 200'000;
        // pts is declared in every script although one command uses it, so the rest of the source
        // stays the same.
        runner.Source = Lines({"Dim i As Integer", "Dim pts(5) As Integer", "pts(0) = -2147483648", "For i = 1 To 1000000", command,
                               "Next", "Print \"done\""});
        runner.Run();
        EXPECT_EQ(runner.LastOutcome(), ZuScript::Outcome::RuntimeError) << command;
        EXPECT_EQ(runner.RuntimeErrorCode(), 8) << command;
        // The Print after the loop must not have been reached.
        EXPECT_EQ(runner.GetResult(), QString()) << command;
    }
}

TEST_F(GraphicsContextTest, ANestedRunFindsTheCallersPictureOnlyWhileItRuns) {
    // No target: the outer run draws into the test window's picture and publishes its current
    // picture for the nested run.
    const QString source = Lines({"Dim ok As Boolean", "ok = Graphics_NewPicture(\"p\", 7, 5)",
                                  "Dim inner As String", "inner = TS_RunScript(\"Print Str(Width)\")",
                                  "Dim o As Object", "o = TS_GetObjectPref(\"__Graphics_Param_TargetP\")",
                                  "If o = Nil Then", "Print inner + \",cleared\"", "End If"});
    // The nested script reads Width 7 from p, the picture current in the outer run and not its
    // initial one. Once the nested run is over the stored object is Nil again, so the outer script
    // gets to print ",cleared".
    EXPECT_EQ(RunScript(source, QStringLiteral("Graphics")), QStringLiteral("7,cleared"));
    // A plug-in's target picture wins over the published one in nested runs.
    const PicturePtr target = Filled(9, 9, 0);
    // The same script now gives 9: the nested run takes the 9 x 9 target, although the outer run
    // has p selected.
    EXPECT_EQ(RunScript(source, QStringLiteral("Graphics"), target), QStringLiteral("9,cleared"));
}

TEST_F(GraphicsContextTest, WithoutAPictureTheScriptDrawsIntoTheTestWindow) {
    TavraZUScript runner(QStringLiteral("Graphics"));
    // The context, with its window, exists as soon as the runner is constructed, so it can be
    // examined before Run.
    auto* context = dynamic_cast<TSGraphicsContext*>(runner.Context.get());
    ASSERT_NE(context, nullptr);
    // A QPointer becomes null when the window is destroyed, so the checks below cannot follow a
    // dangling pointer.
    QPointer<TSGraphicsTestWindow> window = context->TestWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("GraphicsContext test window"));
    EXPECT_EQ(context->Width(), 400);
    runner.Source = Lines({"ForeColor = RGB(0, 0, 255)", "FillRect 0, 0, 400, 300"});
    runner.Run();
    EXPECT_TRUE(window->Backdrop().isNull()) << "the picture is taken once the run has ended";
    // The window gets its picture through the event loop, so without this call the backdrop would
    // still be null.
    QCoreApplication::processEvents();
    ASSERT_FALSE(window->Backdrop().isNull());
    EXPECT_EQ(window->Backdrop().pixel(10, 10), qRgb(0, 0, 255));
    // The window does not go away by itself within the test, so the test deletes it.
    delete window;
}

}  // namespace

namespace {

TEST_F(GraphicsContextTest, ATestPictureThatCannotBeMadeLeavesNoCurrentPicture) {
    // A chain with almost no memory left: the 400 x 300 test picture is refused.
    auto chain = std::make_shared<ZuRunChain>();
    chain->target = std::make_shared<TSChainData>();
    // 4,096 bytes are left, far too few for 120,000 pixels. This has to be set before the runner
    // is constructed, since its context makes the test picture at that moment.
    chain->memoryUsed = chain->memoryCap - 4096;
    TavraZUScript runner(QStringLiteral("Graphics"), chain);
    auto* context = dynamic_cast<TSGraphicsContext*>(runner.Context.get());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->CurrentPicture(), nullptr);
    EXPECT_EQ(context->Width(), 0);
    // Drawing and selecting the initial picture both have to be harmless when there is none: Width
    // stays 0 and the pixel reads as black.
    runner.Source = Lines({"FillRect 0, 0, 5, 5", "Graphics_SelectPicture \"\"", "Print Str(Width) + Str(Pixel(0, 0))"});
    runner.Run();
    EXPECT_EQ(runner.GetResult(), QStringLiteral("0&c000000"));
}

}  // namespace
