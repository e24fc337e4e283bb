#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <ostream>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "framework/FolderItem.h"
#include "picedit/TOpenImage.h"
#include "picturewindow/PVTPref.h"
#include "tasks/PVTPictureSource.h"
#include "support/ImageCompare.h"
#include "tasks/AutoUpdater.h"
#include "tasks/CPicMng.h"
#include "tasks/CPicture.h"
#include "tasks/PictureMemoryMng.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskMngTestSupport.h"
#include "JpegOrientation.h"

namespace {

using Status = PVTPictureSource::Status;

using tasktest::kWaitMs;
constexpr int kNoTickMs = 24 * 60 * 60 * 1000;

// Four quadrants of clearly different colours with a fine pattern over them, so that the JPEG
// encoder has detail to code and a turned picture shows which way it turned.
QImage Pattern(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    const QRgb quadrant[4] = {qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220), qRgb(230, 230, 30)};
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = quadrant[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
            const int d = (x * 7 + y * 13) % 24;
            row[x] = qRgb(qMin(255, qRed(c) + d), qMin(255, qGreen(c) + d), qMin(255, qBlue(c) + d));
        }
    }
    return image;
}

QByteArray Encode(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << qPrintable(writer.errorString());
    return bytes;
}

// The offset of the n-th start-of-scan marker (1-based); -1 when there is none.
qsizetype ScanOffset(const QByteArray& jpeg, int n) {
    for (qsizetype i = 2; i + 1 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xDA && --n == 0) return i;
    return -1;
}

// What Qt's own reader makes of the file, turned upright by Qt's own Exif reading.
QImage ReaderResult(const FolderItem& file) {
    QImageReader reader(file.NativePath());
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

using tasktest::Gate;

// The full picture asked for on a thread of its own, as an edit step's worker asks.
PicturePtr WaitOnWorker(const std::shared_ptr<PVTPictureSource>& source) {
    auto out = std::make_shared<PicturePtr>();
    std::thread worker([source, out] { *out = source->WaitFull(); });
    worker.join();
    return *out;
}

class PVTPictureSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        AutoUpdater::SetPeriods(kNoTickMs, kNoTickMs);
        CPicMng::SetMaxMemSizeByte(1024LL * 1024 * 1024);
    }
    void TearDown() override {
        for (const auto& m : m_managers) {
            m->CancelAllTask();
            EXPECT_TRUE(m->WaitUntilThreadsEnded(kWaitMs));
            m->Update();
        }
        m_managers.clear();
        QCoreApplication::sendPostedEvents();
        AutoUpdater::SetPeriods(100, 500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CPicMng::SetMaxMemSizeByte(CPicMng::kDefaultMaxMemSize);
    }

    FolderItem Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        return FolderItem(path);
    }

    std::shared_ptr<TaskMng> Manager(int threads) {
        m_managers.push_back(TaskMng::Create(threads, 5));
        return m_managers.back();
    }

    QTemporaryDir m_dir;
    std::vector<std::shared_ptr<TaskMng>> m_managers;
};

struct OrientedCase {
    const char* name;
    int orientation;
    bool progressive;
};

class PVTPictureSourceOrientedTest : public PVTPictureSourceTest, public ::testing::WithParamInterface<OrientedCase> {};

