// Converting the selected pictures in place: what is refused and asked, the task tree posted, and
// the conversion run for real: new names, originals gone only once their replacement is in
// place, failures reported when the batch ends with the originals untouched.
#include <csignal>
#include <sys/resource.h>

#include "framework/Hook.h"
#include "model/BasicFileInfo.h"
#include "model/TvFList.h"
#include "support/CutShortPictures.h"
#include "support/ForkedCheck.h"
#include "support/ExporterOptionsScript.h"
#include "support/SaveAsScript.h"
#include "viewers/PicBatchFileGroup.h"
#include "viewers/PicBatchGroup.h"
#include "viewers/ViewerOptionalFuncsInterface.h"
#include "platform/GraphicsExporter.h"
#include "picedit/TOpenImage.h"
#include "picedit/TSavePicture.h"
#include "ViewerOFIBatchSupport.h"

using namespace ofitest;
using namespace ViewerOptionalFuncsInterface;

namespace {

// Runs ViewerOFI_ExchangeTo on selections of pictures in a sandbox and checks the answer it gives,
// the task tree it posts and the files on disk. Where the conversion is to run for real, a
// ScopedBackGround and a forwarding KeptPosts are in place before the command, and the test then
// waits for the one posted group. Elsewhere the group is kept unrun and taken apart, or run in a
// child process. Questions and failure reports land in a MessageRecorder. Tests that loop over
// cases use a sandbox and a recorder of their own in each pass, so that nothing carries over.
class ViewerOFIConvertTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the files outlive the recorders declared below.
    ViewerSandbox box;
    ScopedRecordingWindows windows;
    MessageRecorder messages;
    ExporterOptionsScript options;  // the JPEG options dialog answers OK
};

// Both sources have the body "a" and so want a.png. The first takes that name and the second
// becomes a_2.png, while keep.png is already a PNG and is passed over.
TEST_F(ViewerOFIConvertTest, TwoFilesOfOneBodyBecomeBodyAndBody_2AndTheOriginalsGo) {
    box.MakeFile(QStringLiteral("pics/a.jpg"), PictureBytes("JPEG"));
    box.MakeFile(QStringLiteral("pics/a.tiff"), PictureBytes("TIFF"));
    box.MakeFile(QStringLiteral("pics/keep.png"), PictureBytes("PNG"));
    // Only a.jpg gets the label, so finding it on a.png later also shows which source took the
    // plain name.
    ASSERT_TRUE(box.Item(QStringLiteral("pics/a.jpg")).SetAttribute("user.tavra.label", "3"));
    const ViewerInterfacePtr viewer =
        ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("a.jpg"), QStringLiteral("a.tiff"), QStringLiteral("keep.png")});
    ScopedBackGround background;
    // The manager has one worker, and this task occupies it. The batch posted below therefore
    // waits, and the folder can be listed before any conversion has started.
    background.Hold();
    // True passes each task on to the manager installed above. Being declared after it, this is
    // destroyed first, so the previous poster is back before the manager winds down.
    KeptPosts posts(true);

    ASSERT_TRUE(ViewerOFI_ExchangeTo(viewer, QStringLiteral("PNGf")));
    EXPECT_TRUE(messages.asked.empty()) << "nothing was refused";
    // Nothing is renamed before the tasks run.
    EXPECT_EQ(NamesIn(box, QStringLiteral("pics")),
              QStringList({QStringLiteral("a.jpg"), QStringLiteral("a.tiff"), QStringLiteral("keep.png")}));
    // The whole selection makes one group, which is why waiting for the front task covers all
    // files.
    ASSERT_EQ(posts.tasks.size(), 1u);
    background.Release();
    ASSERT_TRUE(ScopedBackGround::WaitFor(posts.tasks.front()));

    EXPECT_EQ(NamesIn(box, QStringLiteral("pics")),
              QStringList({QStringLiteral("a.png"), QStringLiteral("a_2.png"), QStringLiteral("keep.png")}));
    for (const char* name : {"pics/a.png", "pics/a_2.png"}) {
        // The bytes are read as well as the name, because a JPEG merely renamed to .png would pass
        // the listing above.
        EXPECT_EQ(FormatOf(box.Path(QString::fromLatin1(name))), QByteArray("png")) << name;
        EXPECT_EQ(box.Item(QString::fromLatin1(name)).MacType(), QStringLiteral("PNGf")) << name;
    }
    EXPECT_EQ(box.Item(QStringLiteral("pics/a.png")).Attribute("user.tavra.label"), QByteArray("3"))
        << "the label goes with the converted file";
    // PictureBytes draws and encodes the same picture on each call, so calling it again gives the
    // bytes to compare with.
    EXPECT_EQ(box.Read(QStringLiteral("pics/keep.png")), PictureBytes("PNG")) << "already of the type: untouched";
    EXPECT_TRUE(messages.asked.empty()) << "no failure to report";
}

