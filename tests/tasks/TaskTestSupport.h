#pragma once
// Shared by the task tests: a callback target that records every completion call and the thread
// it came on, callbacks for it, and a way to deliver the calls queued for the main thread.
#include "foundation/KiriCallback.h"
#include "tasks/FunctionTask.h"
#include "tasks/Task.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <memory>

class CallbackRecorder : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Done(const QString& tag) {
        calls << tag;
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offMainThread;
        emit called();
    }
    int Count(const QString& tag) const { return int(calls.count(tag)); }

    QStringList calls;
    int offMainThread = 0;

signals:
    void called();
};

namespace TaskTest {

inline KiriCallbackPtr CallbackFor(CallbackRecorder& recorder, const QString& tag) {
    return std::make_shared<KiriCallback>(&recorder, QStringLiteral("Done"),
                                          std::make_shared<std::vector<QVariant>>(std::vector<QVariant>{tag}));
}

// Delivers every call queued for the main thread (completion calls included).
inline void DeliverQueuedCalls() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// A task named after its tag, whose completion calls the recorder with that tag.
inline std::shared_ptr<FunctionTask> MakeTask(const QString& name, CallbackRecorder* recorder = nullptr,
                                              FunctionTask::Work work = nullptr, int32_t priority = 0) {
    auto task = std::make_shared<FunctionTask>(std::move(work), name);
    task->SetTaskPriority(priority);
    if (recorder) task->SetOnFinish(CallbackFor(*recorder, name));
    return task;
}

}  // namespace TaskTest
