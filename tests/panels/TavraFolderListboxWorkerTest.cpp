// The folder list's row pictures: painting only posts work (the row shows its type icon), the
// worker's picture comes back on the main thread, a list deleted meanwhile gets nothing, and a
// result made for an earlier folder never lands on the new one. Waits are on the tasks' own
// finished flags and on the main thread's queue, never on the clock.
#include "panels/TavraFolderListbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <map>
#include <optional>
#include <thread>

#include <webp/encode.h>

#include <gtest/gtest.h>

#include "support/ScopedAppBackGround.h"

#include "model/TavraFolder.h"
#include "panels/FolderListIconTask.h"
#include "style/ThemeSandbox.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"

namespace {

class WorkerListProbe : public TavraFolderListbox {
public:
    using TavraFolderListbox::Icons;
    using TavraFolderListbox::Requests;
};

// Waits, without running the main thread's queue, until the worker has finished every task
// (their queued results are then waiting on the main thread).
bool WaitWorkerFinished(const std::vector<std::shared_ptr<FolderListIconTask>>& tasks) {
    QElapsedTimer clock;
    clock.start();
    for (const auto& task : tasks)
        while (!task->IsFinished()) {
            if (clock.elapsed() > 20000) return false;
            std::this_thread::yield();
        }
    return true;
}

class FolderListWorkerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("W"),
                      {QStringLiteral("app.folderView.preview.list.*fillColor=[&cFFFFFF]"),
                       QStringLiteral("app.folderView.preview.list.*textSize=[18]")});
        ASSERT_TRUE(box.Load(QStringLiteral("shipped"), QStringLiteral("W")));
    }

    TavraFolderPtr Photos(const QString& name, const std::vector<QRgb>& colours) const {
        box.MakeFolder(name);
        for (size_t i = 0; i < colours.size(); ++i)
            box.MakePng(name + QStringLiteral("/p%1.png").arg(i), 90, 60, colours[i] | 0xFF000000u);
        return TavraFolder::New(box.Item(name));
    }
    static QRgb Centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFFu; }

    ThemeSandbox box;
    // Compared without alpha, as the pixels are read.
    const std::vector<QRgb> red = {0xC81E1E, 0xD22828, 0xDC3232};
    const std::vector<QRgb> blue = {0x1E1EC8, 0x2828D2, 0x3232DC};

private:
    const ScopedAppBackGround background;
};

TEST_F(FolderListWorkerFixture, PaintPostsWorkAndPicturesArriveOnTheMainThread) {
    const TavraFolderPtr folder = Photos(QStringLiteral("red"), red);
    WorkerListProbe list;
    list.resize(200, 200);
    list.SetFolder(folder);
    std::vector<QThread*> threads;
    QObject::connect(&list, &TavraFolderListbox::RowIconArrived, &list,
                     [&threads](int) { threads.push_back(QThread::currentThread()); }, Qt::DirectConnection);

    (void)list.grab();
    // The paint itself decoded nothing: each row holds its type icon and waits for the worker.
    ASSERT_EQ(list.Requests().size(), 3u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(list.Icons()[r].Pending) << r;
        EXPECT_NE(Centre(list.Icons()[r].Icon), red[r]) << r;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return threads.size() >= 3; }, 20000));
    EXPECT_EQ(threads.size(), 3u);
    for (QThread* thread : threads) EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    for (int r = 0; r < 3; ++r) {
        EXPECT_FALSE(list.Icons()[r].Pending) << r;
        EXPECT_EQ(Centre(list.Icons()[r].Icon), red[r]) << r;
    }
    // The next paint shows the pictures and asks for nothing more.
    const QImage shot = list.grab().toImage();
    for (int r = 0; r < 3; ++r) EXPECT_EQ(shot.pixel(10, 30 * r + 10) & 0xFFFFFFu, red[r]) << r;
    for (const auto& task : list.Requests()) EXPECT_EQ(task->Outcome(), FolderListIconTask::Result::Taken);
}

TEST_F(FolderListWorkerFixture, AListDeletedBeforeItsResultsGetsNothing) {
    const TavraFolderPtr folder = Photos(QStringLiteral("red"), red);
    auto list = std::make_unique<WorkerListProbe>();
    list->resize(200, 200);
    list->SetFolder(folder);
    (void)list->grab();
    const std::vector<std::shared_ptr<FolderListIconTask>> tasks = list->Requests();
    ASSERT_EQ(tasks.size(), 3u);
    ASSERT_TRUE(WaitWorkerFinished(tasks));
    list.reset();
    for (const auto& task : tasks) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return task->Outcome() != FolderListIconTask::Result::Waiting; }, 20000));
        EXPECT_EQ(task->Outcome(), FolderListIconTask::Result::Dropped) << task->Row();
    }
}

