// The batch edit of the selected pictures: the warning, the task tree, the options asked once per
// type, the last-edit tag, the files left out for want of a writer, and the edit run for real.
#include "framework/Hook.h"
#include "picedit/PicEditLastAction.h"
#include "settings/ArchiveService.h"
#include "framework/MenuItem.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "viewers/PicBatchFileGroup.h"
#include "viewers/PicBatchGroup.h"
#include "viewers/ViewerOptionalFuncsInterface.h"
#include "platform/GraphicsExporter.h"
#include "picedit/PicEditFlip.h"
#include "picedit/TOpenImage.h"
#include "picedit/TSavePicture.h"
#include "ViewerOFIBatchSupport.h"
#include "support/ExifJpeg.h"
#include "support/TestEditSteps.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QLabel>
#include <QTest>

#include <atomic>

#include "foundation/JapaneseWrap.h"
#include "support/LabelLines.h"
#include "viewers/PicBatchReport.h"

using namespace ofitest;
using namespace ViewerOptionalFuncsInterface;

namespace {

// A flip that records the picture its settings were asked with and answers as told.
class AskingFlip : public PicEditFlip {
public:
    // This name has to match the string registered in the fixture's constructor, because the batch
    // gives each file its own archive copy of the step and the copy is looked up by name.
    QString ClassName() const override { return QStringLiteral("AskingFlip"); }
    // The picture is recorded before the answer is returned, so a refusal shows up in asked just
    // as an acceptance does.
    bool OpenSettingWindow(const PicturePtr& picture) override {
        asked.push_back(picture);
        return answer;
    }
    // A null picture would be recorded as well, which is why the tests check the pointer before
    // reading its width.
    std::vector<PicturePtr> asked;
    bool answer = true;
};

// A flip that stops its batch while it edits the second file it is given.
std::atomic<int> g_stoppingRuns{0};
// This is a global and not a member because the files are edited by copies of the posted step; a
// pointer set on the posted object would not reach them. While it is empty, no stop is requested.
std::shared_ptr<Task> g_batchToStop;
class StoppingFlip : public PicEditFlip {
public:
    QString ClassName() const override { return QStringLiteral("StoppingFlip"); }

protected:
    // Counts runs across all copies of the step. Run 1 just flips; run 2 asks the batch to cancel
    // and still returns a flipped picture, so the stop falls between the edit and the save of the
    // second file.
    PicturePtr RunPicEditTask(const PicturePtr& input) override {
        if (++g_stoppingRuns == 2 && g_batchToStop) g_batchToStop->ReqCancel();
        return PicEditFlip::RunPicEditTask(input);
    }
};

// Gives each test the archive registrations, a known last-edit tag and a hook that answers the
// save options. The tests then post through ViewerOFI_PostPicEditTask or ViewerOFI_ExchangeTo and
// read what the recorders collected.
class ViewerOFIBatchEditTest : public ::testing::Test {
protected:
    // Registration has to come before any post, since a step the archive cannot copy is refused.
    ViewerOFIBatchEditTest() {
        PicEditFlip::RegisterArchiveClass();
        // The factory builds a fresh step with an empty asked list and answer true, so a copy
        // carries nothing over from the posted object. The tests therefore read asked on the
        // object they posted.
        ArchiveService::RegisterClass(
            QStringLiteral("AskingFlip"),
            {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<AskingFlip>(); }}});
        ArchiveService::RegisterClass(
            QStringLiteral("StoppingFlip"),
            {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<StoppingFlip>(); }}});
        // Members are initialised before the constructor body runs, so sentinel already exists
        // here. A test can then tell by pointer whether a post replaced the tag.
        PicEditLastAction::Set(sentinel);
        // The hook stands in for the options dialog: it notes the type and refuses just the one
        // named in cancelOptionsOf. The name is empty by default, so JPEG and PNGf are both
        // accepted until a test sets it.
        m_previousHook = GraphicsExporter::SetSettingsHook([this](const GraphicsExporter& exporter) {
            optionsAsked << exporter.MacType();
            return exporter.MacType() != cancelOptionsOf;
        });
    }
    // The hook captures this, so it must be taken out before the fixture's members go; otherwise a
    // later export would call into a destroyed object. The tag is global too and is cleared so
    // that it does not carry this test's step into the next.
    ~ViewerOFIBatchEditTest() override {
        GraphicsExporter::SetSettingsHook(std::move(m_previousHook));
        PicEditLastAction::Set(nullptr);
    }

    // "pics" with two JPEGs and a folder, all selected.
    ViewerInterfacePtr TwoJpegsAndAFolder() {
        box.MakeFile(QStringLiteral("pics/a.jpg"), PictureBytes("JPEG"));
        box.MakeFile(QStringLiteral("pics/b.jpg"), PictureBytes("JPEG"));
        box.MakeFolder(QStringLiteral("pics/sub"));
        return ViewerSelecting(box, QStringLiteral("pics"),
                               {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("sub")});
    }

    ViewerSandbox box;
    ScopedRecordingWindows windows;
    MessageRecorder messages;
    const std::shared_ptr<PicEditTask> sentinel = std::make_shared<PicEditFlip>();  // the kept step is always an editing step
    // Holds the types in the order they were asked, so a comparison checks both the sequence and
    // that no type was asked twice.
    QStringList optionsAsked;
    QString cancelOptionsOf;

