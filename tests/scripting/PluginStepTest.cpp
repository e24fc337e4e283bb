// The plug-in editing step: its settings, its archive and copies, the picture it runs on, and
// scripts that fail or are cancelled, which must end the step without a picture so that the chain
// stops before anything is kept.
#include "PluginTestSupport.h"

#include <QThread>

#include <thread>

#include "settings/DictionaryServices.h"
#include "scripting/GraphicsPluginSteps.h"
#include "scripting/TPicEditExecuteImgPlugin.h"
#include "tasks/TaskGroup.h"

namespace {

// Takes the step through its outside calls: a plug-in folder is written, the settings window is
// answered through the modal hook, and the confirmed script then runs on a small picture.
// Confirming comes before running, because the step has no script text until then. The outcome is
// read from the returned picture, which is null on failure, and from ErrorCode: 4 for nothing to
// run or no picture, 10000 for a script that fails, 1 for a cancelled one. Scripts draw into the
// picture they are given, so single pixels show which picture and which settings were used.
class PluginStepTest : public PluginTest {
protected:
    // The test framework builds the fixture anew for every test, so this registration is repeated
    // within one process and has to bear that. It is done before any test body reads an archive.
    PluginStepTest() { TPicEditExecuteImgPlugin::RegisterArchiveClass(); }

    // Returns a step whose settings have been accepted by clicking PushButton1. With withSettings
    // false no window appears, so the click is never made and the script is kept without setting
    // lines. The counter gives every plug-in its own folder ("plug 0", "plug 1"), so several steps
    // in one test do not overwrite each other's script.
    std::shared_ptr<TPicEditExecuteImgPlugin> ConfirmedStep(const QString& script, bool withSettings = true) {
        const FolderItem doc = MakePlugin(QStringLiteral("plug %1").arg(++m_made),
                                          {withSettings ? "HasSetting=[True]" : "HasSetting=[False]", "ScriptFile=[script.zus]",
                                           "Item(0)=[Level]", "Level.Type=[Slider]", "Level.Caption=[L]", "Level.Value=[40]"},
                                          QStringLiteral("script.zus"), script.toUtf8());
        auto step = std::make_shared<TPicEditExecuteImgPlugin>(nullptr, std::make_shared<GraphicsPlugin>(doc));
        drive = [](TSGraphicsPluginWindow& w) { w.PushButton1()->click(); };
        EXPECT_TRUE(step->OpenSettingWindow(Filled(8, 8, 0)));
        // Cleared so that a later window in the same test is not confirmed unasked; the hook still
        // counts it in windowsShown.
        drive = nullptr;
        return step;
    }

    // Gives null when the step hands back no picture, which is how the tests recognise a failed
    // run.
    static PicturePtr RunOn(Task& step, const PicturePtr& input) { return step.Run(Variant(input)).ObjectAs<Picture>(); }

