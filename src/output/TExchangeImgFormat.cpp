/*
 * Converts a list of pictures to another format on several workers at once. RunTask settles the
 * file list, gives each file a slot and lets the workers claim indexes from one shared counter;
 * ConvertOne then takes a file through header check, decoding, encoding and writing under a free
 * name. The slots, guarded by m_slotMutex, are what the state text, the progress and Written are
 * derived from. Failures are counted, logged and added to the report as they happen, and become
 * the task's error code only after the workers have returned.
 */
#include "output/TExchangeImgFormat.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "framework/Hook.h"
#include "framework/ParallelJobs.h"
#include "imaging/Imaging.h"
#include "model/BasicFileInfo.h"
#include "model/FileAction.h"
#include "output/OutputDecodeGate.h"
#include "picedit/PicEditSave.h"
#include "picedit/TOpenImage.h"
#include "tasks/PictureMemoryMng.h"
#include "viewers/PicBatchReport.h"

namespace {
const char* const kExchangeSender = "TExchangeImgFormat";
// A name taken by someone else between the choice and the write is chosen again; this many
// times at most before the file counts as not written.
constexpr int kExchangeNameTries = 100;

Hook<TExchangeImgFormat::NameChosenHook>& ExchangeHook() {
    static Hook<TExchangeImgFormat::NameChosenHook> hook;
    return hook;
}
// Atomic, so a limit can be set while a run on another thread reads it; RunTask reads it once, so
// a change affects the next run.
std::atomic<int>& ExchangeWorkerLimit() {
    static std::atomic<int> limit{0};
    return limit;
}

QString ExchangeSender() { return QString::fromLatin1(kExchangeSender); }

// Why a file could not be read, for the user.
QString OpenFailureText(Imaging::Status status) {
    // A status without a text of its own falls through to the wording for a damaged file.
    switch (status) {
    case Imaging::Status::Missing: return QStringLiteral("ファイルを読み込めません");
    case Imaging::Status::NotPicture: return QStringLiteral("画像として読み込めません");
    case Imaging::Status::OverBudget: return QStringLiteral("画像が大きすぎます");
    case Imaging::Status::NoMemory: return QStringLiteral("メモリが足りません");
    case Imaging::Status::Damaged:
    default: return QStringLiteral("ファイルが壊れています");
    }
}
}  // namespace

std::shared_ptr<PicBatchReport> TExchangeImgFormat::NewReport() {
    return std::make_shared<PicBatchReport>(QStringLiteral("書き出せなかったファイルがあります"));
}

TExchangeImgFormat::TExchangeImgFormat() : m_report(NewReport()) {
    SetTaskInfo(QString());
    SetVisible(false);
}

TExchangeImgFormat::TExchangeImgFormat(const FList& files, const GraphicsExporterPtr& exporter,
                                       const FolderItem& folder, const QString& extension)
    : m_report(NewReport()) {
    // When one of these checks fails, m_blank stays true and m_files stays empty, so RunTask ends
    // with ErrNothingToWork without touching the disk.
    const bool usable = exporter && !BasicFileInfo::CheckBasicalFileErr(folder) && folder.Directory() &&
                        folder.IsWriteable() && IsUsableExtension(extension);
    if (!usable) {
        SetTaskInfo(QString());
        SetVisible(false);
        return;
    }
    m_blank = false;
    m_files = files.GetFiles();
    m_exporter = exporter;
    m_folder = folder;
    m_extension = extension;
    SetTaskName(QStringLiteral("画像形式を変換"));
    SetTaskInfo(QStringLiteral("待機中...."));
}

bool TExchangeImgFormat::IsUsableExtension(const QString& extension) {
    if (extension.contains(QLatin1Char('/')) || extension.contains(QChar(0))) return false;
    // Just one leading dot is taken off: ".." leaves "." and "..." leaves "..", both refused,
    // while "." leaves an empty text and ".tar.gz" leaves "tar.gz", both accepted.
    const QString bare = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    return bare != QLatin1String(".") && bare != QLatin1String("..");
}

TExchangeImgFormat::NameChosenHook TExchangeImgFormat::SetNameChosenHook(NameChosenHook hook) {
    return ExchangeHook().Set(std::move(hook));
}

int TExchangeImgFormat::SetWorkerLimit(int limit) { return ExchangeWorkerLimit().exchange(std::max(0, limit)); }

std::vector<FolderItem> TExchangeImgFormat::Written() const {
    std::lock_guard<std::mutex> lock(m_slotMutex);
    std::vector<FolderItem> written;
    // A failed file's slot is Done but holds a null item, so it is skipped here.
    for (const Slot& slot : m_slots)
        if (!slot.written.IsNull()) written.push_back(slot.written);
    return written;
}

// FinishSlot calls this with m_slotMutex held, so a progress observer must not call Written or
// anything else that takes that mutex: it is not recursive.
void TExchangeImgFormat::SetProgressValue(int32_t value) {
    SetProgress(value);
    if (m_progressObserver) m_progressObserver(value);
}

