#include "tasks/Task.h"

#include <exception>

#include "foundation/ErrMng.h"
#include "foundation/KiriCallback.h"
#include "foundation/LogMng.h"
#include "framework/Exceptions.h"
#include "settings/DictionaryServices.h"
#include "tasks/CallbackExecutor.h"
#include "tasks/MPicMng.h"

Task::Task() : m_taskInfo(QStringLiteral("待機中...")) {}

Task::~Task() = default;

QString Task::TaskName() const {
    std::lock_guard lock(m_mutex);
    return m_taskName;
}

void Task::SetTaskName(const QString& name) {
    std::lock_guard lock(m_mutex);
    m_taskName = name;
}

QString Task::TaskInfo() const {
    std::lock_guard lock(m_mutex);
    return m_taskInfo;
}

void Task::SetTaskInfo(const QString& info) {
    std::lock_guard lock(m_mutex);
    m_taskInfo = info;
}

Variant Task::ResultOfTask() const {
    std::lock_guard lock(m_mutex);
    return m_result;
}

void Task::SetResultOfTask(const Variant& result) {
    Variant old;  // the previous result is released after the lock is given up
    std::lock_guard lock(m_mutex);
    old = std::move(m_result);
    m_result = result;
}

KiriCallbackPtr Task::OnFinish() const {
    std::lock_guard lock(m_mutex);
    return m_onFinish;
}

void Task::SetOnFinish(KiriCallbackPtr callback) {
    std::lock_guard lock(m_mutex);
    m_onFinish = std::move(callback);
}

QString Task::LogSender() const { return QStringLiteral("Task:") + TaskName(); }

Variant Task::RunTask(const Variant& input) {
    (void)input;
    return Variant();
}

Variant Task::Run(const Variant& input) {
    LogMng::AddToLog(LogSender(), QStringLiteral("Run"));
    Variant result;
    try {
        result = RunTask(input);
    } catch (...) {
        // A kind that lets an exception escape still finishes, with the code of a failed run, so
        // that its owner hears of it and the thread goes on with its next task.
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(LogSender(), QStringLiteral("タスクの実行中に例外が発生しました : ") +
                                          failure.Message());
        SetErrorCode(ErrException);
        result = Variant();
    }
    SetResultOfTask(result);
    Finish();
    return result;
}

void Task::Finish() {
    if (ErrorCode() != 0) SetHasError(true);
    SetIsFinished(true);
    LogMng::AddToLog(LogSender(),
                     QStringLiteral("終了しました:ErrCode=") + QString::number(ErrorCode()));
    // Scheduled last, so that the callback sees the task's finished state.
    if (KiriCallbackPtr callback = OnFinish()) CallbackExecutor::Start(std::move(callback));
}

void Task::ReqCancel() {
    LogMng::AddToLog(LogSender(),
                     QStringLiteral("タスクの中止が要求されました。中止を待っています..."));
    // The failure is marked before the flag that the running work watches: work that stops on
    // seeing IsCanceled must find its task already failed when it finishes.
    SetHasError(true);
    SetErrorCode(ErrCanceledByRequest);
    SetIsCanceled(true);
    TaskCanceled();
    SetErrorCode(ErrCanceledByRequest);
}

bool Task::ReqStop() {
    const bool agreed = TaskStopped();
    LogMng::AddToLog(
        LogSender(),
        agreed ? QStringLiteral("タスクが停止要求に応じました。停止を待っています...")
               : QStringLiteral(
                     "タスクの停止が要求されましたが、このタスクは停止要求に応じられません"));
    return agreed;
}

int32_t Task::GetProgress() const { return Progress(); }

QString Task::GetStates() const { return TaskInfo(); }

PicturePtr Task::GetIcon() const { return MPicMng::NewMPicture(32, 32, 32); }

QByteArray Task::Archive() {
    DictionaryPtr dict = ArchiveTask();
    if (!dict) return QByteArray();
    return DictionaryServices::Dictionary_Description(dict);
}

void Task::InitWithArchive(const QByteArray& archive) {
    if (!HandlesInitTaskWithArchive()) return;
    DictionaryPtr dict = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    if (!dict) dict = NewDictionary();
    InitTaskWithArchive(dict);
}

TaskPtr Task::Copy() {
    std::shared_ptr<Object> self = weak_from_this().lock();
    if (!self) return nullptr;
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(int32_t(0), Variant(self));
    const QByteArray text = DictionaryServices::Dictionary_Description(dict);
    DictionaryPtr back = DictionaryServices::Dictionary_InitDictWithArchive(text);
    if (!back || !back->HasKey(int32_t(0))) return nullptr;
    return back->Value(int32_t(0)).ObjectAs<Task>();
}
