/*
 * Collects the results of a batch under one mutex and turns them into a single closing message.
 * Adding a failure, a written file or the stop mark only records it; nothing is shown until
 * Deliver posts Show to the main thread. Show first hands the written files to the finished hook,
 * then has Closing compose the text from the state at that moment. Whatever is added before Show
 * runs is therefore still included.
 */
#include "viewers/PicBatchReport.h"

#include "foundation/ErrMng.h"
#include "foundation/JapaneseWrap.h"
#include "foundation/MainThread.h"
#include "foundation/ModMessage.h"
#include "tasks/Task.h"

#include <exception>

PicBatchReport::PicBatchReport(const QString& message) : m_message(message) {}

void PicBatchReport::AddFailure(const QString& fileName, int32_t code) { AddFailure(fileName, ReasonFor(code)); }

void PicBatchReport::AddFailure(const QString& fileName, const QString& reason) {
    const QString line = fileName + QStringLiteral(" : ") + reason;
    // Logged before the lock is taken, so other threads do not wait on the mutex during logging.
    ErrMng::LogError(QStringLiteral("ViewerOFI"), m_message + QStringLiteral(" : ") + line);
    std::lock_guard lock(m_mutex);
    m_failures << line;
}

QStringList PicBatchReport::Failures() const {
    std::lock_guard lock(m_mutex);
    return m_failures;
}

void PicBatchReport::AddWritten(const FolderItem& file) {
    std::lock_guard lock(m_mutex);
    m_written.push_back(file);
}

std::vector<FolderItem> PicBatchReport::Written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

void PicBatchReport::SetStopped() {
    std::lock_guard lock(m_mutex);
    m_stopped = true;
}

bool PicBatchReport::Stopped() const {
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

void PicBatchReport::SetFinishedHook(FinishedHook hook) {
    std::lock_guard lock(m_mutex);
    m_finished = std::move(hook);
}

PicBatchReport::Message PicBatchReport::Closing() const {
    QStringList failures;
    std::vector<FolderItem> written;
    bool stopped = false;
    {
        // Copies all three under one lock so they belong to the same moment; the slower text work
        // then runs without holding it.
        std::lock_guard lock(m_mutex);
        failures = m_failures;
        written = m_written;
        stopped = m_stopped;
    }
    const QChar cr(13);
    // File names stay whole on their lines; the reasons break at phrases.
    for (QString& line : failures) {
        // Splits at the first separator, so for "a.png : reason" only "a.png" is kept whole. A
        // line with no separator, or with nothing before it, stays unchanged.
        const qsizetype at = line.indexOf(QStringLiteral(" : "));
        if (at > 0) line = JapaneseWrap::KeepWhole(line.left(at)) + line.mid(at);
    }
    Message out;
    // A stop takes precedence and gives a title even with no failures. With neither a stop nor a
    // failure both strings stay empty, which Show takes as nothing to tell.
    if (stopped) {
        out.title = QStringLiteral("中止しました");
        QStringList parts;
        if (written.empty()) {
            parts << QStringLiteral("書き換えたファイルはありません。");
        } else {
            QStringList names;
            for (const FolderItem& file : written) names << JapaneseWrap::KeepWhole(file.DisplayName());
            parts << QStringLiteral("中止までに書き換えたファイル（") + QString::number(names.size()) +
                         QStringLiteral("個）：") + cr + names.join(cr);
        }
        if (!failures.isEmpty())
            parts << m_message + QStringLiteral("：") + cr + failures.join(cr);
        parts << QStringLiteral("ほかのファイルは元のまま残っています。");
        out.explanation = parts.join(cr);
    } else if (!failures.isEmpty()) {
        out.title = m_message;
        out.explanation = failures.join(cr) + cr + QStringLiteral("これらのファイルは元のまま残っています。");
    }
    out.explanation = JapaneseWrap::BreakAtPhrases(out.explanation);
    return out;
}

void PicBatchReport::Deliver() {
    // The captured shared pointer keeps the report alive until Show has run, even if the batch
    // drops its own. It requires that a shared_ptr already owns the report.
    MainThread::Post([self = shared_from_this()] { self->Show(); });
}

void PicBatchReport::Show() const {
    FinishedHook hook;
    {
        // The hook is copied out and called after the lock is released: Written() takes the same
        // non-recursive mutex, so calling it with the lock held would deadlock.
        std::lock_guard lock(m_mutex);
        hook = m_finished;
    }
    if (hook) {
        try {
            hook(Written());
        } catch (const std::exception& e) {
            // A standard exception from the hook ends here, so the user still gets the closing
            // message.
            ErrMng::LogError(QStringLiteral("ViewerOFI"), QStringLiteral("PicBatchReport: ") + QString::fromUtf8(e.what()));
        }
    }
    const Message message = Closing();
    if (message.title.isEmpty()) return;
    ModMessage::Msg_ShowMessage(message.title, message.explanation, QStringLiteral("OK"), QString(), 2);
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
        default:
            // Codes without a text of their own are shown as the bare number.
            return QStringLiteral("エラー ") + QString::number(code);
    }
}