// Stage and text change under one lock together with the display, so two workers cannot leave an
// older text showing over a newer one. The index must lie within the slots RunTask assigned.
void TExchangeImgFormat::SetSlot(int32_t index, Stage stage, const QString& text) {
    std::lock_guard<std::mutex> lock(m_slotMutex);
    m_slots[size_t(index)].stage = stage;
    m_slots[size_t(index)].text = text;
    ShowEarliest();
}

void TExchangeImgFormat::FinishSlot(int32_t index, const FolderItem& written) {
    std::lock_guard<std::mutex> lock(m_slotMutex);
    m_slots[size_t(index)].stage = Stage::Done;
    m_slots[size_t(index)].written = written;
    // The progress counts the files done in list order: a later file that ends first waits for
    // the ones before it, so the values rise one file at a time as a run on one thread gives them.
    const int32_t n = int32_t(m_slots.size());
    // With four files finishing in the order 2, 0, 1, 3, the first reports nothing, file 0 reports
    // 0, file 1 reports 25 and then 50 for the waiting file 2, and file 3 reports 75.
    while (m_donePrefix < n && m_slots[size_t(m_donePrefix)].stage == Stage::Done) {
        SetProgressValue(int32_t(double(m_donePrefix) / double(n) * 100.0));
        ++m_donePrefix;
    }
    ShowEarliest();
}

void TExchangeImgFormat::ShowEarliest() {
    // Done slots are passed over and the first slot in work gives the text. A Waiting slot ends
    // the search, even if a later one is already working: its worker has claimed it or soon will,
    // and shows its own text then. If all are done, the last text stays.
    for (const Slot& slot : m_slots) {
        if (slot.stage == Stage::Opening || slot.stage == Stage::Saving) {
            SetTaskInfo(slot.text);
            return;
        }
        if (slot.stage == Stage::Waiting) return;
    }
}

Variant TExchangeImgFormat::RunTask(const Variant&) {
    FList list;
    for (const FolderItem& f : m_files) list.AddFile(f);
    list.Update();
    // From here on m_files is fixed: the workers read it without a lock, and n, the slots and the
    // claimed indexes all refer to this list.
    m_files = list.GetFiles();
    const int32_t n = int32_t(m_files.size());
    if (m_blank || n == 0 || !m_exporter) {
        SetHasError(true);
        SetErrorCode(ErrNothingToWork);
        return Variant();
    }
    {
        std::lock_guard<std::mutex> lock(m_slotMutex);
        m_slots.assign(size_t(n), Slot());
        m_donePrefix = 0;
    }

    const int limit = ExchangeWorkerLimit().load();
    // On eight cores with a limit of 3 and two files this gives 3 and then 2 workers; there is
    // always at least one.
    int workers = std::max(1, QThread::idealThreadCount());
    if (limit > 0) workers = std::min(workers, limit);
    workers = std::min(workers, int(n));

    // Each worker claims the next file nobody has claimed; a cancel request stops the claiming,
    // so the files under way end and nothing new starts. The counter lives on the heap, made for
    // this run (see ParallelJobs::RunShared).
    const auto next = std::make_shared<std::atomic<int32_t>>(0);
    auto work = [this, next, n](int) {
        for (;;) {
            if (IsCanceled()) return;
            // fetch_add hands each index to one worker only. Since the cancel check comes before
            // the claim, a claimed file always goes through ConvertOne and its slot gets finished.
            const int32_t index = next->fetch_add(1);
            if (index >= n) return;
            ConvertOne(index);
        }
    };
    // The task's own thread is one of the workers, hence one helper fewer than workers.
    ParallelJobs::RunShared(workers, workers - 1, work);

    m_report->Deliver();
    // A cancel outranks the failure counts in the result, but failures met before it have already
    // been delivered in the report.
    if (IsCanceled()) {
        SetErrorCode(ErrCanceledByRequest);
        SetHasError(true);
        SetTaskInfo(QStringLiteral("中断されました"));
        return Variant();
    }
    SetProgressValue(100);
    const int32_t cannotOpen = m_cannotOpen.load(), cannotWrite = m_cannotWrite.load();
    if (cannotOpen == 0 && cannotWrite == 0) {
        SetTaskInfo(QStringLiteral("完了"));
        return Variant();
    }
    QStringList parts;
    if (cannotOpen > 0) parts << QStringLiteral("%1個のファイルを開けませんでした").arg(cannotOpen);
    if (cannotWrite > 0) parts << QStringLiteral("%1個のファイルを書き込めませんでした").arg(cannotWrite);
    SetTaskInfo(parts.join(QStringLiteral("、")));
    // With two files not opened and one not written, the text names both counts while the code is
    // ErrDestinationNotWritable.
    SetErrorCode(cannotWrite > 0 ? ErrDestinationNotWritable : ErrCannotOpen);
    SetHasError(true);
    return Variant();
}

