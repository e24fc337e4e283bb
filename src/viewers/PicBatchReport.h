#pragma once
// What went wrong in one background batch of picture files (a conversion, a batch edit, an export
// or a web gallery): each
// file that failed, with why, collected while the batch runs and told to the user in one message
// once the batch has ended (nothing is shown when every file went through). Each failure is also
// logged under "ViewerOFI".
//
// Ownership: shared by the batch's groups (std::shared_ptr).
// Threads: AddFailure and Failures on any thread (guarded); Deliver on any thread hands the
// message to the main thread.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>

class PicBatchReport : public std::enable_shared_from_this<PicBatchReport> {
public:
    // The message heading the closing message.
    explicit PicBatchReport(const QString& message);

    void AddFailure(const QString& fileName, int32_t code);
    // The same with the reason in words.
    void AddFailure(const QString& fileName, const QString& reason);
    // "name : reason" per failed file, in the order they failed.
    QStringList Failures() const;
    // Shows the failures (when there are any) on the main thread, later.
    void Deliver();

    // The reason shown for a task status code.
    static QString ReasonFor(int32_t code);

private:
    void Show() const;

    const QString m_message;
    mutable std::mutex m_mutex;  // guards m_failures
    QStringList m_failures;
};