private:
    GraphicsExporter::SettingsHook m_previousHook;
};

// The batch is only inspected here: no background runner is set up, and the checks read the posted
// task tree instead of files.
TEST_F(ViewerOFIBatchEditTest, TwoJpegsAndAFolderGiveOneBatchOfTwoThreeStepGroups) {
    const ViewerInterfacePtr viewer = TwoJpegsAndAFolder();
    auto step = std::make_shared<PicEditFlip>();
    KeptPosts posts;
    ASSERT_TRUE(ViewerOFI_PostPicEditTask(viewer, step, false));

    // ASSERT and not EXPECT, because front() on an empty vector is undefined behaviour.
    ASSERT_EQ(messages.asked.size(), 1u);
    const MessageRequest& warning = messages.asked.front();
    EXPECT_EQ(warning.message, QStringLiteral("この操作は取り消しできません"));
    // The explanation names the step by its display name and separates its two sentences with a
    // carriage return, character 13.
    EXPECT_EQ(warning.explanation,
              QStringLiteral("一覧ウインドウでの「左右反転」は指定したファイルを上書き保存し、取り消しもできません。") + QChar(13) +
                  QStringLiteral("続けてよろしいですか？"));
    EXPECT_EQ(warning.buttons, QStringList({QStringLiteral("OK"), QStringLiteral("キャンセル")}));
    EXPECT_EQ(warning.icon, 2);
    SaveMessageScreen(warning, "viewer_batch_edit_warning.png");
    EXPECT_EQ(optionsAsked, QStringList({QStringLiteral("JPEG")})) << "one type, asked once";

    ASSERT_EQ(posts.tasks.size(), 1u);
    auto batch = std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front());
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->TaskName(), QStringLiteral("一括画像編集"));
    const std::vector<TaskPtr> files = batch->Steps();
    // Three items are selected but only the two JPEGs become members; the folder adds no group.
    ASSERT_EQ(files.size(), 2u);
    QStringList names;
    for (const TaskPtr& member : files) {
        auto file = std::dynamic_pointer_cast<PicBatchFileGroup>(member);
        ASSERT_TRUE(file);
        names << file->TaskName();
        const std::vector<TaskPtr> steps = file->Steps();
        // The order matters: open supplies the picture, edit changes it, and save writes it. The
        // size check guards the three indexed reads below.
        ASSERT_EQ(steps.size(), 3u);
        auto open = std::dynamic_pointer_cast<TOpenImage>(steps[0]);
        auto edit = std::dynamic_pointer_cast<PicEditFlip>(steps[1]);
        auto save = std::dynamic_pointer_cast<TSavePicture>(steps[2]);
        ASSERT_TRUE(open && edit && save);
        // Compares the pointers, not the contents: the group must hold a different object from the
        // one the caller posted.
        EXPECT_NE(edit, step) << "each file edits with its own copy";
        // Open and save name the same file, which is what makes this an overwrite and why the
        // warning says it cannot be undone.
        EXPECT_EQ(open->File(), file->File());
        EXPECT_EQ(save->Destination(), file->File());
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    auto tag = std::dynamic_pointer_cast<PicEditFlip>(PicEditLastAction::Get());
    ASSERT_TRUE(tag);
    // The kept tag is not the caller's own object, so changing step afterwards does not alter what
    // was remembered.
    EXPECT_NE(tag, step);
}