// Three sources with three outcomes: good.jpg is converted, broken.jpg fails when it is opened and
// later.jpg fails when it is saved. Both failures must come in a single report.
TEST_F(ViewerOFIConvertTest, FailuresKeepTheOriginalsAndAreReportedOnceTheBatchEnds) {
    box.MakeFile(QStringLiteral("pics/good.jpg"), PictureBytes("JPEG"));
    box.MakeFile(QStringLiteral("pics/broken.jpg"), "not a picture at all");
    const QByteArray laterBytes = PictureBytes("JPEG", 30, 20);
    box.MakeFile(QStringLiteral("pics/later.jpg"), laterBytes);
    const ViewerInterfacePtr viewer = ViewerSelecting(
        box, QStringLiteral("pics"), {QStringLiteral("good.jpg"), QStringLiteral("broken.jpg"), QStringLiteral("later.jpg")});
    ScopedBackGround background;
    // Holding the worker leaves time to lock later.jpg after the command has accepted it. A file
    // locked earlier would be refused with a question and would not reach the save step.
    background.Hold();
    KeptPosts posts(true);
    ASSERT_TRUE(ViewerOFI_ExchangeTo(viewer, QStringLiteral("TIFF")));
    ASSERT_EQ(posts.tasks.size(), 1u);
    // Locked after the command, before its task runs: the task must leave it alone. Its save
    // step asks for another place, and the user cancels.
    FolderItem later = box.Item(QStringLiteral("pics/later.jpg"));
    ASSERT_TRUE(later.SetLocked(true));
    // In place before the worker is released, since the save step may ask for another destination
    // as soon as it runs.
    SaveAsScript cancel;
    background.Release();
    ASSERT_TRUE(ScopedBackGround::WaitFor(posts.tasks.front()));
    // The report may come after the task counts as finished, so the event loop gets up to five
    // more seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.asked.empty(); }, 5000));
    // Unlocked ahead of the assertions below, which leave the test at once when they fail.
    later.SetLocked(false);
    // One request for three files: good.jpg needs no other place, and broken.jpg fails before
    // anything is saved.
    ASSERT_EQ(cancel.Requests().size(), 1u);
    EXPECT_EQ(cancel.Requests()[0].prompt, QStringLiteral("このファイルはロックされています。他の場所を指定して下さい："));
    EXPECT_EQ(cancel.Requests()[0].suggestedName, QStringLiteral("later.jpg"));

    EXPECT_EQ(NamesIn(box, QStringLiteral("pics")),
              QStringList({QStringLiteral("broken.jpg"), QStringLiteral("good.tif"), QStringLiteral("later.jpg")}))
        << "the image format table's extension of the TIFF type, as the export names its copies";
    EXPECT_EQ(FormatOf(box.Path(QStringLiteral("pics/good.tif"))), QByteArray("tiff"));
    EXPECT_EQ(box.Read(QStringLiteral("pics/broken.jpg")), QByteArray("not a picture at all"));
    EXPECT_EQ(box.Read(QStringLiteral("pics/later.jpg")), laterBytes);
    // One box holds both failures, each written as the file's name, " : " and the reason. The
    // checks use contains, so the order of the entries is left open.
    ASSERT_EQ(messages.asked.size(), 1u);
    const MessageRequest& report = messages.asked.front();
    EXPECT_EQ(report.message, QStringLiteral("変換できなかったファイルがあります"));
    EXPECT_TRUE(report.explanation.contains(QStringLiteral("broken.jpg : 画像として読み込めません")))
        << report.explanation.toStdString();
    EXPECT_TRUE(report.explanation.contains(QStringLiteral("later.jpg : 保存先の指定が取り消されました")))
        << report.explanation.toStdString();
}

