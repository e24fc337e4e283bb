// The two clipboard steps of the clipboard window's chain, run on a worker as a task manager runs
// them: they reach the clipboard on the main thread only.
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "output/ClipboardAccess.h"
#include "output/OutputTestSupport.h"
#include "output/TGetImgFromClipBoard.h"
#include "output/TSetImgToClipBoard.h"

namespace {

// Runs the task on a thread of its own while the main thread serves the clipboard calls.
Variant RunOnWorker(Task& task, const Variant& input) {
    // Atomic because the worker sets it while the main thread polls it. It only ends the polling
    // loop; the result itself is read after the join.
    std::atomic<bool> done{false};
    Variant result;
    std::thread worker([&] {
        result = task.Run(input);
        done.store(true);
    });
    // The main thread has to keep processing events while the task runs, or a clipboard call
    // handed over to it would wait unanswered. The clock stops the polling after 20 seconds.
    QElapsedTimer clock;
    clock.start();
    while (!done.load() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The join must come before the return: the worker writes to locals of this function by
    // reference, and joining makes its write to the result visible here.
    worker.join();
    return result;
}

}  // namespace

TEST(ClipboardTasksTest, TakingAnswersThePictureOrNothingWithoutAnError) {
    QClipboard* board = QGuiApplication::clipboard();
    // The counter is shared by the whole process, so the test compares it with its value at the
    // start instead of with zero.
    const int64_t offBefore = ClipboardAccess::OffMainThreadTouches();
    const struct {
        const char* name;
        bool picture;
        bool text;
    } cases[] = {{"a picture", true, false}, {"text only", false, true}, {"nothing", false, false}};
    for (const auto& c : cases) {
        // The clipboard takes ownership of the data in setMimeData, so each case needs a new
        // object and nothing here deletes it.
        auto* data = new QMimeData();
        if (c.picture) data->setImageData(outputtest::Solid(7, 5, Qt::green));
        if (c.text) data->setText(QStringLiteral("文字"));
        board->setMimeData(data);
        TGetImgFromClipBoard take;
        const Variant result = RunOnWorker(take, Variant());
        const PicturePtr picture = result.ObjectAs<Picture>();
        EXPECT_EQ(bool(picture), c.picture) << c.name;
        if (picture) {
            EXPECT_EQ(picture->Width(), 7);
            EXPECT_EQ(picture->Image().pixelColor(3, 2), QColor(Qt::green));
        }
        // A clipboard without a picture is a normal answer: the code stays 0 in all three cases,
        // and only the empty result tells them apart.
        EXPECT_EQ(take.ErrorCode(), 0) << c.name;
    }
    EXPECT_EQ(ClipboardAccess::OffMainThreadTouches(), offBefore) << "the clipboard is touched on the main thread";
}

TEST(ClipboardTasksTest, PuttingReplacesTheClipboardOnlyWithAPicture) {
    QClipboard* board = QGuiApplication::clipboard();
    // This text is the witness: it must survive both an empty input and an input that holds text
    // instead of a picture.
    board->setText(QStringLiteral("kept"));
    TSetImgToClipBoard nothing;
    EXPECT_TRUE(RunOnWorker(nothing, Variant()).IsNull());
    EXPECT_EQ(board->text(), QStringLiteral("kept")) << "nothing given: the clipboard keeps its text";
    TSetImgToClipBoard notAPicture;
    RunOnWorker(notAPicture, Variant(QStringLiteral("text")));
    EXPECT_EQ(board->text(), QStringLiteral("kept"));

    TSetImgToClipBoard put;
    const Variant result = RunOnWorker(put, Variant(Picture::FromQImage(outputtest::Solid(4, 3, Qt::blue))));
    EXPECT_TRUE(result.IsNull()) << "the step answers nothing";
    EXPECT_EQ(put.ErrorCode(), 0);
    const QImage now = board->image();
    // The size is asserted first, since reading pixel (1, 1) makes sense only if a picture of 4 x
    // 3 really arrived.
    ASSERT_EQ(now.size(), QSize(4, 3));
    EXPECT_EQ(now.pixelColor(1, 1), QColor(Qt::blue));
}

TEST(ClipboardTasksTest, TheTakingStepStaysOutOfItsGroupAndNeitherArchivesAnything) {
    TGetImgFromClipBoard take;
    TSetImgToClipBoard put;
    EXPECT_FALSE(take.Visible()) << "the group's name never shows GetClipBoardImg";
    EXPECT_EQ(take.TaskName(), QStringLiteral("GetClipBoardImg"));
    EXPECT_TRUE(put.Visible());
    EXPECT_EQ(put.TaskName(), QStringLiteral("SetImgtoClipBoard"));
    EXPECT_EQ(take.GetStates(), QStringLiteral("待機中..."));
    EXPECT_TRUE(take.Archive().isEmpty());
    EXPECT_TRUE(put.Archive().isEmpty());
    // The step keeps nothing in an archive, so restoring from arbitrary bytes must leave it as it
    // was.
    put.InitWithArchive(QByteArray("anything"));
    EXPECT_EQ(put.TaskName(), QStringLiteral("SetImgtoClipBoard"));
}