// Each way out must pass through FinishSlot, here or in the two failure lambdas: a slot left
// unfinished would hold m_donePrefix, and with it the progress, at that file. The result itself is
// not used by the worker loop.
bool TExchangeImgFormat::ConvertOne(int32_t index) {
    const FolderItem file = m_files[size_t(index)];
    // Looked up again for each file, so a folder that goes during the run diverts only the files
    // started after that.
    const FolderItem target = BasicFileInfo::CheckBasicalFileErr(m_folder) ? file.Parent() : m_folder;
    SetSlot(index, Stage::Opening, file.DisplayName() + QStringLiteral("を展開中..."));

    // `why` is the reason for the log, `told` the wording for the user's report.
    auto cannotOpen = [&](const QString& why, const QString& told) {
        ++m_cannotOpen;
        ErrMng::LogError(ExchangeSender(), QStringLiteral("開けませんでした(%1): ").arg(why) + file.NativePath());
        m_report->AddFailure(file.DisplayName(), told);
        FinishSlot(index, FolderItem());
        return false;
    };
    auto cannotWrite = [&](const QString& why, const QString& told) {
        ++m_cannotWrite;
        ErrMng::LogError(ExchangeSender(), QStringLiteral("書き込めませんでした(%1): ").arg(why) + file.NativePath());
        m_report->AddFailure(file.DisplayName(), told);
        FinishSlot(index, FolderItem());
        return false;
    };
    const QString noName = QStringLiteral("保存する名前を決められません");

    // The header first: a declared size over the budget is refused before any pixel memory, and
    // the size gives the worker's share of the memory gate.
    DecodeLimits limits;
    const Imaging::HeaderInfo header = Imaging::Header(file, limits);
    if (header.status != Imaging::Status::Ok)
        return cannotOpen(QString::fromLatin1(Imaging::StatusText(header.status)), OpenFailureText(header.status));
    if (!limits.Allows(header.size.width(), header.size.height()))
        return cannotOpen(QStringLiteral("OverBudget"), OpenFailureText(Imaging::Status::OverBudget));

    QByteArray bytes;
    {
        // The ticket covers decoding and encoding and ends with this block, so no share of the
        // gate is held while the file is written. The picture is declared after it and is
        // therefore released first.
        DecodeMemoryGate::Ticket ticket(
            OutputDecodeGate::Gate(),
            OutputDecodeGate::ShareFor(header.size.width(), header.size.height(), header.fileSize));
        // A file cut short is refused, as the conversions in place refuse it: its copy would show
        // grey where the data ended.
        TOpenImage::OpenOutcome outcome;
        PicturePtr picture = TOpenImage::OpenPicture(file, Imaging::CutShort::Refuse, &outcome);
        // Tested before the picture itself, so that the user is told of the cut and not given the
        // general reason for a missing picture.
        if (outcome.cutShort) return cannotOpen(QStringLiteral("cut short"), QStringLiteral("ファイルが途中で切れています"));
        if (!picture || picture->IsNull())
            return cannotOpen(QString::fromLatin1(Imaging::StatusText(outcome.status)), OpenFailureText(outcome.status));
        bytes = PicEditSave::Encode(*m_exporter, *picture, Imaging::ExportMetadataOf(file), file);
    }
    if (bytes.isEmpty()) return cannotWrite(QStringLiteral("encode"), QStringLiteral("この形式に変換できません"));

    const QString body = BasicFileInfo::FInfo_GetFileNameBody(file);
    // Two workers converting a.png and a.gif can both be given the same free name. Existing::Keep
    // lets one write succeed; the other gets EEXIST and asks FindName again, which now sees the
    // name taken. Any other error ends the file at once.
    for (int attempt = 0; attempt < kExchangeNameTries; ++attempt) {
        const QString name = FileAction::FindName(target, body, m_extension);
        if (name.isEmpty() || !FileAction::IsValidFileName(name)) return cannotWrite(QStringLiteral("name"), noName);
        const FolderItem destination = target.Child(name);
        // The item must lie directly in the target folder, so a name that resolves elsewhere is
        // not written.
        if (destination.IsNull() || destination.Parent() != target) return cannotWrite(QStringLiteral("name"), noName);
        SetSlot(index, Stage::Saving, name + QStringLiteral("を保存中..."));
        {
            if (const NameChosenHook hook = ExchangeHook().Get()) hook(*this, target, name);
        }
        const AtomicSave::Result saved =
            AtomicSave::WriteFile(destination.NativePathBytes(), bytes, AtomicSave::Existing::Keep);
        if (saved.error == EEXIST) continue;
        if (!saved.Ok())
            return cannotWrite(saved.message, QStringLiteral("書き込めません（%1）").arg(saved.message));
        FolderItem written = destination;
        written.SetMacType(m_exporter->MacType());
        // The slot receives the item only after a successful write, so Written lists no file that
        // failed.
        FinishSlot(index, written);
        return true;
    }
    return cannotWrite(QStringLiteral("name"), noName);
}