// A picture whose data ends early is no source for a file that replaces it: each is reported
// with the other failures and kept byte for byte, while the whole ones beside it are converted.
TEST_F(ViewerOFIConvertTest, PicturesCutShortAreReportedAndKeptWholePicturesConvert) {
    // The type code given to the command, the extension expected on the new files, and the format
    // name Qt reports for their bytes. The last two can differ, as with jpg and jpeg.
    struct Target {
        const char* type;
        const char* extension;
        const char* format;
    };
    const std::vector<cutshort::Picture> pictures = cutshort::Pictures();
    // Pictures of the target's own format are left out of a pass. With two targets, a PNG source
    // is still tried in the JPEG pass and a JPEG source in the PNG pass.
    for (const Target& target : {Target{"PNGf", "png", "png"}, Target{"JPEG", "jpg", "jpeg"}}) {
        SCOPED_TRACE(target.type);
        ViewerSandbox local;
        MessageRecorder answers;
        QStringList selected;
        for (const cutshort::Picture& c : pictures) {
            // The command passes over files that already have the type, so these would neither be
            // converted nor appear in the report.
            if (QByteArray(c.format) == target.format) continue;
            const QString name = QString::fromLatin1(c.name);
            local.MakeFile(QStringLiteral("pics/whole_") + name, c.whole);
            local.MakeFile(QStringLiteral("pics/cut_") + name, c.cut);
            selected << QStringLiteral("whole_") + name << QStringLiteral("cut_") + name;
        }
        const ViewerInterfacePtr viewer = ViewerSelecting(local, QStringLiteral("pics"), selected);
        // The worker is not held here, as nothing has to happen between posting the batch and
        // running it.
        ScopedBackGround background;
        KeptPosts posts(true);
        ASSERT_TRUE(ViewerOFI_ExchangeTo(viewer, QString::fromLatin1(target.type)));
        ASSERT_EQ(posts.tasks.size(), 1u);
        ASSERT_TRUE(ScopedBackGround::WaitFor(posts.tasks.front()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.asked.empty(); }, 5000));
        ASSERT_EQ(answers.asked.size(), 1u);
        const MessageRequest& report = answers.asked.front();
        EXPECT_EQ(report.message, QStringLiteral("変換できなかったファイルがあります"));

        for (const cutshort::Picture& c : pictures) {
            if (QByteArray(c.format) == target.format) continue;
            SCOPED_TRACE(c.name);
            const QString name = QString::fromLatin1(c.name);
            // The new name keeps the body and changes the extension: a source called whole_x.bmp
            // is expected as whole_x.png in the first pass and as whole_x.jpg in the second.
            const QString body = QStringLiteral("pics/whole_") + BasicFileInfo::FInfo_GetNameBody(name);
            EXPECT_EQ(local.Read(QStringLiteral("pics/cut_") + name), c.cut) << "kept byte for byte";
            EXPECT_TRUE(report.explanation.contains(QStringLiteral("cut_") + name + QStringLiteral(" : 画像として読み込めません")))
                << report.explanation.toStdString();
            // The prefixes keep the two searches apart, as the entry for cut_x cannot match
            // whole_x.
            EXPECT_FALSE(report.explanation.contains(QStringLiteral("whole_") + name));
            EXPECT_FALSE(local.Item(QStringLiteral("pics/whole_") + name).Exists());
            EXPECT_EQ(FormatOf(local.Path(body + QLatin1Char('.') + QLatin1String(target.extension))),
                      QByteArray(target.format));
        }
        // Called while the sandbox of this pass still exists; it is destroyed at the closing
        // brace.
        ViewerSandbox::CloseAll();
    }
}

// A file that already has the type is not a refused one: no question is asked and the answer is
// true, yet the posted group has no members. The extensions .jpg and .jpeg both count as JPEG, and
// neither file is renamed.
TEST_F(ViewerOFIConvertTest, PicturesAlreadyOfTheTypePostAnEmptyGroup) {
    box.MakeFile(QStringLiteral("pics/one.jpg"), PictureBytes("JPEG"));
    box.MakeFile(QStringLiteral("pics/two.jpeg"), PictureBytes("JPEG"));
    const ViewerInterfacePtr viewer =
        ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("one.jpg"), QStringLiteral("two.jpeg")});
    // Without forwarding, the group is kept and does not run.
    KeptPosts posts;
    EXPECT_TRUE(ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    ASSERT_EQ(posts.tasks.size(), 1u);
    // The cast gives null for a task of another class, and the assertion below stops the test
    // before it is used.
    auto group = std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->TaskName(), QStringLiteral("画像形式の変換"));
    EXPECT_EQ(group->MemberCount(), 0);
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_EQ(NamesIn(box, QStringLiteral("pics")), QStringList({QStringLiteral("one.jpg"), QStringLiteral("two.jpeg")}));
}