TEST_F(FolderListWorkerFixture, ResultsForAnEarlierFolderNeverCoverTheNewOne) {
    const TavraFolderPtr first = Photos(QStringLiteral("red"), red);
    const TavraFolderPtr second = Photos(QStringLiteral("blue"), blue);
    WorkerListProbe list;
    list.resize(200, 200);
    list.SetFolder(first);
    (void)list.grab();
    const std::vector<std::shared_ptr<FolderListIconTask>> late = list.Requests();
    ASSERT_TRUE(WaitWorkerFinished(late));
    list.SetFolder(second);
    (void)list.grab();
    QSignalSpy arrived(&list, &TavraFolderListbox::RowIconArrived);
    for (const auto& task : late) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return task->Outcome() != FolderListIconTask::Result::Waiting; }, 20000));
        EXPECT_EQ(task->Outcome(), FolderListIconTask::Result::Dropped) << task->Row();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() >= 3; }, 20000));
    EXPECT_EQ(arrived.count(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(list.Icons()[r].Item.lock(), second->GetContentsAtNum(r + 1)) << r;
        EXPECT_EQ(Centre(list.Icons()[r].Icon), blue[r]) << r;
    }
}

// Every file the grid shows a thumbnail of gets its picture here too, whatever its format: a
// WebP, which the program's table of image formats does not name, as much as a PNG. A file of
// no picture format keeps its type icon.
TEST_F(FolderListWorkerFixture, EveryFormatTheThumbnailerReadsGetsItsPicture) {
    box.MakeFolder(QStringLiteral("mixed"));
    box.MakePng(QStringLiteral("mixed/a.png"), 90, 60, red[0] | 0xFF000000u);
    QImage pixels(90, 60, QImage::Format_ARGB32);
    pixels.fill(QColor::fromRgb(blue[0]));
    uint8_t* encoded = nullptr;
    const size_t size = WebPEncodeLosslessBGRA(pixels.constBits(), pixels.width(), pixels.height(),
                                               int(pixels.bytesPerLine()), &encoded);
    ASSERT_GT(size, 0u);
    box.MakeFile(QStringLiteral("mixed/b.webp"), QByteArray(reinterpret_cast<const char*>(encoded), qsizetype(size)));
    WebPFree(encoded);
    box.MakeFile(QStringLiteral("mixed/c.txt"), QByteArrayLiteral("no picture"));
    const TavraFolderPtr folder = TavraFolder::New(box.Item(QStringLiteral("mixed")));
    ASSERT_EQ(folder->Count(), 3);

    WorkerListProbe list;
    list.resize(200, 200);
    list.SetFolder(folder);
    (void)list.grab();
    std::map<QString, QRgb> typeIcons;
    for (int r = 0; r < 3; ++r) typeIcons[folder->GetContentsAtNum(r + 1)->GetFolderItem().Name()] = Centre(list.Icons()[r].Icon);
    const std::vector<std::shared_ptr<FolderListIconTask>> tasks = list.Requests();
    ASSERT_TRUE(WaitWorkerFinished(tasks));
    for (const auto& task : tasks)
        ASSERT_TRUE(QTest::qWaitFor([&] { return task->Outcome() != FolderListIconTask::Result::Waiting; }, 20000));

    struct Case {
        const char* name;
        std::optional<QRgb> picture;  // none: the type icon stays
    };
    const Case cases[] = {{"a.png", red[0]}, {"b.webp", blue[0]}, {"c.txt", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int row = -1;
        for (int r = 0; r < 3; ++r)
            if (folder->GetContentsAtNum(r + 1)->GetFolderItem().Name() == QLatin1String(c.name)) row = r;
        ASSERT_GE(row, 0);
        EXPECT_FALSE(list.Icons()[size_t(row)].Pending);
        if (c.picture)
            EXPECT_EQ(Centre(list.Icons()[size_t(row)].Icon), *c.picture);
        else
            EXPECT_EQ(Centre(list.Icons()[size_t(row)].Icon), typeIcons[QLatin1String(c.name)]);
    }
}

}  // namespace