// The header and the reduced picture: the upright full size, a decode just large enough for the
// box (a progressive file: its DC scans at 1/8), turned the way Qt's own reader turns the file.
TEST_P(PVTPictureSourceOrientedTest, ReducedFitsTheBoxUprightAndFullEqualsQtsReader) {
    const OrientedCase c = GetParam();
    const QImage stored = Pattern(800, 600);
    const FolderItem file =
        Write(QStringLiteral("p.jpg"), WithOrientation(Encode(stored, "jpeg", c.progressive), c.orientation));
    const QSize upright = c.orientation >= 5 ? QSize(600, 800) : QSize(800, 600);

    const PVTPictureSource::Header header = PVTPictureSource::ReadHeader(file);
    EXPECT_EQ(header.status, Status::Ok);
    EXPECT_EQ(header.size, upright);
    EXPECT_EQ(header.orientation, c.orientation);
    EXPECT_TRUE(header.jpeg);
    EXPECT_EQ(header.progressive, c.progressive);

    auto source = std::make_shared<PVTPictureSource>(file);
    const QSize box(200, 200);
    const PVTPictureSource::ReducedPicture reduced = source->Reduced(box);
    ASSERT_EQ(reduced.status, Status::Ok);
    EXPECT_EQ(reduced.fullSize, upright);
    EXPECT_EQ(reduced.orientation, c.orientation);
    EXPECT_EQ(reduced.image.format(), QImage::Format_ARGB32);
    // 800 x 600 in a 200 x 200 box fits at 200 x 150 (or 150 x 200 upright): 1/4 is the smallest
    // scale that covers it; a progressive file is read at 1/8 from its DC scans.
    const int denominator = c.progressive ? 8 : 4;
    EXPECT_EQ(reduced.scaleDenominator, denominator);
    EXPECT_EQ(reduced.dcOnly, c.progressive);
    EXPECT_EQ(reduced.image.size(), upright / denominator);
    if (!c.progressive) {
        const QSize fit = upright.scaled(box, Qt::KeepAspectRatio);
        EXPECT_GE(reduced.image.width(), fit.width());
        EXPECT_GE(reduced.image.height(), fit.height());
    }

    const QImage expected = ReaderResult(file);
    ASSERT_EQ(expected.size(), upright);
    // Each quadrant's centre shows the colour Qt's reader puts there.
    for (const QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
        const QRgb want = expected.pixel(int(at.x() * upright.width()), int(at.y() * upright.height()));
        const QRgb got = reduced.image.pixel(int(at.x() * reduced.image.width()), int(at.y() * reduced.image.height()));
        EXPECT_NEAR(qRed(got), qRed(want), 40) << at.x() << "," << at.y();
        EXPECT_NEAR(qGreen(got), qGreen(want), 40) << at.x() << "," << at.y();
        EXPECT_NEAR(qBlue(got), qBlue(want), 40) << at.x() << "," << at.y();
    }

    const PicturePtr full = WaitOnWorker(source);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(source->FullStatus(), Status::Ok);
    EXPECT_FALSE(full->HasMask());
    EXPECT_EQ(FirstPixelDifference(expected, full->Image()), "");
}

INSTANTIATE_TEST_SUITE_P(Orientations, PVTPictureSourceOrientedTest,
                         ::testing::Values(OrientedCase{"Upright", 1, false}, OrientedCase{"Turned6", 6, false},
                                           OrientedCase{"Turned8", 8, false}, OrientedCase{"ProgressiveUpright", 1, true},
                                           OrientedCase{"Progressive6", 6, true}, OrientedCase{"Progressive8", 8, true},
                                           OrientedCase{"Mirrored2", 2, false}, OrientedCase{"Transposed5", 5, false},
                                           OrientedCase{"Transverse7", 7, true}, OrientedCase{"Turned3", 3, false}),
                         [](const ::testing::TestParamInfo<OrientedCase>& info) { return std::string(info.param.name); });

// Formats other than JPEG have no reduced stage; the full picture is Qt's reader's, its
// transparency kept as the mask (an opaque picture has none).
TEST_F(PVTPictureSourceTest, PngSkipsTheReducedStageAndDecodesInFull) {
    QImage withAlpha = Pattern(300, 200).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 300; ++x) withAlpha.setPixel(x, y, qRgba(10, 20, 30, y * 5));
    struct Case {
        const char* name;
        QImage image;
        bool masked;
    };
    for (const Case& c : {Case{"opaque.png", Pattern(300, 200), false}, Case{"alpha.png", withAlpha, true}}) {
        const FolderItem file = Write(QString::fromLatin1(c.name), Encode(c.image, "png"));
        auto source = std::make_shared<PVTPictureSource>(file);
        const PVTPictureSource::ReducedPicture reduced = source->Reduced(QSize(100, 100));
        EXPECT_EQ(reduced.status, Status::Skipped) << c.name;
        EXPECT_TRUE(reduced.image.isNull());
        EXPECT_EQ(reduced.fullSize, QSize(300, 200));

        const PicturePtr full = WaitOnWorker(source);
        ASSERT_NE(full, nullptr) << c.name;
        EXPECT_EQ(full->HasMask(), c.masked) << c.name;
        EXPECT_TRUE(full->PixelsOpaque()) << c.name;
        EXPECT_EQ(FirstPixelDifference(ReaderResult(file), full->ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32)),
                  "")
            << c.name;
    }
}