TEST_F(ViewerOFIBatchEditTest, TheEditRunsInPlaceAndKeepsNamesAndLabels) {
    box.MakeFile(QStringLiteral("pics/a.jpg"), PictureBytes("JPEG"));
    box.MakeFile(QStringLiteral("pics/b.png"), PictureBytes("PNG"));
    // The label is an extended attribute and belongs to the file itself, not to its name. A save
    // that puts a new file in place of the old one loses it unless it is carried over.
    ASSERT_TRUE(box.Item(QStringLiteral("pics/b.png")).SetAttribute("user.tavra.label", "5"));
    const ViewerInterfacePtr viewer =
        ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("a.jpg"), QStringLiteral("b.png")});
    ScopedBackGround background;
    KeptPosts posts(true);
    ASSERT_TRUE(ViewerOFI_PostPicEditTask(viewer, std::make_shared<PicEditFlip>(), false));
    ASSERT_EQ(posts.tasks.size(), 1u);
    // The edit runs in the background, so the files may be read only after the task has finished.
    ASSERT_TRUE(ScopedBackGround::WaitFor(posts.tasks.front()));

    // Comparing the whole listing also catches an extra file left beside the pictures, not just a
    // changed name.
    EXPECT_EQ(NamesIn(box, QStringLiteral("pics")), QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.png")}));
    EXPECT_EQ(FormatOf(box.Path(QStringLiteral("pics/a.jpg"))), QByteArray("jpeg"));
    EXPECT_EQ(box.Item(QStringLiteral("pics/b.png")).Attribute("user.tavra.label"), QByteArray("5"));
    for (const char* name : {"pics/a.jpg", "pics/b.png"}) {
        // Loaded again from disk, so the check covers what was saved and not a picture still held
        // in memory.
        const QImage edited(box.Path(QString::fromLatin1(name)));
        ASSERT_FALSE(edited.isNull()) << name;
        // Red was on the left; flipped, blue is.
        EXPECT_GT(qBlue(edited.pixel(2, 10)), 150) << name;
        // Mirrors the column read above: in a picture 64 wide, column 2 pairs with 64 - 3 = 61.
        // The threshold of 150 leaves room for the loss in JPEG coding.
        EXPECT_GT(qRed(edited.pixel(edited.width() - 3, 10)), 150) << name;
    }
    EXPECT_EQ(messages.asked.size(), 1u) << "the warning only; no failure";
}

// The batch's save is picedit's save road, the picture window's: a step that hands the picture
// on unchanged leaves every selected file byte for byte, Exif and
// modification time included, and reports no failure; a step that changes the pixels writes each
// file; converting the same files to another type writes them whatever their pixels.
TEST_F(ViewerOFIBatchEditTest, OnlyPicturesTheBatchChangedAreWritten) {
    // The step needs an archive entry under the same name it is constructed with below, or the
    // post could not copy it.
    TestEditStep::Register(QStringLiteral("BatchKeepStep"));
    // One thousand million seconds after the epoch, in nanoseconds. The product is 10^18, which
    // still fits in int64_t, and it lies far enough back that any write gives a different time.
    constexpr int64_t kOldNs = 1'000'000'000LL * 1'000'000'000LL;
    // Joins seconds and nanoseconds into one number, so that a rewrite within the same second
    // would still show. The cast comes first to do the multiplication in 64 bits.
    const auto modifiedNs = [](const Sandbox& sandbox, const QString& name) {
        struct stat st {};
        // EXPECT is required here, since ASSERT expands to a plain return and cannot be used in a
        // lambda that returns a value. If stat fails, the zeroed struct gives 0, which does not
        // equal kOldNs.
        EXPECT_EQ(::stat(sandbox.PathBytes(name).constData(), &st), 0);
        return int64_t(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
    };
    // Left half red, right half blue: columns 0 to 31 and 32 to 63.
    QImage halves(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) halves.setPixel(x, y, x < 32 ? qRgb(220, 20, 20) : qRgb(20, 20, 220));
    // The original bytes stay in this table because the cases compare the files on disk against
    // them.
    const std::vector<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("photo.jpg"), exifjpeg::Jpeg(halves)},
        {QStringLiteral("turned.jpg"), exifjpeg::Jpeg(halves, "TavraCam", 8)},
        {QStringLiteral("drawing.png"), PictureBytes("PNG")},
    };
    // An empty convertTo selects the edit path. The field written selects which group of checks
    // applies to the files afterwards.
    struct Case {
        const char* what;
        bool invert;           // the step changes every pixel
        QString convertTo;     // a conversion instead of an edit
        bool written;
    };
    const std::vector<Case> cases = {
        {"a step that changes no pixel", false, QString(), false},
        {"a step that inverts the colours", true, QString(), true},
        {"a conversion to TIFF", false, QStringLiteral("TIFF"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, since the conversion removes the original names and the
        // inverting step rewrites the contents.
        ViewerSandbox local;
        QStringList names;
        for (const auto& [name, bytes] : files) {
            local.MakeFile(QStringLiteral("pics/") + name, bytes, kOldNs);
            names << name;
        }
        const ViewerInterfacePtr viewer = ViewerSelecting(local, QStringLiteral("pics"), names);
        ScopedBackGround background;
        KeptPosts posts(true);
        // The recorder belongs to the fixture and outlives a case, so old messages are dropped
        // before the new count.
        messages.asked.clear();
        if (c.convertTo.isEmpty()) {
            ASSERT_TRUE(ViewerOFI_PostPicEditTask(
                viewer, std::make_shared<TestEditStep>(QStringLiteral("BatchKeepStep"), QStringLiteral("そのまま"), QString(), c.invert),
                false));
        } else {
            ASSERT_TRUE(ViewerOFI_ExchangeTo(viewer, c.convertTo));
        }
        ASSERT_EQ(posts.tasks.size(), 1u);
        ASSERT_TRUE(ScopedBackGround::WaitFor(posts.tasks.front()));
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(name.toStdString());
            const QString path = QStringLiteral("pics/") + name;
            // Three outcomes are possible: untouched in bytes and time, rewritten under the same
            // name, or gone because the conversion saved under a new name, as with drawing.png
            // becoming drawing.tif.
            if (!c.written) {
                EXPECT_EQ(local.Read(path), bytes) << "byte for byte";
                EXPECT_EQ(modifiedNs(local, path), kOldNs);
            } else if (c.convertTo.isEmpty()) {
                EXPECT_NE(local.Read(path), bytes);
                EXPECT_NE(modifiedNs(local, path), kOldNs);
            } else {
                EXPECT_FALSE(QFile::exists(local.Path(path))) << "converted under the type's name";
            }
        }
        if (!c.convertTo.isEmpty()) {
            // The listing comes in name order, so drawing is first although it is last in the
            // files table.
            EXPECT_EQ(NamesIn(local, QStringLiteral("pics")),
                      QStringList({QStringLiteral("drawing.tif"), QStringLiteral("photo.tif"), QStringLiteral("turned.tif")}));
        }
        // Searches for the shared ending of the failure titles, so it matches 編集できなかったファイルがあります
        // without depending on its first word.
        EXPECT_EQ(messages.CountHolding(QStringLiteral("できなかったファイルがあります")), 0) << "no failure";
        // Closes the viewer while its sandbox still exists; local is destroyed at the end of this
        // pass.
        ViewerSandbox::CloseAll();
    }
}