// A locked picture and a text file are refused; the question counts them and its answer decides.
TEST_F(ViewerOFIConvertTest, RefusedItemsAreCountedAndStopOnlyWhenTheUserSaysSo) {
    // The button the recorder presses, and whether a batch follows. The second value is also the
    // answer expected from the command.
    struct Case {
        const char* answer;
        bool posted;
    };
    for (const Case& c : {Case{"中止", false}, Case{"続ける", true}}) {
        SCOPED_TRACE(c.answer);
        ViewerSandbox local;
        const QByteArray jpeg = PictureBytes("JPEG");
        local.MakeFile(QStringLiteral("pics/free.jpg"), jpeg);
        local.MakeFile(QStringLiteral("pics/locked.jpg"), jpeg);
        local.MakeFile(QStringLiteral("pics/note.txt"), "text");
        FolderItem locked = local.Item(QStringLiteral("pics/locked.jpg"));
        // Locked before the command, unlike in the failures test, so the file is refused at once
        // and no task is made for it.
        ASSERT_TRUE(locked.SetLocked(true));
        const ViewerInterfacePtr viewer = ViewerSelecting(
            local, QStringLiteral("pics"), {QStringLiteral("free.jpg"), QStringLiteral("locked.jpg"), QStringLiteral("note.txt")});
        KeptPosts posts;
        MessageRecorder answers;
        // The button texts are Japanese, so they must be read as UTF-8; fromLatin1 would turn them
        // into other characters and match no button.
        answers.answer = QString::fromUtf8(c.answer);

        EXPECT_EQ(ViewerOFI_ExchangeTo(viewer, QStringLiteral("PNGf")), c.posted);
        ASSERT_EQ(answers.asked.size(), 1u);
        const MessageRequest& question = answers.asked.front();
        EXPECT_EQ(question.message, QStringLiteral("変換できない項目があります"));
        // The 2 stands for locked.jpg and note.txt; free.jpg is not counted. QChar(13), a carriage
        // return, parts the count from the question.
        EXPECT_EQ(question.explanation, QStringLiteral("選択されたファイルの2項目はPNGf形式に変換する事ができません。") +
                                            QChar(13) + QStringLiteral("続けますか？"));
        EXPECT_EQ(question.buttons, QStringList({QStringLiteral("続ける"), QStringLiteral("中止")}));
        EXPECT_EQ(question.icon, 2);
        // Both passes ask the same question, so one picture of it is enough.
        if (!c.posted) SaveMessageScreen(question, "viewer_convert_question.png");

        ASSERT_EQ(posts.tasks.size(), c.posted ? 1u : 0u);
        if (c.posted) {
            auto group = std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front());
            ASSERT_TRUE(group);
            // Continuing drops the two refused items: the batch holds a single file group, for
            // free.jpg, made of an open step followed by a save step.
            const std::vector<TaskPtr> files = group->Steps();
            ASSERT_EQ(files.size(), 1u);
            auto file = std::dynamic_pointer_cast<PicBatchFileGroup>(files.front());
            ASSERT_TRUE(file);
            EXPECT_EQ(file->TaskName(), QStringLiteral("free >> PNGf"));
            EXPECT_EQ(file->File(), local.Item(QStringLiteral("pics/free.jpg")));
            const std::vector<TaskPtr> steps = file->Steps();
            ASSERT_EQ(steps.size(), 2u);
            auto open = std::dynamic_pointer_cast<TOpenImage>(steps[0]);
            auto save = std::dynamic_pointer_cast<TSavePicture>(steps[1]);
            ASSERT_TRUE(open && save);
            EXPECT_EQ(open->File(), file->File());
            // The save step is aimed at the source itself, still called free.jpg. The new
            // extension comes only when the step runs, as the listing below confirms.
            EXPECT_EQ(save->Destination(), file->File());
            EXPECT_EQ(save->Exporter()->MacType(), QStringLiteral("PNGf"));
        }
        // Nothing on disk changes before a task runs, whatever the answer.
        EXPECT_EQ(NamesIn(local, QStringLiteral("pics")),
                  QStringList({QStringLiteral("free.jpg"), QStringLiteral("locked.jpg"), QStringLiteral("note.txt")}));
        EXPECT_EQ(local.Read(QStringLiteral("pics/free.jpg")), jpeg);
        EXPECT_EQ(local.Read(QStringLiteral("pics/note.txt")), QByteArray("text"));
        locked.SetLocked(false);
        ViewerSandbox::CloseAll();
    }
}