// Names are bytes on every road to a decoder: files whose names are not valid UTF-8 give their
// header and full picture here, and the picture-reading task reads them with either reader.
TEST_F(PVTPictureSourceTest, NamesThatAreNotUtf8AreReadByTheirBytes) {
    struct Named {
        QByteArray name;
        const char* format;
    };
    const bool qtReader = PVTPref::ShouldUseDefaultOpenAsPicture();
    for (const Named& n : {Named{QByteArray("caf\xe9-\xff\xfe.jpg"), "jpeg"}, Named{QByteArray("\xff\xfe-caf\xe9.png"), "png"}}) {
        SCOPED_TRACE(n.format);
        const FolderItem file = FolderItem::FromNativeBytes(QFile::encodeName(m_dir.path()) + '/' + n.name);
        ASSERT_FALSE(file.IsNull());
        {
            const QByteArray bytes = Encode(Pattern(300, 200), n.format);
            const int fd = ::open(file.NativePathBytes().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
            ::close(fd);
        }
        const PVTPictureSource::Header header = PVTPictureSource::ReadHeader(file);
        EXPECT_EQ(header.status, Status::Ok);
        EXPECT_EQ(header.size, QSize(300, 200));
        const PicturePtr full = WaitOnWorker(std::make_shared<PVTPictureSource>(file));
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(full->Width(), 300);
        for (const bool byQt : {false, true}) {
            PVTPref::SetShouldUseDefaultOpenAsPicture(byQt);
            const PicturePtr read = TOpenImage(file).Run(Variant()).ObjectAs<Picture>();
            ASSERT_NE(read, nullptr) << (byQt ? "Qt's reader" : "the platform's reader");
            EXPECT_EQ(read->Width(), 300);
        }
        // QTemporaryDir removes names through text: this one goes by its bytes.
        ::unlink(file.NativePathBytes().constData());
    }
    PVTPref::SetShouldUseDefaultOpenAsPicture(qtReader);
}

// The full picture is decoded once on the manager; the main thread is told on the main thread
// and the source is locked until then.
TEST_F(PVTPictureSourceTest, StartFullDecodesOnAWorkerAndTellsTheMainThread) {
    const FolderItem file = Write(QStringLiteral("a.jpg"), Encode(Pattern(320, 240), "jpeg"));
    auto source = std::make_shared<PVTPictureSource>(file);
    auto calls = std::make_shared<std::vector<std::pair<uint64_t, Status>>>();
    auto offMain = std::make_shared<int>(0);
    source->SetOnFullReady([calls, offMain](uint64_t generation, Status status) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++*offMain;
        calls->emplace_back(generation, status);
    });
    EXPECT_FALSE(source->IsLocked());
    const uint64_t generation = source->StartFull(Manager(2));
    EXPECT_TRUE(source->IsLocked() || source->IsFullReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls->empty(); }, kWaitMs));
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ(calls->front(), std::make_pair(generation, Status::Ok));
    EXPECT_EQ(*offMain, 0);
    EXPECT_FALSE(source->IsLocked());
    ASSERT_TRUE(source->IsFullReady());
    const PicturePtr full = source->Full();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(FirstPixelDifference(ReaderResult(file), full->Image()), "");
    // Asked again: the same picture, nothing posted.
    EXPECT_EQ(source->StartFull(m_managers.front()), generation);
    EXPECT_FALSE(source->IsLocked());
    EXPECT_EQ(WaitOnWorker(source), full);
}

// Several workers asking at once share one decode, also with a posted one under way.
TEST_F(PVTPictureSourceTest, WorkersAskingAtOnceShareOneDecode) {
    const FolderItem file = Write(QStringLiteral("b.jpg"), Encode(Pattern(640, 480), "jpeg", true));
    auto source = std::make_shared<PVTPictureSource>(file);
    source->StartFull(Manager(1));
    auto results = std::make_shared<std::vector<PicturePtr>>(4);
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) workers.emplace_back([source, results, i] { (*results)[size_t(i)] = source->WaitFull(); });
    for (std::thread& t : workers) t.join();
    ASSERT_NE((*results)[0], nullptr);
    for (const PicturePtr& p : *results) EXPECT_EQ(p, (*results)[0]);
    EXPECT_EQ(FirstPixelDifference(ReaderResult(file), (*results)[0]->Image()), "");
}