TEST_F(ViewerOFIBatchEditTest, CancelledWarningOrOptionsPostNothingAndKeepTheTag) {
    struct Case {
        const char* what;
        QString warningAnswer;
        QString cancelType;
        QStringList expectedOptions;
    };
    // The first case expects no options at all, which fixes the order: the warning comes before
    // them. In the second, JPEG is accepted once for a.jpg and b.jpg, then PNGf is refused, and
    // the accepted JPEG answer must not cause a partial batch.
    const std::vector<Case> cases = {
        {"warning cancelled", QStringLiteral("キャンセル"), QString(), {}},
        {"second type's options cancelled", QString(), QStringLiteral("PNGf"),
         {QStringLiteral("JPEG"), QStringLiteral("PNGf")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerSandbox local;
        local.MakeFile(QStringLiteral("pics/a.jpg"), PictureBytes("JPEG"));
        local.MakeFile(QStringLiteral("pics/b.jpg"), PictureBytes("JPEG"));
        local.MakeFile(QStringLiteral("pics/c.png"), PictureBytes("PNG"));
        const ViewerInterfacePtr viewer = ViewerSelecting(
            local, QStringLiteral("pics"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.png")});
        KeptPosts posts;
        // An empty answer lets the warning pass, as the second case relies on to reach the
        // options.
        messages.answer = c.warningAnswer;
        cancelOptionsOf = c.cancelType;
        optionsAsked.clear();
        EXPECT_FALSE(ViewerOFI_PostPicEditTask(viewer, std::make_shared<PicEditFlip>(), false));
        EXPECT_EQ(optionsAsked, c.expectedOptions);
        EXPECT_TRUE(posts.tasks.empty());
        // Pointer equality with the sentinel: a cancelled post must not touch the tag, even when
        // the cancel comes at the last question.
        EXPECT_EQ(PicEditLastAction::Get(), sentinel);
        ViewerSandbox::CloseAll();
    }
}

TEST_F(ViewerOFIBatchEditTest, TheJpegQualityQuestionStartsAtTheLastChoice) {
    // Each batch's question is answered with a new quality (or cancelled); the next one starts
    // where the last accepted answer left it.
    const struct {
        int answer;  // -1: cancelled
    } rounds[] = {{55}, {70}, {-1}, {33}};
    std::vector<int> startedAt;
    // The hook captures this by reference, so it has to be set before each post.
    int answer = 0;
    // Takes the place of the fixture's hook within this test, so optionsAsked is not filled. It
    // needs a non-const exporter because it changes the quality as the dialog would.
    ScopedHook<&GraphicsExporter::SetSettingsHook> scoped([&](GraphicsExporter& exporter) {
        startedAt.push_back(exporter.Quality());
        // A cancel returns before SetQuality, so the quality is left as it was found.
        if (answer < 0) return false;
        exporter.SetQuality(answer);
        return true;
    });
    for (const auto& round : rounds) {
        ViewerSandbox local;
        local.MakeFile(QStringLiteral("pics/a.jpg"), PictureBytes("JPEG"));
        const ViewerInterfacePtr viewer = ViewerSelecting(local, QStringLiteral("pics"), {QStringLiteral("a.jpg")});
        KeptPosts posts;
        answer = round.answer;
        // The post succeeds exactly when the question was accepted: true for 55, 70 and 33, false
        // for -1.
        EXPECT_EQ(ViewerOFI_PostPicEditTask(viewer, std::make_shared<PicEditFlip>(), false), round.answer >= 0);
        ViewerSandbox::CloseAll();
    }
    // The first start value is left unchecked because it depends on what was chosen before this
    // test. The rest follow from the answers: 55, then 70, then 70 again after the cancel.
    ASSERT_EQ(startedAt.size(), 4u);
    EXPECT_EQ(startedAt[1], 55);
    EXPECT_EQ(startedAt[2], 70);
    EXPECT_EQ(startedAt[3], 70) << "a cancelled question leaves the last choice";
}

TEST_F(ViewerOFIBatchEditTest, AskedSettingsComeWithTheFirstPictureBeforeTheWarning) {
    const ViewerInterfacePtr viewer = TwoJpegsAndAFolder();
    KeptPosts posts;
    auto refusing = std::make_shared<AskingFlip>();
    // Refusing the settings must end the post before anything else happens; the checks below look
    // for a warning and for a posted task.
    refusing->answer = false;
    EXPECT_FALSE(ViewerOFI_PostPicEditTask(viewer, refusing, true));
    ASSERT_EQ(refusing->asked.size(), 1u);
    ASSERT_TRUE(refusing->asked.front());
    // The width of the test JPEG, so the settings were given a picture that had really been read.
    EXPECT_EQ(refusing->asked.front()->Width(), 64);
    EXPECT_TRUE(messages.asked.empty()) << "no warning after cancelled settings";
    EXPECT_TRUE(posts.tasks.empty());

    auto agreeing = std::make_shared<AskingFlip>();
    // The same viewer is posted to again, which shows that the refusal left its selection usable.
    EXPECT_TRUE(ViewerOFI_PostPicEditTask(viewer, agreeing, true));
    EXPECT_EQ(agreeing->asked.size(), 1u) << "only the first picture asks";
    EXPECT_EQ(messages.CountHolding(QStringLiteral("この操作は取り消しできません")), 1);
    ASSERT_EQ(posts.tasks.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front())->Steps().size(), 2u);
}

TEST_F(ViewerOFIBatchEditTest, FilesWithoutAWriterAreLeftOutAndCounted) {
    // Photoshop files are written (Magick++); PICT and QuickTime Image files have no writer.
    box.MakeFile(QStringLiteral("pics/a.jpg"), PictureBytes("JPEG"));
    // Four bytes are enough because the batch is not run here. The file still gets its group, so
    // it is not decoded when the batch is built after a readable first picture.
    box.MakeFile(QStringLiteral("pics/layers.psd"), "8BPS");
    box.MakeFile(QStringLiteral("pics/old.pict"), "PICT");
    box.MakeFile(QStringLiteral("pics/clip.qtif"), "qtif");
    const ViewerInterfacePtr viewer =
        ViewerSelecting(box, QStringLiteral("pics"),
                        {QStringLiteral("a.jpg"), QStringLiteral("layers.psd"), QStringLiteral("old.pict"),
                         QStringLiteral("clip.qtif")});
    KeptPosts posts;
    ASSERT_TRUE(ViewerOFI_PostPicEditTask(viewer, std::make_shared<PicEditFlip>(), false));
    ASSERT_EQ(posts.tasks.size(), 1u);
    // Two of the four files remain: a.jpg and layers.psd.
    EXPECT_EQ(std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front())->Steps().size(), 2u);
    // Message 0 is the overwrite warning and message 1 the notice about files left out, so the
    // size must be checked before indexing.
    ASSERT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(messages.asked[1].message, QStringLiteral("保存できない形式のファイルがあります"));
    // Checks just the leading count, which stands for old.pict and clip.qtif.
    EXPECT_TRUE(messages.asked[1].explanation.startsWith(QStringLiteral("2個のファイル")))
        << messages.asked[1].explanation.toStdString();
}

TEST_F(ViewerOFIBatchEditTest, GifsAreEditedAndTheFilesLeftOutAreNamed) {
    // GIF is written through Magick++; PICT has no writer and a PDF is never written over by one
    // picture.
    box.MakeFile(QStringLiteral("pics/a.jpg"), PictureBytes("JPEG"));
    box.MakeFile(QStringLiteral("pics/anim.gif"), "GIF89a");
    box.MakeFile(QStringLiteral("pics/old.pict"), "PICT");
    box.MakeFile(QStringLiteral("pics/doc.pdf"), "%PDF-1.4");
    const ViewerInterfacePtr viewer =
        ViewerSelecting(box, QStringLiteral("pics"),
                        {QStringLiteral("a.jpg"), QStringLiteral("anim.gif"), QStringLiteral("old.pict"),
                         QStringLiteral("doc.pdf")});
    KeptPosts posts;
    ASSERT_TRUE(ViewerOFI_PostPicEditTask(viewer, std::make_shared<PicEditFlip>(), false));
    ASSERT_EQ(posts.tasks.size(), 1u);
    const auto batch = std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front());
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->Steps().size(), 2u) << "the JPEG and the GIF";
    ASSERT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(messages.asked[1].message, QStringLiteral("保存できない形式のファイルがあります"));
    const QString told = messages.asked[1].explanation;
    EXPECT_TRUE(told.startsWith(QStringLiteral("2個のファイル"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("old.pict"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("doc.pdf"))) << told.toStdString();
    // Guards the other direction: a file that will be edited must not be listed among those left
    // out.
    EXPECT_FALSE(told.contains(QStringLiteral("anim.gif"))) << told.toStdString();
}

TEST_F(ViewerOFIBatchEditTest, NoPictureInTheSelectionPostsAnEmptyBatchWithoutDialogs) {
    box.MakeFile(QStringLiteral("pics/note.txt"), "text");
    box.MakeFolder(QStringLiteral("pics/sub"));
    const ViewerInterfacePtr viewer =
        ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("note.txt"), QStringLiteral("sub")});
    KeptPosts posts;
    auto step = std::make_shared<AskingFlip>();
    // A selection without pictures is not a refusal: the post returns true and hands over a batch
    // with no members, although settings were requested.
    ASSERT_TRUE(ViewerOFI_PostPicEditTask(viewer, step, true));
    EXPECT_TRUE(step->asked.empty());
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_TRUE(optionsAsked.isEmpty());
    ASSERT_EQ(posts.tasks.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front())->MemberCount(), 0);
    // The tag changes even though no file will be edited.
    EXPECT_NE(PicEditLastAction::Get(), sentinel);

    // Refusals: no viewer, no step, a step the archive cannot copy, nothing selected.
    const ViewerInterfacePtr unselected = ViewerSelecting(box, QStringLiteral("pics"), {});
    // Drops the empty batch posted above, so that the final check sees only what the refused calls
    // might have posted.
    posts.tasks.clear();
    EXPECT_FALSE(ViewerOFI_PostPicEditTask(nullptr, step, false));
    EXPECT_FALSE(ViewerOFI_PostPicEditTask(viewer, nullptr, false));
    EXPECT_FALSE(ViewerOFI_PostPicEditTask(viewer, std::make_shared<PicEditTask>(), false));
    // Unlike a selection that merely holds no picture, an empty selection is refused and posts
    // nothing.
    EXPECT_FALSE(ViewerOFI_PostPicEditTask(unselected, step, false));
    EXPECT_TRUE(posts.tasks.empty());
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(ViewerOFIBatchEditTest, ABrokenFileAloneIsToldAtOnceBeforeAnyQuestion) {
    box.MakeFile(QStringLiteral("pics/broken.jpg"), "not a picture at all");
    const ViewerInterfacePtr viewer = ViewerSelecting(box, QStringLiteral("pics"), {QStringLiteral("broken.jpg")});
    KeptPosts posts;
    auto step = std::make_shared<AskingFlip>();
    // With a single unreadable file nothing is left to edit, so the post itself fails. Among
    // several files it would succeed and record the failure instead.
    EXPECT_FALSE(ViewerOFI_PostPicEditTask(viewer, step, true));
    EXPECT_TRUE(step->asked.empty()) << "no dialog with an empty preview";
    EXPECT_TRUE(optionsAsked.isEmpty()) << "no JPEG options";
    EXPECT_TRUE(posts.tasks.empty());
    ASSERT_EQ(messages.asked.size(), 1u) << "no overwrite question either";
    EXPECT_EQ(messages.asked[0].message, QStringLiteral("画像を読み込めません"));
    EXPECT_TRUE(messages.asked[0].explanation.startsWith(QStringLiteral("「broken.jpg」は画像として読み込めない")))
        << messages.asked[0].explanation.toStdString();
    EXPECT_EQ(box.Read(QStringLiteral("pics/broken.jpg")), QByteArray("not a picture at all"));
}

