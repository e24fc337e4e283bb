// The picture export job and its conversion task on real files: what the job takes, the names
// and places of the converted files, progress and state texts, failures, cancel and the Exif of
// a turned photo.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Hook.h"
#include "imaging/Imaging.h"
#include "output/ImgFormatExchanger.h"
#include "output/OutputTestSupport.h"
#include "output/TExchangeImgFormat.h"
#include "support/CutShortPictures.h"
#include "support/ExifJpeg.h"
#include "support/MessageRecorder.h"
#include "support/MetadataPhoto.h"
#include "support/Sandbox.h"
#include "tasks/TaskMng.h"
#include "tasks/WinTaskViewer.h"

#include <QProgressBar>

#include <QTest>

namespace {
using outputtest::Encoded;
using outputtest::Solid;

// A file that cannot be opened gives an empty array, the same as an empty file, so a comparison
// with known non-empty bytes also catches a missing file.
QByteArray ReadAll(const FolderItem& item) {
    QFile f(item.NativePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sorted by name, so expected lists do not depend on the order in which files were written or
// listed; "three.jpg" therefore comes before "two.jpg".
QStringList Names(const std::vector<FolderItem>& items) {
    QStringList names;
    for (const FolderItem& item : items) names << item.Name();
    names.sort();
    return names;
}

// A PNG that declares 100000 × 100000 pixels: refused before any decoding.
QByteArray HugePng() {
    QByteArray huge = Encoded(Solid(4, 4, Qt::white), "PNG");
    // Width and height are big-endian 32-bit fields at offsets 16 and 20 of a PNG, after the
    // 8-byte signature and the chunk's length and type. 00 01 86 A0 is 100 000.
    huge[16] = 0; huge[17] = 1; huge[18] = char(0x86); huge[19] = char(0xA0);
    huge[20] = 0; huge[21] = 1; huge[22] = char(0x86); huge[23] = char(0xA0);
    return huge;
}

// Runs a conversion of the files to the type in place of a manager.
std::shared_ptr<TExchangeImgFormat> Convert(const std::vector<FolderItem>& files, const QString& type,
                                            const FolderItem& folder, const QString& extension) {
    FList list;
    for (const FolderItem& f : files) list.AddFile(f);
    auto task = std::make_shared<TExchangeImgFormat>(list, GraphicsExporter::GetQTGraphicsExporter(type), folder,
                                                     extension);
    // Run is called directly and returns when the conversion has ended, so the caller can read
    // error code, counts and written files at once, without waiting.
    task->Run(Variant());
    return task;
}

struct ImgFormatExchangerTest : ::testing::Test, Sandbox {
    MessageRecorder messages;
    // A run's report reaches the main thread later: it is answered here, not by a later test.
    void TearDown() override { QCoreApplication::processEvents(); }
    // The naming test reads the default 24 × 16 back from the converted files, so a change here
    // has to be made there too.
    FolderItem Jpeg(const QString& name, QColor colour = Qt::red, int w = 24, int h = 16) {
        return MakeFile(name, Encoded(Solid(w, h, colour), "JPEG"));
    }
};

TEST_F(ImgFormatExchangerTest, AddFileTakesEachExistingPictureOnceAndProposesTheFirstWritableFolder) {
    const FolderItem a = Jpeg(QStringLiteral("src/a.jpg"));
    const FolderItem b = MakeFile(QStringLiteral("src/b.png"), Encoded(Solid(8, 8, Qt::blue), "PNG"));
    const FolderItem text = MakeFile(QStringLiteral("src/notes.txt"), "hello");
    const FolderItem other = Jpeg(QStringLiteral("other/c.jpg"));
    // A read-only mount refuses writes even to root, which permission bits would not do. Where it
    // cannot be mounted, the test is skipped.
    outputtest::ScopedTmpfs readOnly(*this, QStringLiteral("ro"), true);
    if (!readOnly.Mounted()) GTEST_SKIP() << "no read-only folder can be made here";
    const FolderItem roPicture = Item(QStringLiteral("ro/x.jpg"));  // cannot be made: only the folder counts

    struct Case {
        const char* what;
        std::vector<FolderItem> added;
        int32_t count;
        FolderItem location;
    };
    // Duplicates are judged by path: two separate items on a.jpg count once. The destination comes
    // from the first picture that is accepted and stays there, so {a, other, b} gives three files
    // and still "src". A rejected file leaves the destination alone, as the last case shows: the
    // missing picture adds nothing and a.jpg then sets "src".
    const Case cases[] = {
        {"one picture", {a}, 1, Item(QStringLiteral("src"))},
        {"the same file twice", {a, a}, 1, Item(QStringLiteral("src"))},
        {"the same path in two items", {a, FolderItem(a.NativePath())}, 1, Item(QStringLiteral("src"))},
        {"a missing file", {Item(QStringLiteral("src/gone.jpg"))}, 0, FolderItem()},
        {"not a picture", {text}, 0, FolderItem()},
        {"a later folder does not move the destination", {a, other, b}, 3, Item(QStringLiteral("src"))},
        {"the first file's folder, then the next", {other, a}, 2, Item(QStringLiteral("other"))},
        {"nothing proposed from a file that is gone", {roPicture, a}, 1, Item(QStringLiteral("src"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImgFormatExchanger job;
        for (const FolderItem& f : c.added) job.AddFile(f);
        EXPECT_EQ(job.Count(), c.count);
        EXPECT_EQ(job.GetLocation(), c.location);
        for (int32_t i = 0; i < job.Count(); ++i) EXPECT_FALSE(job.GetFileAtIndex(i).IsNull());
        // Valid indexes run from 0 to Count() - 1; the one just past the end gives a null item,
        // for an empty job too.
        EXPECT_TRUE(job.GetFileAtIndex(job.Count()).IsNull());
    }

    // The destination: a read-only folder keeps the one before, a missing one clears it.
    ImgFormatExchanger job;
    job.AddFile(a);
    job.SetLocation(readOnly.Folder());
    EXPECT_EQ(job.GetLocation(), Item(QStringLiteral("src")));
    job.SetLocation(Item(QStringLiteral("nowhere")));
    EXPECT_TRUE(job.GetLocation().IsNull());
    job.SetLocation(Item(QStringLiteral("other")));
    EXPECT_EQ(job.GetLocation(), Item(QStringLiteral("other")));
    // Refused files and refused destinations are passed over without a message to the user.
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(ImgFormatExchangerTest, FormatsGiveTheirExporterAndExtensionAndPictHasNoWriter) {
    ImgFormatExchanger job;
    // A new job starts as JPEG with a writer ready, so nothing has been reported before a format
    // is chosen.
    EXPECT_EQ(job.GetFormat(), QStringLiteral("JPEG"));
    EXPECT_EQ(job.GetExtension(), QStringLiteral("jpg"));
    EXPECT_TRUE(messages.Requests().empty());
    struct Case {
        const char* type;
        const char* extension;
        bool writer;
    };
    // A type without a writer is still taken and reported by GetFormat, but its exporter is null
    // and the user is told once. "PICT" keeps its extension, while the unknown "XXXX" has none.
    for (const Case& c : {Case{"PNGf", "png", true}, Case{"TIFF", "tif", true}, Case{"BMPf", "bmp", true},
                          Case{"PICT", "pict", false}, Case{"XXXX", "", false}}) {
        SCOPED_TRACE(c.type);
        messages.asked.clear();
        job.SetFormat(QString::fromLatin1(c.type));
        EXPECT_EQ(job.GetFormat(), QString::fromLatin1(c.type));
        EXPECT_EQ(job.GetExtension(), QString::fromLatin1(c.extension));
        EXPECT_EQ(bool(job.GetExporter()), c.writer);
        EXPECT_EQ(messages.CountHolding(QStringLiteral("この画像形式は利用できません")), c.writer ? 0 : 1);
    }

    // A job in "PICT" cannot post work; confirmed anyway, its task is blank and ends with 4.
    const FolderItem a = Jpeg(QStringLiteral("a.jpg"));
    job.AddFile(a);
    job.SetFormat(QStringLiteral("PICT"));
    EXPECT_FALSE(job.CanExchange());
    // The null exporter alone makes the task blank, although a file was given. Such a task has no
    // name, is not shown, and Run ends it with 4.
    auto task = std::make_shared<TExchangeImgFormat>(FList(a), job.GetExporter(), job.GetLocation(), job.GetExtension());
    EXPECT_TRUE(task->IsBlank());
    EXPECT_TRUE(task->TaskName().isEmpty());
    EXPECT_FALSE(task->Visible());
    task->Run(Variant());
    EXPECT_EQ(task->ErrorCode(), 4);
    // The source a.jpg is still the one entry in the folder, so nothing was written.
    EXPECT_EQ(Root().Children().size(), 1u);
}

TEST_F(ImgFormatExchangerTest, ConvertedNamesAndTheExtensionsAsTyped) {
    struct Case {
        const char* what;
        const char* type;
        const char* extension;
        std::vector<const char*> present;  // in the destination before the run
        const char* expected;
    };
    // A taken name gets a number starting at 2: beside a.png comes a_2.png, and beside both comes
    // a_3.png. The extension is typed freely and need not fit the format, so the BMP case ends in
    // .png. One leading dot is dropped, and a lone dot or an empty text leaves the bare name "a".
    const Case cases[] = {
        {"beside a.png", "PNGf", "png", {"a.png"}, "a_2.png"},
        {"without its dot", "PNGf", "png", {}, "a.png"},
        {"with its dot", "PNGf", ".png", {}, "a.png"},
        {"a dot alone", "PNGf", ".", {}, "a"},
        {"empty", "PNGf", "", {}, "a"},
        {"beside a.png and a_2.png", "BMPf", "png", {"a.png", "a_2.png"}, "a_3.png"},
        {"an unknown extension", "TIFF", "tiff2", {}, "a.tiff2"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folders, so the number in the expected name comes from that
        // case's own files and not from an earlier one.
        const QString dir = QStringLiteral("names%1").arg(round++);
        const FolderItem a = Jpeg(dir + QStringLiteral("/src/a.jpg"));
        const FolderItem out = MakeFolder(dir + QStringLiteral("/out"));
        for (const char* name : c.present) MakeFile(dir + QStringLiteral("/out/") + QString::fromUtf8(name), "keep");
        const auto task = Convert({a}, QString::fromLatin1(c.type), out, QString::fromUtf8(c.extension));
        EXPECT_EQ(task->ErrorCode(), 0);
        EXPECT_EQ(task->GetStates(), QStringLiteral("完了"));
        ASSERT_EQ(task->Written().size(), 1u);
        EXPECT_EQ(task->Written()[0].Name(), QString::fromUtf8(c.expected));
        EXPECT_EQ(task->Written()[0].Parent(), out);
        // The files that were there first must keep their bytes: a clash leads to a new name and
        // never to an overwrite.
        for (const char* name : c.present)
            EXPECT_EQ(ReadAll(out.Child(QString::fromUtf8(name))), QByteArray("keep"));
        // The header is read from the content, which is why it is found even for "a" without an
        // extension and for BMP data named .png.
        const Imaging::HeaderInfo header = Imaging::Header(task->Written()[0], DecodeLimits());
        EXPECT_EQ(header.status, Imaging::Status::Ok);
        EXPECT_EQ(header.size, QSize(24, 16));
    }
    // Extensions that would name another place, or no name at all, are refused.
    for (const QString& bad : {QStringLiteral("a/b"), QStringLiteral("../x"), QStringLiteral(".."),
                               QStringLiteral("..."), QStringLiteral("x") + QChar(0) + QStringLiteral("y")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(TExchangeImgFormat::IsUsableExtension(bad));
    }
    // Dots are not refused as such: a lone one and the empty text just mean no extension, and an
    // inner one as in "tar.gz" is part of it.
    for (const char* good : {"png", ".png", ".", "", "tar.gz"}) EXPECT_TRUE(TExchangeImgFormat::IsUsableExtension(QString::fromUtf8(good)));
    // The constructor applies the same check: the exporter and the folder are fine here, and the
    // extension alone leaves the task blank.
    const auto refused = std::make_shared<TExchangeImgFormat>(FList(Jpeg(QStringLiteral("r.jpg"))),
                                                              GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("PNGf")),
                                                              Root(), QStringLiteral("../png"));
    EXPECT_TRUE(refused->IsBlank());
}

TEST_F(ImgFormatExchangerTest, ProgressInListOrderStateTextsAndTheSourceFolder) {
    std::vector<FolderItem> files;
    for (const char* name : {"one.jpg", "two.jpg", "three.jpg"}) files.push_back(Jpeg(QString::fromLatin1(name)));
    std::vector<QByteArray> before;
    // The sources are read before the run, because their own folder is the destination and the end
    // of the test compares them byte for byte.
    for (const FolderItem& f : files) before.push_back(ReadAll(f));

    FList list;
    for (const FolderItem& f : files) list.AddFile(f);
    auto task = std::make_shared<TExchangeImgFormat>(list, GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("PNGf")),
                                                     Root(), QStringLiteral("png"));
    EXPECT_EQ(task->TaskName(), QStringLiteral("画像形式を変換"));
    EXPECT_EQ(task->GetStates(), QStringLiteral("待機中...."));
    std::vector<int32_t> progress;
    std::mutex progressMutex;
    // The observer and the hook below may run on worker threads, so both lists are filled under
    // one mutex.
    task->SetProgressObserver([&](int32_t value) {
        std::lock_guard<std::mutex> lock(progressMutex);
        progress.push_back(value);
    });
    QStringList states;
    ScopedHook<&TExchangeImgFormat::SetNameChosenHook> scoped(
        [&](TExchangeImgFormat& t, const FolderItem&, const QString&) {
            std::lock_guard<std::mutex> lock(progressMutex);
            states << t.GetStates();
        });
    task->Run(Variant());

    // Progress is finished files times 100 over the total, cut to a whole number: 0, 33, 66 and
    // then exactly 100. Values come in rising order and none is repeated.
    EXPECT_EQ(progress, (std::vector<int32_t>{0, 33, 66, 100}));
    EXPECT_EQ(task->GetProgress(), 100);
    EXPECT_EQ(task->GetStates(), QStringLiteral("完了"));
    EXPECT_EQ(task->ErrorCode(), 0);
    // Each state seen while a file is saved names the file being saved or one before it in work.
    ASSERT_EQ(states.size(), 3);
    for (const QString& s : states)
        EXPECT_TRUE(s.endsWith(QStringLiteral("を保存中...")) || s.endsWith(QStringLiteral("を展開中..."))) << s.toStdString();
    // Converted beside the sources, which stay as they were.
    EXPECT_EQ(Names(Root().Children()),
              (QStringList{"one.jpg", "one.png", "three.jpg", "three.png", "two.jpg", "two.png"}));
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ReadAll(files[i]), before[i]);
}

TEST_F(ImgFormatExchangerTest, CancelStopsBeforeTheNextFileAndKeepsWhatWasWritten) {
    std::vector<FolderItem> files;
    for (int i = 0; i < 5; ++i) files.push_back(Jpeg(QStringLiteral("src/p%1.jpg").arg(i)));
    const FolderItem out = MakeFolder(QStringLiteral("out"));
    // One worker, so no second file is under way when the cancel arrives. With more, p1.png could
    // also be finished and the expected list would depend on timing.
    ScopedHook<&TExchangeImgFormat::SetWorkerLimit> scopedLimit(1);
    // The cancel is requested once the name of the first file has been chosen. That file is still
    // completed, and the check before the next one ends the run.
    ScopedHook<&TExchangeImgFormat::SetNameChosenHook> scoped(
        [](TExchangeImgFormat& t, const FolderItem&, const QString&) { t.ReqCancel(); });
    const auto task = Convert(files, QStringLiteral("PNGf"), out, QStringLiteral("png"));

    // Error code 2 marks a cancelled run. One file of five is done at that point, so progress must
    // not be shown as complete.
    EXPECT_EQ(task->ErrorCode(), 2);
    EXPECT_TRUE(task->HasError());
    EXPECT_LT(task->GetProgress(), 100);
    EXPECT_EQ(Names(out.Children()), QStringList{"p0.png"});
    // Written() still lists the finished file after a cancel, in step with what is on disk.
    EXPECT_EQ(Names(task->Written()), QStringList{"p0.png"});
}

TEST_F(ImgFormatExchangerTest, DamagedFilesAreCountedAndLoggedAndAFullDiskEndsWith103) {
    const FolderItem good = Jpeg(QStringLiteral("src/good.jpg"));
    const QByteArray whole = Encoded(Solid(64, 64, Qt::green), "JPEG");
    // The first third keeps the start of a real JPEG and loses most of the picture data, while the
    // garbage file below has no picture signature at all.
    const FolderItem truncated = MakeFile(QStringLiteral("src/truncated.jpg"), whole.left(whole.size() / 3));
    const FolderItem garbage = MakeFile(QStringLiteral("src/garbage.jpg"), QByteArray(300, 'x'));
    const FolderItem over = MakeFile(QStringLiteral("src/huge.png"), HugePng());
    const FolderItem out = MakeFolder(QStringLiteral("out"));

    const auto task = Convert({good, truncated, garbage, over}, QStringLiteral("JPEG"), out, QStringLiteral("jpg"));
    // Files that cannot be opened do not stop the run: the good one is converted, the other three
    // are counted, and the run ends with 100.
    EXPECT_EQ(task->ErrorCode(), 100);
    EXPECT_EQ(task->CannotOpenCount(), 3);
    EXPECT_EQ(task->CannotWriteCount(), 0);
    EXPECT_EQ(task->GetStates(), QStringLiteral("3個のファイルを開けませんでした"));
    // Failed files count as dealt with, so the bar reaches the end even in a run with errors.
    EXPECT_EQ(task->GetProgress(), 100);
    EXPECT_EQ(Names(out.Children()), QStringList{"good.jpg"});

    // A destination that fills up: the file is counted as not written and nothing half-written stays.
    outputtest::ScopedTmpfs small(*this, QStringLiteral("small"), false, "size=16k");
    // Mounting needs root. The checks on damaged files above have already run by now, so the skip
    // concerns just the full disk.
    if (::geteuid() != 0) GTEST_SKIP() << "a full disk needs a tmpfs";
    ASSERT_TRUE(small.Mounted());
    // Of one colour, the PNG source stays small, but as an uncompressed BMP its 360 000 pixels
    // need at least 360 000 bytes at one byte each, far more than the 16 KiB of the destination.
    // The source lies outside the small disk.
    const FolderItem big = MakeFile(QStringLiteral("src/big.png"), Encoded(Solid(600, 600, Qt::gray), "PNG"));
    const auto full = Convert({big}, QStringLiteral("BMPf"), small.Folder(), QStringLiteral("bmp"));
    EXPECT_EQ(full->ErrorCode(), 103);
    EXPECT_EQ(full->CannotWriteCount(), 1);
    EXPECT_EQ(full->GetStates(), QStringLiteral("1個のファイルを書き込めませんでした"));
    EXPECT_TRUE(small.Folder().Children().empty());
}

TEST_F(ImgFormatExchangerTest, CutShortFilesAreRefusedAndTheEndOfTheRunNamesEveryFileNotWritten) {
    const FolderItem good = Jpeg(QStringLiteral("src/good.jpg"));
    // The good picture goes first and is the one file expected to succeed, hence the count of
    // files.size() - 1 below.
    std::vector<FolderItem> files{good};
    QStringList cutNames;
    for (const cutshort::Picture& picture : cutshort::Pictures()) {
        files.push_back(MakeFile(QStringLiteral("src/") + QString::fromLatin1(picture.name), picture.cut));
        cutNames << QString::fromLatin1(picture.name);
    }
    files.push_back(MakeFile(QStringLiteral("src/garbage.jpg"), QByteArray(300, 'x')));
    files.push_back(MakeFile(QStringLiteral("src/huge.png"), HugePng()));
    const FolderItem out = MakeFolder(QStringLiteral("out"));

    messages.asked.clear();
    const auto task = Convert(files, QStringLiteral("PNGf"), out, QStringLiteral("png"));
    EXPECT_EQ(task->ErrorCode(), 100);
    EXPECT_EQ(task->CannotOpenCount(), int32_t(files.size()) - 1);
    EXPECT_EQ(Names(out.Children()), QStringList{"good.png"}) << "no cut-short copy with grey where the data ended";

    QCoreApplication::processEvents();  // the report reaches the main thread
    ASSERT_EQ(messages.CountHolding(QStringLiteral("書き出せなかったファイルがあります")), 1);
    const QString told = messages.asked.back().explanation;
    // Either reason will do for a cut file, since the same cut can show up as a missing end or as
    // broken data, depending on the format. For photo.jpg the check after the loop insists on the
    // first.
    for (const QString& name : cutNames)
        EXPECT_TRUE(told.contains(name + QStringLiteral(" : ファイルが途中で切れています")) ||
                    told.contains(name + QStringLiteral(" : ファイルが壊れています")))
            << name.toStdString() << ": " << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("photo.jpg : ファイルが途中で切れています"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("garbage.jpg : 画像として読み込めません"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("huge.png : 画像が大きすぎます"))) << told.toStdString();
    // The report names just what was not written; a converted file must not appear in it.
    EXPECT_FALSE(told.contains(QStringLiteral("good.jpg"))) << told.toStdString();

    // Every file written: no message.
    messages.asked.clear();
    const auto fine = Convert({good}, QStringLiteral("PNGf"), MakeFolder(QStringLiteral("out2")), QStringLiteral("png"));
    EXPECT_EQ(fine->ErrorCode(), 0);
    // Pending events are run before the check. Without this a report still on its way would go
    // unnoticed and the test would pass wrongly.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(ImgFormatExchangerTest, AJobWhoseDestinationWasRemovedNamesTheFilesItDidNotWrite) {
    const FolderItem a = Jpeg(QStringLiteral("src/a.jpg"));
    const FolderItem b = Jpeg(QStringLiteral("src/b.jpg"));
    const FolderItem out = MakeFolder(QStringLiteral("out"));
    ImgFormatExchanger job;
    job.AddFile(a);
    job.AddFile(b);
    job.SetFormat(QStringLiteral("PNGf"));
    job.SetLocation(out);
    // Checked while the folder still exists. It is removed after that and before the work is
    // posted, so the loss is met by the task and not by the job's own check.
    ASSERT_TRUE(job.CanExchange());
    ASSERT_TRUE(QDir(out.NativePath()).removeRecursively());
    const auto manager = TaskMng::Create(1, 5);
    const TaskPtr task = job.DoExchange(manager);
    // qWaitFor keeps the event loop running while it waits, at most 20 seconds here, so events for
    // the main thread are handled meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->IsFinished(); }, 20000));
    EXPECT_EQ(task->ErrorCode(), 4);
    // The report arrives separately from the end of the task, so it needs a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.CountHolding(QStringLiteral("書き出せなかったファイルがあります")) == 1; },
                                20000));
    const QString told = messages.asked.back().explanation;
    EXPECT_TRUE(told.contains(QStringLiteral("a.jpg : 書き出し先のフォルダが見つかりません"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("b.jpg : 書き出し先のフォルダが見つかりません"))) << told.toStdString();
    // A lost destination does not make the task fall back to the folder of the sources.
    EXPECT_FALSE(Item(QStringLiteral("src/a.png")).Exists());
}

TEST_F(ImgFormatExchangerTest, ANameTakenDuringTheRunIsNotReplaced) {
    const FolderItem a = Jpeg(QStringLiteral("src/a.jpg"));
    const FolderItem out = MakeFolder(QStringLiteral("out"));
    // Lets the hook take one name and no more. Otherwise it would also occupy the next name
    // chosen, and the task could not settle on a_2.png.
    bool taken = false;
    // The hook runs after the name is chosen and before the file is made, so the clash with
    // another writer happens on every run and does not depend on timing.
    ScopedHook<&TExchangeImgFormat::SetNameChosenHook> scoped(
        [&](TExchangeImgFormat&, const FolderItem& folder, const QString& name) {
            if (taken) return;
            taken = true;
            QFile f(folder.Child(name).NativePath());
            // A failed assertion here returns from the lambda only. The test goes on, and the
            // content check below then fails too.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("someone else's");
        });
    const auto task = Convert({a}, QStringLiteral("PNGf"), out, QStringLiteral("png"));
    EXPECT_EQ(task->ErrorCode(), 0);
    EXPECT_EQ(ReadAll(out.Child(QStringLiteral("a.png"))), QByteArray("someone else's"));
    // Losing the name is not an error: the task picks the next free one, and Written() gives the
    // name really used.
    ASSERT_EQ(task->Written().size(), 1u);
    EXPECT_EQ(task->Written()[0].Name(), QStringLiteral("a_2.png"));
    EXPECT_EQ(Names(out.Children()), (QStringList{"a.png", "a_2.png"}));
}

TEST_F(ImgFormatExchangerTest, ATurnedPhotoIsWrittenUprightWithItsExifAndOrientationOne) {
    // Stored 40 × 20, left half red and right half blue; orientation 6 turns it a quarter clockwise.
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x) stored.setPixel(x, y, qRgb(0, 0, 255));
    const FolderItem photo = MakeFile(QStringLiteral("src/photo.jpg"), exifjpeg::Jpeg(stored, "TavraCam", 6, 95));
    const FolderItem out = MakeFolder(QStringLiteral("out"));
    const auto task = Convert({photo}, QStringLiteral("JPEG"), out, QStringLiteral("jpg"));
    ASSERT_EQ(task->ErrorCode(), 0);
    ASSERT_EQ(task->Written().size(), 1u);
    const FolderItem written = task->Written()[0];

    const Imaging::HeaderInfo header = Imaging::Header(written, DecodeLimits());
    // The pixels themselves are turned, so 40 × 20 becomes 20 × 40 and the tag has to say 1. Had
    // it stayed at 6, a viewer would turn the picture a second time.
    EXPECT_EQ(header.orientation, 1);
    EXPECT_EQ(header.stored, QSize(20, 40));
    const Imaging::MetadataBlocks blocks = Imaging::Metadata(written);
    EXPECT_TRUE(blocks.exif.contains("TavraCam"));
    // Upright: red on top, blue below (the stored left half turned to the top).
    QImage image(written.NativePath());
    // QImage loads a file without applying the Exif orientation, so the colours below are those of
    // the stored pixels.
    ASSERT_FALSE(image.isNull());
    // Bounds instead of exact colours, because JPEG is lossy. Rows 5 and 35 lie well away from the
    // border at row 20, where red and blue run into each other.
    EXPECT_GT(qRed(image.pixel(10, 5)), 200);
    EXPECT_LT(qBlue(image.pixel(10, 5)), 60);
    EXPECT_GT(qBlue(image.pixel(10, 35)), 200);
    EXPECT_LT(qRed(image.pixel(10, 35)), 60);
}

// A TIFF's own structure holds its pixels (strips, compression): a JPEG made of it carries no part
// of it as Exif, and stays the size of its own pixels.
TEST_F(ImgFormatExchangerTest, ATiffExportedAsJpegCarriesNoneOfItsFileAsExif) {
    QImage purple(60, 60, QImage::Format_RGB32);
    purple.fill(QColor(128, 0, 128));
    QByteArray byQt;
    QBuffer buffer(&byQt);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(purple.save(&buffer, "tiff"));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const FolderItem out = MakeFolder(QStringLiteral("out"));
    // One TIFF comes from Qt's writer and one from the shared test pictures. Their base names
    // differ, so both JPEGs fit into the same folder without a number.
    for (const Case& c : {Case{"src/small.tif", byQt}, Case{"src/scan.tif", cutshort::Tiff()}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Imaging::Metadata(c.bytes).exif.isEmpty());
        const FolderItem tiff = MakeFile(QString::fromLatin1(c.name), c.bytes);
        const auto task = Convert({tiff}, QStringLiteral("JPEG"), out, QStringLiteral("jpg"));
        ASSERT_EQ(task->ErrorCode(), 0);
        ASSERT_EQ(task->Written().size(), 1u);
        const QByteArray jpeg = ReadAll(task->Written()[0]);
        // The length is given because the text holds NUL bytes; as a plain C string it would end
        // after "Exif" and the search would be for those four letters only.
        EXPECT_FALSE(jpeg.contains(QByteArray("Exif\0\0", 6)));
        EXPECT_FALSE(Imaging::Header(jpeg, DecodeLimits()).exif.Found());
        // A JPEG that carried the TIFF along would be at least as large as the TIFF, so the size
        // shows a copy hidden under any other label as well.
        EXPECT_LT(jpeg.size(), c.bytes.size());
        EXPECT_EQ(QImage::fromData(jpeg).size(), QImage::fromData(c.bytes).size());
    }
}

// The progress window shows a conversion that has not converted a file yet as an empty bar, not
// as the busy bar (which the toolkit draws full).
TEST_F(ImgFormatExchangerTest, TheProgressWindowStartsAConversionAtZero) {
    auto task = std::make_shared<TExchangeImgFormat>(FList(Jpeg(QStringLiteral("a.jpg"))),
                                                     GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("PNGf")),
                                                     Root(), QStringLiteral("png"));
    WinTaskViewer window;
    // The window is given the task before Run, which is the state a waiting conversion is in.
    window.Update({task}, 0);
    ASSERT_TRUE(window.TaskProgressBar(0));
    // Qt draws a busy bar when minimum and maximum are both 0. A maximum of 100 with the value 0
    // is the ordinary bar, still empty.
    EXPECT_EQ(window.TaskProgressBar(0)->maximum(), 100);
    EXPECT_EQ(window.TaskProgressBar(0)->value(), 0);
    task->Run(Variant());
    // The finished task is handed to the window again, so that the bar takes up the new progress.
    window.Update({task}, 0);
    EXPECT_EQ(window.TaskProgressBar(0)->value(), 100);
}

}  // namespace

// A photo converted to TIFF keeps its Exif where TIFF readers look for it (exiftool: the camera
// in IFD0, the exposure in the Exif directory, the GPS directory), made true for the upright
// picture (Orientation 1, its size, no old thumbnail), and that TIFF converted on to JPEG hands it
// on again.
TEST_F(ImgFormatExchangerTest, APhotoConvertedToTiffAndOnToJpegKeepsItsExif) {
    using namespace metadataphoto;
    // The tags are read by an outside program, so the result is not judged by the same code that
    // wrote it.
    if (Exiftool().isEmpty()) GTEST_SKIP() << "exiftool is not installed";
    const FolderItem photo = MakeFile(QStringLiteral("src/photo.jpg"), Photo(40, 30));
    const QJsonObject before = Tags(photo.NativePath());
    // The source must have a thumbnail; otherwise its absence after the conversion would prove
    // nothing.
    ASSERT_TRUE(before.contains(QStringLiteral("IFD1:ThumbnailImage")));
    const FolderItem out = MakeFolder(QStringLiteral("out"));
    const auto toTiff = Convert({photo}, QStringLiteral("TIFF"), out, QStringLiteral("tif"));
    ASSERT_EQ(toTiff->ErrorCode(), 0);
    ASSERT_EQ(toTiff->Written().size(), 1u);
    const FolderItem tiff = toTiff->Written()[0];
    const FolderItem again = MakeFolder(QStringLiteral("again"));
    // The second step starts from the TIFF and not from the photo, so what the JPEG holds must
    // have passed through the TIFF.
    const auto toJpeg = Convert({tiff}, QStringLiteral("JPEG"), again, QStringLiteral("jpg"));
    ASSERT_EQ(toJpeg->ErrorCode(), 0);
    ASSERT_EQ(toJpeg->Written().size(), 1u);
    // Both files are compared with the first photo, not with each other, so a value lost or
    // altered in either step shows up.
    for (const FolderItem& written : {tiff, toJpeg->Written()[0]}) {
        SCOPED_TRACE(written.Name().toStdString());
        const QJsonObject after = Tags(written.NativePath());
        // Without any tags the checks below for a missing warning and a missing thumbnail would
        // pass by themselves.
        ASSERT_FALSE(after.isEmpty());
        EXPECT_FALSE(after.contains(QStringLiteral("ExifTool:Warning"))) << after.value(QStringLiteral("ExifTool:Warning")).toString().toStdString();
        for (const char* same : {"IFD0:Make", "IFD0:Model", "ExifIFD:ExposureTime", "GPS:GPSLatitudeRef", "GPS:GPSLatitude",
                                 "GPS:GPSLongitude"}) {
            // Presence is checked apart from equality, because a tag missing from both files would
            // compare as equal.
            EXPECT_TRUE(after.contains(QLatin1String(same))) << same;
            EXPECT_EQ(after.value(QLatin1String(same)), before.value(QLatin1String(same))) << same;
        }
        EXPECT_EQ(after.value(QStringLiteral("IFD0:Orientation")).toInt(), 1);
        // The photo was made 40 × 30 and is turned a quarter, so the size recorded in the Exif
        // must change places to 30 × 40, in line with the real pixels checked below.
        EXPECT_EQ(after.value(QStringLiteral("ExifIFD:ExifImageWidth")).toInt(), 30);
        EXPECT_EQ(after.value(QStringLiteral("ExifIFD:ExifImageHeight")).toInt(), 40);
        EXPECT_FALSE(after.contains(QStringLiteral("IFD1:ThumbnailImage")));
        EXPECT_EQ(Imaging::Header(written, DecodeLimits()).size, QSize(30, 40));
        EXPECT_EQ(Imaging::Header(written, DecodeLimits()).orientation, 1);
    }
}