// Cancel starts a new generation: a queued decode never runs, a finished one's news is dropped,
// and the next StartFull decodes again for the new generation.
TEST_F(PVTPictureSourceTest, CancelDropsTheDecodesOfEarlierGenerations) {
    const FolderItem file = Write(QStringLiteral("c.jpg"), Encode(Pattern(320, 240), "jpeg"));
    auto source = std::make_shared<PVTPictureSource>(file);
    auto calls = std::make_shared<std::vector<std::pair<uint64_t, Status>>>();
    source->SetOnFullReady([calls](uint64_t generation, Status status) { calls->emplace_back(generation, status); });
    const auto mng = Manager(1);

    // Queued behind work that holds the only worker, then cancelled.
    auto gate = std::make_shared<Gate>();
    mng->AddTask(std::make_shared<FunctionTask>([gate](FunctionTask&, const Variant&) {
        gate->Wait();
        return Variant();
    }));
    const uint64_t first = source->StartFull(mng);
    EXPECT_TRUE(source->IsLocked());
    source->Cancel();
    EXPECT_EQ(source->Generation(), first + 1);
    EXPECT_FALSE(source->IsLocked());
    gate->Open();
    ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(calls->empty());
    EXPECT_FALSE(source->IsFullReady());
    EXPECT_EQ(source->FullStatus(), Status::Pending);

    // Decoded, its news still on the way to the main thread, then cancelled.
    const uint64_t second = source->StartFull(mng);
    EXPECT_EQ(second, first + 1);
    ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
    EXPECT_TRUE(source->IsFullReady());
    source->Cancel();
    EXPECT_FALSE(source->IsFullReady());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(calls->empty());

    // The current generation's decode arrives.
    const uint64_t third = source->StartFull(mng);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls->empty(); }, kWaitMs));
    EXPECT_EQ(*calls, (std::vector<std::pair<uint64_t, Status>>{{third, Status::Ok}}));
    EXPECT_NE(source->Full(), nullptr);
}

// A prefetched picture waits as a released one: usable while the budget has room, dropped when
// there is none. ReleaseFull puts a taken picture under the same rule.
TEST_F(PVTPictureSourceTest, PrefetchedAndReleasedPicturesStayWhileTheBudgetHasRoom) {
    const FolderItem file = Write(QStringLiteral("d.jpg"), Encode(Pattern(1600, 1400), "jpeg"));
    const int64_t bytes = 1600LL * 1400 * 4;
    const int64_t kept0 = PVTPictureSource::KeptBytes();
    auto source = std::make_shared<PVTPictureSource>(file);
    const auto mng = Manager(1);

    source->Prefetch(mng);
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->IsFullReady(); }, kWaitMs));
    EXPECT_EQ(PVTPictureSource::KeptBytes() - kept0, bytes);
    const PicturePtr taken = source->Full();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(PVTPictureSource::KeptBytes(), kept0);
    source->StartFull(mng);
    EXPECT_FALSE(source->IsLocked()) << "nothing decoded again";
    EXPECT_EQ(source->Full(), taken);

    source->ReleaseFull();
    EXPECT_EQ(PVTPictureSource::KeptBytes() - kept0, bytes);
    EXPECT_FALSE(source->TrimIfOverBudget());
    EXPECT_EQ(source->Full(), taken);

    // No room: a released picture is let go, a prefetched one dropped on arrival.
    CPicMng::SetMaxMemSizeByte(CPicMng::kLeastMaxMemSize);
    source->ReleaseFull();
    EXPECT_FALSE(source->IsFullReady());
    EXPECT_EQ(PVTPictureSource::KeptBytes(), kept0);
    auto other = std::make_shared<PVTPictureSource>(file);
    other->Prefetch(mng);
    ASSERT_TRUE(mng->WaitUntilThreadsEnded(kWaitMs));
    EXPECT_FALSE(other->IsLocked());
    EXPECT_FALSE(other->IsFullReady());
    EXPECT_EQ(PVTPictureSource::KeptBytes(), kept0);
    // The picture the owner holds is untouched.
    EXPECT_EQ(taken->Width(), 1600);
}