TEST_F(ViewerOFIBatchEditTest, BrokenFilesAmongSeveralAreSkippedAndNamedAtTheEnd) {
    box.MakeFile(QStringLiteral("pics/a_broken.jpg"), "not a picture at all");
    box.MakeFile(QStringLiteral("pics/b.jpg"), PictureBytes("JPEG"));
    box.MakeFile(QStringLiteral("pics/c_broken.jpg"), "nor this");
    const ViewerInterfacePtr viewer = ViewerSelecting(
        box, QStringLiteral("pics"), {QStringLiteral("a_broken.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c_broken.jpg")});
    KeptPosts posts;
    auto step = std::make_shared<AskingFlip>();
    ASSERT_TRUE(ViewerOFI_PostPicEditTask(viewer, step, true));
    ASSERT_EQ(step->asked.size(), 1u);
    ASSERT_TRUE(step->asked.front());
    // The first file cannot be read, so the search for a picture to show moves on to b.jpg and
    // stops there.
    EXPECT_EQ(step->asked.front()->Width(), 64) << "the settings come with the first picture that can be read";
    ASSERT_EQ(posts.tasks.size(), 1u);
    const auto batch = std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front());
    ASSERT_TRUE(batch);
    // The remaining members are b.jpg and c_broken.jpg. The latter comes after the first readable
    // picture and was therefore not tried yet.
    EXPECT_EQ(batch->Steps().size(), 2u) << "the first broken file is left out; the other fails when it runs";
    // The failure is already in the report before the batch runs; c_broken.jpg is absent from it
    // for the same reason.
    EXPECT_EQ(batch->Report()->Failures(), QStringList({QStringLiteral("a_broken.jpg : 画像として読み込めません")}));
}

