#pragma once
// Shared by the tests of the commands that post background work: pictures as file bytes, a
// viewer showing a sandbox folder with chosen items selected, the posted tasks kept instead of
// run, a task manager of the test's own installed as the shared background manager, and the
// message boxes answered and optionally photographed.
#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QThread>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "model/TavraFolder.h"
#include "model/TvFList.h"
#include "support/MessageRecorder.h"
#include "tasks/AppBackGround.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"
#include "viewers/ViewerOFIPost.h"
#include "ViewersTestSupport.h"

namespace ofitest {

// A picture whose left half is red and right half blue, encoded in the writer's format.
inline QByteArray PictureBytes(const char* format, int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, QColor(220, 20, 20));
    painter.fillRect(width / 2, 0, width - width / 2, height, QColor(20, 20, 220));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// The format Qt reads in the bytes of the file ("png", "jpeg"...); empty when none.
inline QByteArray FormatOf(const QString& path) {
    QImageReader reader(path);
    return reader.canRead() ? reader.format() : QByteArray();
}

// The names in the folder, sorted.
inline QStringList NamesIn(const Sandbox& box, const QString& folder) {
    QStringList names = QDir(box.Path(folder)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

// Shows the folder in a new viewer and selects the named items.
inline ViewerInterfacePtr ViewerSelecting(const Sandbox& box, const QString& folder, const QStringList& names) {
    ViewerInterfacePtr viewer = ViewerInterface::New();
    EXPECT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(folder))));
    const TavraFolderPtr shown = viewer->Folder();
    for (int32_t n = 1; n <= shown->Count(); ++n)
        if (names.contains(shown->GetContentsAtNum(n)->GetFolderItem().Name())) shown->SetSelect(n, true);
    EXPECT_EQ(viewer->Selection().Count(), names.size());
    return viewer;
}

// Keeps what the commands post; with forward, also posts it on to the shared background
// manager (AppBackGround) as the commands do, else it never runs.
class KeptPosts {
public:
    explicit KeptPosts(bool forward = false) {
        m_previous = ViewerOFIPost::SetPoster([this, forward](const TaskPtr& task) {
            tasks.push_back(task);
            if (forward) AppBackGround()->AddTask(task);
        });
    }
    ~KeptPosts() { ViewerOFIPost::SetPoster(std::move(m_previous)); }
    std::vector<TaskPtr> tasks;

private:
    ViewerOFIPost::Poster m_previous;
};

// A manager of one worker installed as the shared background manager while it lives. Hold()
// posts a task that keeps the worker busy until Release(), so that what is posted meanwhile waits.
class ScopedBackGround {
public:
    ScopedBackGround() { m_previous = SetAppBackGround(manager); }
    ~ScopedBackGround() {
        Release();
        EXPECT_TRUE(manager->WaitUntilThreadsEnded(20000));
        manager->Update();
        SetAppBackGround(std::move(m_previous));
    }
    void Hold() {
        manager->AddTask(std::make_shared<FunctionTask>([this](FunctionTask&, const Variant&) {
            while (!m_released.load()) QThread::msleep(2);
            return Variant();
        }));
    }
    void Release() { m_released.store(true); }
    // Waits until the task has finished and its closing work on the main thread has been done.
    static bool WaitFor(const TaskPtr& task) {
        if (!QTest::qWaitFor([&] { return task->IsFinished(); }, 30000)) return false;
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QCoreApplication::processEvents();
        return true;
    }

    std::shared_ptr<TaskMng> manager = TaskMng::Create(1, 5);

private:
    std::shared_ptr<TaskMng> m_previous;
    std::atomic<bool> m_released{false};
};

// Saves the box the request would show, for a look by eye, as <screens>/<name>.
inline void SaveMessageScreen(const MessageRequest& request, const char* name) {
    std::unique_ptr<QMessageBox> box = ModMessage::BuildMessageBox(request.message, request.explanation, request.action,
                                                                   request.cancel, request.alternate, request.icon);
    box->show();
    const QImage shot = box->grab().toImage();
    box->close();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/") + QLatin1String(name)));
}

}  // namespace ofitest