// A picture the owner took is the owner's alone: the source keeps no reference of its own (so
// that freeing the owner's copy frees the pixels), shares it while the owner holds it, and
// decodes the file again once it has gone.
TEST_F(PVTPictureSourceTest, ATakenPictureIsHeldByItsOwnerAlone) {
    const FolderItem file = Write(QStringLiteral("t.jpg"), Encode(Pattern(640, 480), "jpeg"));
    auto source = std::make_shared<PVTPictureSource>(file);
    PicturePtr full = WaitOnWorker(source);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full.use_count(), 1);
    EXPECT_EQ(source->Full(), full) << "shared while the owner holds it";
    EXPECT_TRUE(source->IsFullReady());

    const std::weak_ptr<Picture> pixels = full;
    full.reset();
    EXPECT_TRUE(pixels.expired());
    EXPECT_FALSE(source->IsFullReady());
    EXPECT_EQ(source->FullStatus(), Status::Pending);
    const PicturePtr again = WaitOnWorker(source);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FirstPixelDifference(ReaderResult(file), again->Image()), "");
}

// A kept picture (prefetched, or released by its owner) is a picture the registry counts, and
// under pressure its eviction pass drops it before the pictures in use, writing nothing; the
// source then has no picture and decodes again when asked.
TEST_F(PVTPictureSourceTest, AKeptPictureCountsInTheBudgetAndGoesFirstUnderPressure) {
    const FolderItem file = Write(QStringLiteral("k.jpg"), Encode(Pattern(1000, 1000), "jpeg"));
    const int64_t bytes = 1000LL * 1000 * 4;
    const int64_t registered0 = CPicMng::PictureSizeOnMemoryByte();
    const int64_t written0 = CPicMng::BytesWrittenToDisk();
    const int64_t kept0 = PVTPictureSource::KeptBytes();
    // Room for the kept picture, and the pass starts once a second picture comes.
    CPicMng::SetMaxMemSizeByte(PictureMemoryMng::GetTotalAllocatedMemoryByte() + 2 * bytes + bytes / 8);
    const auto mng = Manager(1);

    for (const bool prefetched : {true, false}) {
        SCOPED_TRACE(prefetched ? "prefetched" : "released");
        auto source = std::make_shared<PVTPictureSource>(file);
        if (prefetched) {
            source->Prefetch(mng);
            ASSERT_TRUE(QTest::qWaitFor([&] { return source->IsFullReady(); }, kWaitMs));
        } else {
            const PicturePtr taken = WaitOnWorker(source);
            ASSERT_NE(taken, nullptr);
            source->ReleaseFull();  // the owner lets go of it
            ASSERT_TRUE(source->IsFullReady());
        }
        EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte() - registered0, bytes);
        EXPECT_EQ(PVTPictureSource::KeptBytes() - kept0, bytes);

        CPicture inUse(Picture::FromQImage(Pattern(1000, 1000)));
        CPicMng::CheckFreeMem();
        EXPECT_FALSE(source->IsFullReady()) << "the kept picture went first";
        EXPECT_TRUE(inUse.IsOnMemory());
        EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte() - registered0, bytes) << "only the picture in use";
        EXPECT_EQ(PVTPictureSource::KeptBytes(), kept0);
        EXPECT_EQ(CPicMng::BytesWrittenToDisk(), written0);
        EXPECT_NE(WaitOnWorker(source), nullptr);
    }
}

// Free pixel buffers wait for the next decode only while the budget has room for them: under
// pressure at most one stays.
TEST_F(PVTPictureSourceTest, IdleBuffersBeyondTheBudgetAreGivenBack) {
    std::vector<FolderItem> files;
    for (int i = 0; i < 3; ++i)
        files.push_back(Write(QStringLiteral("i%1.jpg").arg(i), Encode(Pattern(1250 + 40 * i, 1000), "jpeg")));
    const auto decodeAndDrop = [&] {
        std::vector<PicturePtr> pictures;
        for (const FolderItem& f : files) {
            auto source = std::make_shared<PVTPictureSource>(f);
            pictures.push_back(WaitOnWorker(source));
            ASSERT_NE(pictures.back(), nullptr);
        }
    };
    decodeAndDrop();
    EXPECT_GE(PVTPictureSource::PooledBufferCount(), 2) << "room: the buffers wait for the next decodes";

    // Registered pictures fill the budget.
    CPicMng::SetMaxMemSizeByte(CPicMng::kLeastMaxMemSize);
    CPicture filler(Picture::FromQImage(Pattern(1500, 1500)));
    decodeAndDrop();
    EXPECT_LE(PVTPictureSource::PooledBufferCount(), 1);
}

