/*
 * Collects failure lines from the batch's threads under a mutex and shows them later in one
 * message on the main thread. AddFailure by code looks up the wording in ReasonFor and passes it
 * to the overload that logs and stores the line.
 */
#include "viewers/PicBatchReport.h"

#include "foundation/ErrMng.h"
#include "foundation/MainThread.h"
#include "foundation/ModMessage.h"
#include "tasks/Task.h"

PicBatchReport::PicBatchReport(const QString& message) : m_message(message) {}

void PicBatchReport::AddFailure(const QString& fileName, int32_t code) { AddFailure(fileName, ReasonFor(code)); }

void PicBatchReport::AddFailure(const QString& fileName, const QString& reason) {
    const QString line = fileName + QStringLiteral(" : ") + reason;
    ErrMng::LogError(QStringLiteral("ViewerOFI"), m_message + QStringLiteral(" : ") + line);
    // Taken after the logging, so other threads do not wait on the log.
    std::lock_guard lock(m_mutex);
    m_failures << line;
}

QStringList PicBatchReport::Failures() const {
    std::lock_guard lock(m_mutex);
    return m_failures;
}

void PicBatchReport::Deliver() {
    // The captured shared pointer keeps the report alive until the main thread runs this, even if
    // the batch's groups are gone by then.
    MainThread::Post([self = shared_from_this()] { self->Show(); });
}

void PicBatchReport::Show() const {
    // Works on a copy, so the mutex is not held while the message is shown.
    const QStringList failures = Failures();
    if (failures.isEmpty()) return;
    const QString explanation = failures.join(QChar(13)) + QChar(13) +
                                QStringLiteral("これらのファイルは元のまま残っています。");
    ModMessage::Msg_ShowMessage(m_message, explanation, QStringLiteral("OK"), QString(), 2);
}

QString PicBatchReport::ReasonFor(int32_t code) {
    switch (code) {
        case Task::ErrCanceledByUser:
            return QStringLiteral("保存先の指定が取り消されました");
        case Task::ErrCannotOpen:
            return QStringLiteral("画像として読み込めません");
        case Task::ErrDestinationLocked:
            return QStringLiteral("ロックされているため保存できません");
        case Task::ErrFileMissing:
            return QStringLiteral("ファイルが見つかりません");
        case Task::ErrDestinationNotWritable:
            return QStringLiteral("書き込めないため保存できません");
        case Task::ErrNoDrawablePicture:
            return QStringLiteral("保存する画像がありません");
        // A code without its own wording is shown as its number.
        default:
            return QStringLiteral("エラー ") + QString::number(code);
    }
}
