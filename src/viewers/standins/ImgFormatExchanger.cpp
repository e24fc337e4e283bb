/*
 * Collects files for a picture export and posts a single task that logs them. AddFile fills the
 * list, OpenSettingWindow asks the dialog hook or confirms at once, and DoExchange copies what the
 * task needs and queues it. The hook and the observer are process-wide, so they apply to every
 * job.
 */
#include "viewers/standins/ImgFormatExchanger.h"

#include <QStringList>

#include "foundation/LogMng.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"

namespace {
ImgFormatExchanger::DialogHook& ExchangerDialogHook() {
    static ImgFormatExchanger::DialogHook hook;
    return hook;
}
ImgFormatExchanger::PostObserver& ExchangerPostObserver() {
    static ImgFormatExchanger::PostObserver observer;
    return observer;
}
}  // namespace

void ImgFormatExchanger::AddFile(const FolderItem& file) {
    if (!file.IsNull()) m_files.push_back(file);
}

bool ImgFormatExchanger::OpenSettingWindow(QWidget* parent) {
    if (const DialogHook& hook = ExchangerDialogHook()) return hook(*this, parent);
    return true;
}

void ImgFormatExchanger::DoExchange(const std::shared_ptr<TaskMng>& manager) {
    // The observer runs before the task is made, and an empty file list is posted like a full one.
    if (const PostObserver& observer = ExchangerPostObserver()) observer(*this);
    QStringList paths;
    for (const FolderItem& file : m_files) paths << file.NativePath();
    // The task runs on a worker, so it captures copies of the paths and format instead of the job,
    // which may change or be destroyed after DoExchange returns.
    const QString format = m_format;
    auto task = std::make_shared<FunctionTask>(
        [paths, format](FunctionTask&, const Variant&) {
            LogMng::AddToLog(QStringLiteral("ImgFormatExchanger"),
                             QStringLiteral("書き出し(") + format + QStringLiteral(") : ") + paths.join(QLatin1Char(',')));
            return Variant();
        },
        QStringLiteral("画像の書き出し"));
    std::shared_ptr<TaskMng> target = manager ? manager : TaskMng::Create(1, 5);
    target->AddTask(task);
}

ImgFormatExchanger::DialogHook ImgFormatExchanger::SetDialogHook(DialogHook hook) {
    DialogHook previous = std::move(ExchangerDialogHook());
    ExchangerDialogHook() = std::move(hook);
    return previous;
}

ImgFormatExchanger::PostObserver ImgFormatExchanger::SetPostObserver(PostObserver observer) {
    PostObserver previous = std::move(ExchangerPostObserver());
    ExchangerPostObserver() = std::move(observer);
    return previous;
}