    // Level is not declared in the script: it comes from the lines built from the settings, so
    // with the fixture's value every pixel gets red 40.
    const QString redLevel = QStringLiteral("Dim X, Y As Integer\nFor Y = 0 To Height - 1\nFor X = 0 To Width - 1\n"
                                            "Rof(X, Y) = Level\nNext\nNext");

private:
    int m_made = 0;
};

TEST_F(PluginStepTest, ArchiveAndCopyRoundTrip) {
    const auto step = ConfirmedStep(redLevel);
    EXPECT_EQ(step->TaskName(), QStringLiteral("スクリプトの実行"));
    // The setting lines end in a carriage return, not a line feed, and Level has the 40 of the
    // settings document.
    ASSERT_TRUE(step->ParamSourceText().contains(QStringLiteral("IsPreviewRun = False\rLevel = 40\r")));
    const DictionaryPtr dict = DictionaryServices::Dictionary_InitDictWithArchive(step->Archive());
    ASSERT_TRUE(dict);
    // The default is false, so a missing marker fails here instead of passing as found.
    EXPECT_TRUE(dict->Lookup(Variant("Class:TPicEditExecuteImgPlugin"), Variant(false)).BooleanValue());
    EXPECT_EQ(dict->Lookup(Variant("ArchiveInfoText"), Variant()).StringValue(), QStringLiteral("TavraZUScript:Graphics"));
    EXPECT_EQ(dict->Lookup(Variant("PluginDir"), Variant()).StringValue(), step->PluginDirectory().AbsolutePath());
    EXPECT_TRUE(step->PluginDirectory().AbsolutePath().startsWith(QLatin1Char('/')));

    const auto copy = std::dynamic_pointer_cast<TPicEditExecuteImgPlugin>(step->Copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ParamSourceText(), step->ParamSourceText());
    EXPECT_EQ(copy->PluginDirectory(), step->PluginDirectory());
    // The copy carries the script text and the directory only, so it can run but cannot ask for
    // settings again; the count stays at the one window of ConfirmedStep.
    EXPECT_FALSE(copy->OpenSettingWindow(nullptr)) << "a copy has no plug-in object";
    EXPECT_EQ(windowsShown, 1);
    const PicturePtr picture = Filled(3, 3, 0);
    EXPECT_EQ(RunOn(*copy, picture), picture);
    EXPECT_EQ(qRed(picture->Image().pixel(2, 2)), 40) << "the copy runs the confirmed settings";

    // An archive without the marker leaves a step that has nothing to run.
    TPicEditExecuteImgPlugin bare;
    // Has a script under ParamSource but no "Class:TPicEditExecuteImgPlugin" entry, so the script
    // must not be taken over.
    DictionaryPtr foreign = NewDictionary();
    foreign->SetValue(Variant("ParamSource"), Variant(QStringLiteral("Print 1")));
    bare.InitWithArchive(DictionaryServices::Dictionary_Description(foreign));
    EXPECT_FALSE(RunOn(bare, Filled(2, 2, 0)));
    EXPECT_EQ(bare.ErrorCode(), 4);
}

TEST_F(PluginStepTest, SettingsAndThePictureItRunsOn) {
    const auto plain = ConfirmedStep(QStringLiteral("Rof(0, 0) = 77"), false);
    EXPECT_EQ(windowsShown, 0) << "a plug-in without settings shows no window";
    EXPECT_EQ(plain->ParamSourceText(), QStringLiteral("Rof(0, 0) = 77"));

    TPicEditExecuteImgPlugin none;
    EXPECT_FALSE(none.OpenSettingWindow(nullptr)) << "no plug-in object";
    EXPECT_FALSE(RunOn(none, Filled(2, 2, 0)));
    EXPECT_EQ(none.ErrorCode(), 4) << "no script";

    const auto source = ConfirmedStep(QStringLiteral("Rof(0, 0) = Level"));
    // Three separate pictures, so that the one drawn on can be told from the two left alone.
    const PicturePtr given = Filled(2, 2, 0), input = Filled(2, 2, 0), later = Filled(2, 2, 0);
    auto step = std::dynamic_pointer_cast<TPicEditExecuteImgPlugin>(source->Copy());
    ASSERT_TRUE(step);
    // A step made with a picture: build one through the archive text of the confirmed step.
    TPicEditExecuteImgPlugin withPicture(given, nullptr);
    withPicture.InitWithArchive(source->Archive());
    EXPECT_EQ(RunOn(withPicture, input), given) << "the picture given at construction, once";
    EXPECT_EQ(qRed(given->Image().pixel(0, 0)), 40);
    EXPECT_EQ(qRed(input->Image().pixel(0, 0)), 0);
    EXPECT_EQ(RunOn(withPicture, later), later) << "then the input";
    EXPECT_EQ(qRed(later->Image().pixel(0, 0)), 40);
    // This copy does have a script, so error 4 can only come from the null input here.
    EXPECT_FALSE(RunOn(*step, nullptr));
    EXPECT_EQ(step->ErrorCode(), 4) << "no picture";
}

TEST_F(PluginStepTest, AFailingScriptStopsTheChain) {
    // The last two scripts set a pixel to 200 before they fail, so the step must withhold even a
    // picture that is already partly drawn. a(5) lies beyond the declared bound of 2. The string
    // doubles each round (1, 2, 4, 8 characters), so that loop ends only when the memory cap stops
    // it.
    const struct {
        const char* what;
        QString script;
    } cases[] = {
        {"compile error", QStringLiteral("Rof(0, 0) = \nThis is not a script")},
        {"run-time error", QStringLiteral("Rof(0, 0) = 200\nDim a(2) As Integer\na(5) = 1")},
        {"memory cap", QStringLiteral("Rof(0, 0) = 200\nDim s As String\ns = \"x\"\nWhile True\ns = s + s\nWend")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto step = ConfirmedStep(c.script);
        bool nextRan = false;
        // Records that it was reached and passes its input on. A local class cannot capture
        // nextRan, hence the pointer.
        struct After : Task {
            bool* ran;
            explicit After(bool* r) : ran(r) {}
            Variant RunTask(const Variant& input) override {
                *ran = true;
                return input;
            }
        };
        TaskGroup chain;
        chain.AddTaskToGroup(step);
        chain.AddTaskToGroup(std::make_shared<After>(&nextRan));
        const PicturePtr picture = Filled(2, 2, 0);
        EXPECT_FALSE(chain.Run(Variant(picture)).ObjectAs<Picture>());
        EXPECT_EQ(step->ErrorCode(), 10000);
        // The chain reports the code of the step that stopped it.
        EXPECT_EQ(chain.ErrorCode(), 10000);
        EXPECT_FALSE(nextRan) << "the chain stopped";
    }
}

TEST_F(PluginStepTest, ErrorLinesCountTheScriptsOwnLinesOnly) {
    // The second line of a three-line plug-in script (line 1: the engine counts from 0), behind
    // the hidden lines of its one setting, reads as that line of the same script run on its own.
    const QString script = QStringLiteral("Rof(0, 0) = 1\nThis is not a script\nRof(0, 0) = 2");
    RunScript(script, QStringLiteral("Graphics"), Filled(2, 2, 0));
    ASSERT_EQ(messages.Requests().size(), 1u);
    const QString alone = messages.Requests()[0].explanation;
    ASSERT_TRUE(alone.startsWith(QStringLiteral("line : 1") + QChar(13))) << alone.toStdString();
    ASSERT_TRUE(TSErrListWindow::Current());
    // The cells are copied out as text now, so the second run cannot alter what it is compared
    // with.
    const QStringList aloneRow = {TSErrListWindow::Current()->Cell(0, 0), TSErrListWindow::Current()->Cell(0, 1)};

    const auto step = ConfirmedStep(script);
    // The count before the run is also the index of the first message that the run adds.
    const size_t before = messages.Requests().size();
    RunOn(*step, Filled(2, 2, 0));
    ASSERT_GT(messages.Requests().size(), before);
    EXPECT_EQ(messages.Requests()[before].explanation, alone);
    ASSERT_TRUE(TSErrListWindow::Current());
    EXPECT_EQ(TSErrListWindow::Current()->RowCount(), 1);
    EXPECT_EQ(QStringList({TSErrListWindow::Current()->Cell(0, 0), TSErrListWindow::Current()->Cell(0, 1)}), aloneRow);
    EXPECT_EQ(TSGraphicsPluginWindow::ParamLines(step->ParamSourceText()), 8) << "two declarations, two assignments";
}

TEST_F(PluginStepTest, ACancelReachesTheEngine) {
    const auto step = ConfirmedStep(QStringLiteral("Dim i As Integer\nWhile True\ni = i + 1\nWend"));
    // Starts as a real picture, so the null found at the end must have been written by the worker.
    PicturePtr result = Filled(1, 1, 0);
    std::thread worker([&] { result = RunOn(*step, Filled(4, 4, 0)); });
    // Gives the worker time to get into the loop, so that the cancel meets a running script.
    QThread::msleep(50);
    step->ReqCancel();
    // The script has no end of its own, so this returns only if the cancel got through. It also
    // has to come before result is read, since the worker writes it without a lock.
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(step->ErrorCode(), 1);
}

TEST_F(PluginStepTest, TheFactoryMakesTheStepFromThePluginObject) {
    GraphicsPluginSteps steps(nullptr);
    EXPECT_FALSE(steps.MakeRotate()) << "the wrapped factory (here the step factory's own) makes nothing else";
    EXPECT_FALSE(steps.MakeCoreImageStep(QStringLiteral("ZuCIGaussianBlur"), nullptr));
    EXPECT_FALSE(steps.MakeExecuteImgPlugin(nullptr));
    // The script stands in the settings document itself here, yet the new step must not show it
    // before confirmation.
    const FolderItem doc = MakePlugin(QStringLiteral("made"), {"Script=[Print 1]"});
    const auto step = std::dynamic_pointer_cast<TPicEditExecuteImgPlugin>(steps.MakeExecuteImgPlugin(std::make_shared<GraphicsPlugin>(doc)));
    ASSERT_TRUE(step);
    EXPECT_EQ(step->PluginDirectory(), doc.Parent());
    EXPECT_TRUE(step->ParamSourceText().isEmpty()) << "until its settings are confirmed";
}

}  // namespace