TEST_F(ViewerOFIBatchEditTest, AStoppedBatchNamesTheFilesWrittenAndTheWindowForgetsTheirPictures) {
    for (const char* name : {"pics/a.jpg", "pics/b.jpg", "pics/c.jpg"}) box.MakeFile(QString::fromLatin1(name), PictureBytes("JPEG"));
    // All three files are made from the same bytes, so one copy serves as the reference for each.
    const QByteArray untouched = box.Read(QStringLiteral("pics/b.jpg"));
    const ViewerInterfacePtr viewer = ViewerSelecting(
        box, QStringLiteral("pics"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    const TvFList selection = viewer->Selection();
    std::vector<int64_t> stamps;
    // This pass gives the vector its size; the values are replaced below once the files' times
    // have been moved back.
    for (int32_t i = 0; i < selection.Count(); ++i) stamps.push_back(selection.GetFileAtIndex(i)->LastUpdateNs());
    // The files' recorded times lie in the past, so that a rewrite is newer whatever the clock's grain.
    for (const char* name : {"pics/a.jpg", "pics/b.jpg", "pics/c.jpg"}) {
        const QByteArray path = box.Path(QString::fromLatin1(name)).toUtf8();
        // The two entries are access and modification time, in that order, each in seconds and
        // nanoseconds.
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }
    for (int32_t i = 0; i < selection.Count(); ++i) {
        // The items must take over the moved times before they are noted, or the later comparison
        // would be against stale values.
        selection.GetFileAtIndex(i)->Update();
        stamps[size_t(i)] = selection.GetFileAtIndex(i)->LastUpdateNs();
    }

    ScopedBackGround background;
    // Holds the batch back until g_batchToStop is set. Without this, the second file could be
    // edited while the pointer is still empty and no stop would be requested.
    background.Hold();
    KeptPosts posts(true);
    // The counter is global, so it is reset in case the test runs more than once in one process.
    g_stoppingRuns = 0;
    ASSERT_TRUE(ViewerOFI_PostPicEditTask(viewer, std::make_shared<StoppingFlip>(), false));
    ASSERT_EQ(posts.tasks.size(), 1u);
    g_batchToStop = posts.tasks.front();
    background.Release();
    ASSERT_TRUE(ScopedBackGround::WaitFor(posts.tasks.front()));
    // The closing message may arrive after the task has finished, so the event loop is kept
    // running for up to five seconds until the second message appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.asked.size() >= 2; }, 5000));
    // Done after the wait, when the step no longer reads the pointer, and it releases the global's
    // hold on the batch.
    g_batchToStop.reset();

    EXPECT_NE(box.Read(QStringLiteral("pics/a.jpg")), untouched) << "the first file was written";
    // The second file was opened and flipped in memory, but the cancel came before its save. The
    // third was not reached.
    EXPECT_EQ(box.Read(QStringLiteral("pics/b.jpg")), untouched);
    EXPECT_EQ(box.Read(QStringLiteral("pics/c.jpg")), untouched);
    const MessageRequest& told = messages.asked[1];
    EXPECT_EQ(told.message, QStringLiteral("中止しました"));
    EXPECT_EQ(told.explanation, QStringLiteral("中止までに書き換えたファイル（1個）：") + QChar(13) + QStringLiteral("a.jpg") +
                                    QChar(13) + QStringLiteral("ほかのファイルは元のまま残っています。"));
    // The rewritten file's item was updated (its pictures dropped, its time new); the others not.
    EXPECT_NE(selection.GetFileAtIndex(0)->LastUpdateNs(), stamps[0]);
    // Files that were not written keep their recorded time, so the update is limited to those the
    // batch reports as written.
    EXPECT_EQ(selection.GetFileAtIndex(1)->LastUpdateNs(), stamps[1]);
    EXPECT_EQ(selection.GetFileAtIndex(2)->LastUpdateNs(), stamps[2]);
}

// Uses the report alone, without viewer or batch, so each mix of written, failed and stopped can
// be set up directly.
TEST(PicBatchReportTest, ClosingMessages) {
    struct Case {
        const char* name;
        QStringList written;
        QStringList failed;
        bool stopped;
        QString title;
        QString explanation;
    };
    const QChar cr(13);
    // An empty title goes with a run that has nothing to tell. When files failed and the run was
    // also stopped, the stop supplies the title and the failures move into the text under their
    // own heading.
    const std::vector<Case> cases = {
        {"AllWent", {QStringLiteral("a.jpg")}, {}, false, QString(), QString()},
        {"Failures", {QStringLiteral("a.jpg")}, {QStringLiteral("b.jpg")}, false, QStringLiteral("編集できなかったファイルがあります"),
         QStringLiteral("b.jpg : 画像として読み込めません") + cr + QStringLiteral("これらのファイルは元のまま残っています。")},
        {"StoppedAtOnce", {}, {}, true, QStringLiteral("中止しました"),
         QStringLiteral("書き換えたファイルはありません。") + cr + QStringLiteral("ほかのファイルは元のまま残っています。")},
        {"StoppedAfterTwoAndAFailure", {QStringLiteral("a.jpg"), QStringLiteral("夏休みの旅行_北海道_富良野の写真_02.jpg")},
         {QStringLiteral("b.jpg")}, true, QStringLiteral("中止しました"),
         QStringLiteral("中止までに書き換えたファイル（2個）：") + cr + QStringLiteral("a.jpg") + cr +
             QStringLiteral("夏休みの旅行_北海道_富良野の写真_02.jpg") + cr +
             QStringLiteral("編集できなかったファイルがあります：") + cr + QStringLiteral("b.jpg : 画像として読み込めません") + cr +
             QStringLiteral("ほかのファイルは元のまま残っています。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This title appears in the closing message when files failed without a stop.
        PicBatchReport report(QStringLiteral("編集できなかったファイルがあります"));
        // Files are added with a full path, yet the expected text shows just the name.
        for (const QString& name : c.written) report.AddWritten(FolderItem(QStringLiteral("/tmp/") + name));
        // The error code supplies the reason after the colon: ErrCannotOpen reads 画像として読み込めません.
        for (const QString& name : c.failed) report.AddFailure(name, Task::ErrCannotOpen);
        if (c.stopped) report.SetStopped();
        const PicBatchReport::Message m = report.Closing();
        EXPECT_EQ(m.title, c.title);
        // Compared in plain form, since the explanation may carry marks that steer line breaks and
        // are not part of the wording.
        EXPECT_EQ(JapaneseWrap::Plain(m.explanation), c.explanation);
        // Laid out in a message box at any width, no word of it breaks.
        const QFont font = QLabel().font();
        // Steps through 57 widths from 120 to 400, because a bad break can appear at one width and
        // vanish at the next.
        for (int width = 120; width <= 400; width += 5) {
            // Lays out the explanation as delivered, not its plain form, so the break handling is
            // what gets tested. Carriage returns become line feeds for the layout. An empty result
            // means none of the listed words was split, including the long file name.
            const QString broken = labeltest::BreakInside(
                labeltest::LaidOut(QString(m.explanation).replace(cr, QChar(10)), font, width),
                {QStringLiteral("書き換えた"), QStringLiteral("ファイル"), QStringLiteral("元のまま"), QStringLiteral("残っています。"),
                 QStringLiteral("ありません。"), QStringLiteral("読み込めません"), QStringLiteral("中止までに"),
                 QStringLiteral("夏休みの旅行_北海道_富良野の写真_02.jpg")});
            EXPECT_TRUE(broken.isEmpty()) << width << ": " << broken.toStdString();
        }
    }
}

}  // namespace