// The pixels of a dropped picture are reused by the next picture of its size.
TEST_F(PVTPictureSourceTest, TheNextPictureOfASizeReusesADroppedPicturesBuffer) {
    const FolderItem a = Write(QStringLiteral("e1.jpg"), Encode(Pattern(1250, 1000), "jpeg"));
    const FolderItem b = Write(QStringLiteral("e2.jpg"), Encode(Pattern(1250, 1000).mirrored(true, false), "jpeg"));
    const uchar* firstBits = nullptr;
    {
        auto source = std::make_shared<PVTPictureSource>(a);
        PicturePtr first = WaitOnWorker(source);
        ASSERT_NE(first, nullptr);
        firstBits = first->Image().constBits();
        source->Cancel();
    }
    EXPECT_GE(PVTPictureSource::PooledBufferCount(), 1);
    auto source = std::make_shared<PVTPictureSource>(b);
    const PicturePtr second = WaitOnWorker(source);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Image().constBits(), firstBits);
    EXPECT_EQ(FirstPixelDifference(ReaderResult(b), second->Image()), "");
}

struct DamagedCase {
    const char* name;
    const char* fileName;
    std::function<QByteArray()> bytes;  // nullptr: no file at all
    Status full;
    Status reduced;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const OrientedCase& c, std::ostream* os) { *os << c.name; }

class PVTPictureSourceDamagedTest : public PVTPictureSourceTest, public ::testing::WithParamInterface<DamagedCase> {};

// A damaged, truncated, foreign, empty or missing file fails clearly in both stages and never
// gives a picture with a grey remainder.
TEST_P(PVTPictureSourceDamagedTest, FailsWithAStatusAndNoPicture) {
    const DamagedCase c = GetParam();
    const FolderItem file = c.bytes ? Write(QString::fromLatin1(c.fileName), c.bytes())
                                    : FolderItem(m_dir.filePath(QString::fromLatin1(c.fileName)));
    auto source = std::make_shared<PVTPictureSource>(file);
    const PVTPictureSource::ReducedPicture reduced = source->Reduced(QSize(100, 100));
    EXPECT_EQ(reduced.status, c.reduced);
    EXPECT_EQ(reduced.image.isNull(), c.reduced != Status::Ok);
    EXPECT_EQ(WaitOnWorker(source), nullptr);
    EXPECT_EQ(source->FullStatus(), c.full);
    EXPECT_FALSE(source->IsFullReady());
    EXPECT_FALSE(source->IsLocked());
}

QByteArray Truncated(bool progressive) {
    const QByteArray jpeg = Encode(Pattern(400, 300), "jpeg", progressive);
    // Baseline: cut in the middle of its one scan; progressive: after its DC scans, within a
    // later scan (the reduced stage still has what it needs).
    return progressive ? jpeg.left(ScanOffset(jpeg, 4) + 40) : jpeg.left(jpeg.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PVTPictureSourceDamagedTest,
    ::testing::Values(
        DamagedCase{"TruncatedBaseline", "cut.jpg", [] { return Truncated(false); }, Status::Damaged, Status::Damaged},
        DamagedCase{"TruncatedProgressive", "cutp.jpg", [] { return Truncated(true); }, Status::Damaged, Status::Ok},
        DamagedCase{"JpegMarkersThenJunk", "junk.jpg",
                    [] { return QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(500, '\x5A'); }, Status::Damaged,
                    Status::Damaged},
        DamagedCase{"TextNamedJpg", "text.jpg", [] { return QByteArray("not a picture at all\n").repeated(20); },
                    Status::NotPicture, Status::NotPicture},
        DamagedCase{"TruncatedPng", "cut.png", [] { return Encode(Pattern(300, 200), "png").left(400); },
                    Status::Damaged, Status::Skipped},
        DamagedCase{"Empty", "empty.jpg", [] { return QByteArray(); }, Status::NotPicture, Status::NotPicture},
        DamagedCase{"Missing", "missing.jpg", nullptr, Status::Missing, Status::Missing}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

}  // namespace
