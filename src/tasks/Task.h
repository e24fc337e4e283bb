#pragma once
// One unit of background work. Task kinds derive from Task and override RunTask (and, when they
// need them, TaskCanceled, TaskStopped, ArchiveTask / InitTaskWithArchive). Kinds set their own
// initial values in their constructors.
//
// Ownership: tasks are held by std::shared_ptr (queue, worker thread, group, owners); make them
// with std::make_shared so that Copy can archive them.
// Threads: Run, RunTask and Finish run on the thread that runs the task (normally a worker);
// ReqCancel, ReqStop and the readers (TaskName, GetStates, GetProgress, IsCanceled, ...) may be
// called from any thread at the same time: every property is atomic or guarded by the task's lock.
// The completion callback OnFinish runs once, on the main thread, after the task has finished.
// Failure: Run never raises. An exception out of RunTask is logged, sets ErrorCode 10000 and the
// task finishes as usual (its callback runs).
#include "framework/Dictionary.h"
#include "framework/Object.h"
#include "framework/Picture.h"
#include "framework/Variant.h"
#include "settings/Archivable.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class KiriCallback;
class Task;
using TaskPtr = std::shared_ptr<Task>;
using KiriCallbackPtr = std::shared_ptr<KiriCallback>;

class Task : public Object, public Archivable, public RuntimeCounted<Task> {
public:
    // Status codes the engine and the kinds share. Only ErrCanceledByRequest is set by the engine
    // itself (ReqCancel), and ErrException by Run for a task whose RunTask raised.
    enum : int32_t {
        ErrNone = 0,
        ErrCanceledByUser = 1,
        ErrCanceledByRequest = 2,
        ErrNothingToWork = 4,
        ErrNoDrawablePicture = 5,
        ErrCannotOpen = 100,
        ErrDestinationLocked = 101,
        ErrFileMissing = 102,
        ErrDestinationNotWritable = 103,
        ErrException = 10000,
    };

    Task();
    ~Task() override;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    QString ClassName() const override { return QStringLiteral("Task"); }

    // Asks the task to cancel, whatever its state: marks it failed (HasError, ErrorCode 2), sets
    // IsCanceled and raises TaskCanceled; the code is 2 afterwards. Cooperative: nothing waits for
    // the work to stop.
    virtual void ReqCancel();
    // Asks the task to stop; the kind's TaskStopped answer (false when it does not handle it).
    virtual bool ReqStop();
    // Runs the task once with the input, stores the result in ResultOfTask, finishes the task and
    // returns the result. Does not look at IsCanceled (the worker skips cancelled tasks).
    virtual Variant Run(const Variant& input);

    virtual int32_t GetProgress() const;
    // Whether GetProgress counts the work from its start, so that 0 means "none done yet" (a bar
    // at 0) rather than "unknown" (a busy bar). False unless a kind says otherwise.
    virtual bool CountsProgress() const { return false; }
    virtual QString GetStates() const;
    // A new blank 32 by 32 managed picture on every call (nullptr when it cannot be made).
    virtual PicturePtr GetIcon() const;

    // A new task of the same class made from this task's archive; nullptr when the archive cannot
    // make the class again or this task is not held by a std::shared_ptr. A failing ArchiveTask or
    // InitTaskWithArchive reaches the caller.
    TaskPtr Copy();
    // The archive text of the dictionary ArchiveTask returns; empty when it returns nullptr.
    QByteArray Archive() override;
    // Reads the text back and hands the dictionary to InitTaskWithArchive, when the kind handles
    // it (HandlesInitTaskWithArchive); otherwise the text is not read.
    void InitWithArchive(const QByteArray& archive) override;

    // Public properties, read and written by owners, the queue, managers, groups and windows.
    QString TaskName() const;
    void SetTaskName(const QString& name);
    int32_t ErrorCode() const { return m_errorCode.load(); }
    void SetErrorCode(int32_t code) { m_errorCode.store(code); }
    int32_t TaskPriority() const { return m_priority.load(); }
    void SetTaskPriority(int32_t priority) { m_priority.store(priority); }
    bool Visible() const { return m_visible.load(); }
    void SetVisible(bool visible) { m_visible.store(visible); }
    bool IsCanceled() const { return m_isCanceled.load(); }
    void SetIsCanceled(bool canceled) { m_isCanceled.store(canceled); }
    bool HasError() const { return m_hasError.load(); }
    void SetHasError(bool hasError) { m_hasError.store(hasError); }
    bool IsFinished() const { return m_isFinished.load(); }
    void SetIsFinished(bool finished) { m_isFinished.store(finished); }
    Variant ResultOfTask() const;
    void SetResultOfTask(const Variant& result);
    // The completion callback; nullptr for none. Made and executed on the main thread.
    KiriCallbackPtr OnFinish() const;
    void SetOnFinish(KiriCallbackPtr callback);

    // The log sender of this task: "Task:" followed by its name.
    QString LogSender() const;

protected:
    // Events of the task kinds.
    // The work itself; the default does nothing and returns nil. May raise (see Run).
    virtual Variant RunTask(const Variant& input);
    // Cancellation was requested; make the running work stop. Called on the caller's thread.
    virtual void TaskCanceled() {}
    // A stop was requested; true when the kind agrees to stop.
    virtual bool TaskStopped() { return false; }
    // The kind's parameters for the archive; nullptr for none.
    virtual DictionaryPtr ArchiveTask() { return nullptr; }
    // Restores the parameters from such a dictionary (never null when called).
    virtual void InitTaskWithArchive(const DictionaryPtr& dict) { (void)dict; }
    // Whether the kind restores parameters: InitWithArchive reads its text only then.
    virtual bool HandlesInitTaskWithArchive() const { return false; }

    // Marks the task finished and schedules OnFinish once on the main thread. Sets HasError when
    // ErrorCode is not 0. Overrides call the base version last.
    virtual void Finish();

    // The flag ReqCancel sets (IsCanceled), for work that watches it between rows or items, such
    // as the band edits (PicEditBands). Read from any thread.
    const std::atomic<bool>& CancelFlag() const { return m_isCanceled; }

    // Written by the kind's own work, read by the progress window.
    int32_t Progress() const { return m_progress.load(); }
    void SetProgress(int32_t percent) { m_progress.store(percent); }
    QString TaskInfo() const;
    void SetTaskInfo(const QString& info);

private:
    mutable std::mutex m_mutex;  // guards the texts, the result and the callback
    QString m_taskName;
    QString m_taskInfo;
    Variant m_result;
    KiriCallbackPtr m_onFinish;
    std::atomic<int32_t> m_progress{0};
    std::atomic<int32_t> m_errorCode{0};
    std::atomic<int32_t> m_priority{0};
    std::atomic<bool> m_visible{true};
    std::atomic<bool> m_isCanceled{false};
    std::atomic<bool> m_hasError{false};
    std::atomic<bool> m_isFinished{false};
};