// The missing viewer, the empty selection and the type without an exporter are each turned down
// before the options are asked for, so the counter is still 0 after three calls. The fourth call
// gets as far as the options and is cancelled there.
TEST_F(ViewerOFIConvertTest, NothingHappensWithoutSelectionExporterOrConfirmedOptions) {
    box.MakeFile(QStringLiteral("pics/a.jpg"), PictureBytes("JPEG"));
    const ViewerInterfacePtr selected = ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("a.jpg")});
    // A second viewer on the same folder, as a selection belongs to the viewer's own folder
    // object.
    const ViewerInterfacePtr unselected = ViewerSelecting(box, QStringLiteral("pics"), {});
    KeptPosts posts;
    int optionsAsked = 0;
    // Counts how often the options are asked for and answers false, which stands for a cancelled
    // dialog.
    ScopedHook<&GraphicsExporter::SetSettingsHook> scoped([&](const GraphicsExporter&) {
        ++optionsAsked;
        return false;
    });
    EXPECT_FALSE(ViewerOFI_ExchangeTo(nullptr, QStringLiteral("PNGf")));
    EXPECT_FALSE(ViewerOFI_ExchangeTo(unselected, QStringLiteral("PNGf")));
    EXPECT_FALSE(ViewerOFI_ExchangeTo(selected, QStringLiteral("PICT"))) << "no exporter writes PICT";
    EXPECT_EQ(optionsAsked, 0);
    EXPECT_FALSE(ViewerOFI_ExchangeTo(selected, QStringLiteral("PNGf"))) << "options cancelled";
    EXPECT_EQ(optionsAsked, 1);
    EXPECT_TRUE(posts.tasks.empty());
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_EQ(NamesIn(box, QStringLiteral("pics")), QStringList({QStringLiteral("a.jpg")}));
}

// A write that fails half-way (the file size limit stops it) leaves the original byte for byte
// and no temporary or half-written file beside it. Run in a child: the limit is per process.
TEST_F(ViewerOFIConvertTest, AFailedWriteLeavesTheOriginalByteForByte) {
    // Large enough to break the limit set below: even at one byte a pixel, 400 x 300 makes 120,000
    // bytes, against 16 x 1024 = 16,384.
    const QByteArray original = PictureBytes("JPEG", 400, 300);
    box.MakeFile(QStringLiteral("pics/photo.jpg"), original);
    const ViewerInterfacePtr viewer = ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("photo.jpg")});
    // Kept unrun in this process, so that the child is the one to run the group.
    KeptPosts posts;
    ASSERT_TRUE(ViewerOFI_ExchangeTo(viewer, QStringLiteral("BMPf")));  // 400 x 300 BMP: far above the limit
    ASSERT_EQ(posts.tasks.size(), 1u);
    auto group = std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front());
    ASSERT_TRUE(group);
    auto file = std::dynamic_pointer_cast<PicBatchFileGroup>(group->Steps().at(0));
    ASSERT_TRUE(file);

    // The first function prepares the child and returns an empty text on success, or the reason
    // why it could not. The second runs the batch there. The child works on a copy of the memory
    // but on the same disk, so task states are checked inside it and the files afterwards, out
    // here.
    const ForkedReport report = RunForked(
        [] {
            // By default this signal ends the process. Once it is ignored, the write that passes
            // the limit fails with an error that the save step can handle.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{16 * 1024, 16 * 1024};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? std::string() : std::string("no file size limit");
        },
        [&](ChildChecks& checks) {
            // Run directly and not through a manager, because after a fork the child has just the
            // thread that called it.
            group->Run(Variant());
            checks.ExpectEq(file->FailedCode(), int32_t(Task::ErrDestinationNotWritable), "the file's failure");
            // The failure is kept on the file's group and in the report, while the batch itself
            // carries no error.
            checks.Expect(!group->HasError(), "the batch itself goes on");
            checks.ExpectEq(int(group->Report()->Failures().size()), 1, "failures reported");
        });
    ASSERT_FALSE(report.skipped) << report.text;
    EXPECT_TRUE(report.text.empty()) << report.text;
    // NamesIn lists hidden entries too, so a leftover temporary file with a leading dot would show
    // here.
    EXPECT_EQ(NamesIn(box, QStringLiteral("pics")), QStringList({QStringLiteral("photo.jpg")}));
    EXPECT_EQ(box.Read(QStringLiteral("pics/photo.jpg")), original);
}

}  // namespace
