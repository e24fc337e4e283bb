#pragma once
// What went wrong in one background batch of picture files (a conversion, a batch edit, an export
// or a web gallery): each
// file that failed, with why, collected while the batch runs and told to the user in one message
// once the batch has ended (nothing is shown when every file went through). Each failure is also
// logged under "ViewerOFI". A batch the user stopped (中止) says so, names the files already
// written and says that the rest are untouched. Once the batch has ended the files it wrote are
// handed to the finished hook on the main thread (the folder window refreshes them).
// The texts break lines only between phrases (JapaneseWrap::BreakAtPhrases).
//
// Ownership: shared by the batch's groups (std::shared_ptr).
// Threads: AddFailure and Failures on any thread (guarded); Deliver on any thread hands the
// message to the main thread.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/FolderItem.h"

class PicBatchReport : public std::enable_shared_from_this<PicBatchReport> {
public:
    // The message heading the closing message.
    explicit PicBatchReport(const QString& message);

    void AddFailure(const QString& fileName, int32_t code);
    // The same with the reason in words.
    void AddFailure(const QString& fileName, const QString& reason);
    // "name : reason" per failed file, in the order they failed.
    QStringList Failures() const;
    // A file that went through (written, or left as it was because nothing changed); any thread.
    void AddWritten(const FolderItem& file);
    std::vector<FolderItem> Written() const;
    // The user stopped the batch; any thread.
    void SetStopped();
    bool Stopped() const;
    // Run on the main thread by Deliver with the files written.
    using FinishedHook = std::function<void(const std::vector<FolderItem>&)>;
    void SetFinishedHook(FinishedHook hook);

    // The closing message as it stands now: empty title when there is nothing to tell.
    struct Message {
        QString title;
        QString explanation;
    };
    Message Closing() const;
    // Shows the failures (when there are any) on the main thread, later.
    void Deliver();

    // The reason shown for a task status code.
    static QString ReasonFor(int32_t code);

private:
    void Show() const;

    const QString m_message;
    mutable std::mutex m_mutex;  // guards the members below
    QStringList m_failures;
    std::vector<FolderItem> m_written;
    bool m_stopped = false;
    FinishedHook m_finished;
};
