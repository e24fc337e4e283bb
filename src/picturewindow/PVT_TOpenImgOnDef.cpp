#include "picturewindow/PVT_TOpenImgOnDef.h"

#include <sys/stat.h>
#include <utility>

#include "foundation/ErrMng.h"
#include "foundation/MainThread.h"
#include "framework/Hook.h"
#include "model/BasicFileInfo.h"
#include "picedit/TOpenImage.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTItemRelease.h"
#include "picturewindow/PVTPref.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"

namespace {

Hook<PVT_TOpenImgOnDef::MadeObserver>& Observer() {
    static Hook<PVT_TOpenImgOnDef::MadeObserver> observer;
    return observer;
}

Hook<PVT_TOpenImgOnDef::FailedHandler>& FailedHandlerSlot() {
    static Hook<PVT_TOpenImgOnDef::FailedHandler> handler;
    return handler;
}

void NoteMade(const FList& files) {
    if (const PVT_TOpenImgOnDef::MadeObserver observer = Observer().Get()) observer(files);
}

// Main thread: shows the open item of the file; when it was closed since the worker looked, the
// file is read on the shared manager (never here).
void ShowOpenFile(const FolderItem& file) {
    if (PVTDB::FindOpenItem(file)) {
        PVTDB::PVTDB_OpenFWithDefaultPVTWin(file);
        return;
    }
    if (const std::shared_ptr<TaskMng> manager = AppBackGround())
        manager->AddTask(std::make_shared<PVT_TOpenImgOnDef>(FList(file)));
}

}  // namespace

PVT_TOpenImgOnDef::MadeObserver PVT_TOpenImgOnDef::SetMadeObserver(MadeObserver observer) {
    return Observer().Set(std::move(observer));
}

PVT_TOpenImgOnDef::PVT_TOpenImgOnDef(const FList& files) {
    NoteMade(files);
    if (files.Count() > 0) {
        ParamFL = files;
        SetTaskName(QStringLiteral("画像を展開"));
        SetTaskInfo(QStringLiteral("待機中..."));
        return;
    }
    // Nothing to open: cancelled at once, with no name, no state text, not shown.
    SetTaskInfo(QString());
    SetVisible(false);
    ReqCancel();
}

PVT_TOpenImgOnDef::FailedHandler PVT_TOpenImgOnDef::SetFailedHandler(FailedHandler handler) {
    return FailedHandlerSlot().Set(std::move(handler));
}

QString PVT_TOpenImgOnDef::FailureReason(const FolderItem& file, PVTPictureSource::Status status) {
    using Status = PVTPictureSource::Status;
    // The file a link leads to is the one read.
    struct stat st {};
    if (file.IsNull() || ::stat(file.NativePathBytes().constData(), &st) != 0 || status == Status::Missing)
        return QStringLiteral("ファイルが見つからないか、読み込めません。");
    if (S_ISDIR(st.st_mode)) return QStringLiteral("フォルダです。");
    if (st.st_size == 0) return QStringLiteral("ファイルが空です（0 バイト）。");
    switch (status) {
    case Status::NotPicture: return QStringLiteral("画像として読める形式のファイルではありません。");
    case Status::OverBudget: return QStringLiteral("画像が大きすぎて開けません。");
    case Status::NoMemory: return QStringLiteral("画像を開くためのメモリが足りません。");
    case Status::Damaged: return QStringLiteral("ファイルが壊れているか、途中で切れています。");
    default: break;
    }
    // Only the whole decode failed: a known format whose data its reader refused.
    const Status header = PVTPictureSource::ReadHeader(file).status;
    if (header == Status::NotPicture) return QStringLiteral("画像として読める形式のファイルではありません。");
    if (header == Status::OverBudget) return QStringLiteral("画像が大きすぎて開けません。");
    return QStringLiteral("ファイルが壊れているか、途中で切れています。");
}

void PVT_TOpenImgOnDef::Failed(const FolderItem& file, PVTPictureSource::Status status) {
    const QString reason = FailureReason(file, status);
    ErrMng::LogError(QStringLiteral("PVT_TOpenImgOnDef"), QStringLiteral("開けません：") + file.NativePath() +
                                                               QStringLiteral("：") + reason);
    MainThread::Post([file, reason] {
        if (const FailedHandler handler = FailedHandlerSlot().Get()) handler(file, reason);
    });
}

FList PVT_TOpenImgOnDef::Files() const {
    std::lock_guard lock(m_filesMutex);
    return ParamFL;
}

PicturePtr PVT_TOpenImgOnDef::DecodePicture(const FolderItem& file) {
    const auto reader = std::make_shared<TOpenImage>(file);
    return reader->Run(Variant()).ObjectAs<Picture>();
}

void PVT_TOpenImgOnDef::TaskCanceled() { IsTRaskCanceled.store(true); }

void PVT_TOpenImgOnDef::OpenOne(const FolderItem& file) {
    if (PVTDB::FindOpenItem(file)) {
        MainThread::Post([file] { ShowOpenFile(file); });
        return;
    }
    if (!m_behindPendingWork) {
        if (PVTItemPtr closed = PVTDB::PendingItemFor(file)) {
            // A save of the closed item may still write the file: open it after that work.
            auto later = std::make_shared<PVT_TOpenImgOnDef>(FList(file));
            later->m_behindPendingWork = true;
            later->m_waitedItem = closed;
            closed->Post(later);
            PVTItemRelease::OnMainThread(std::move(closed));
            return;
        }
    }
    // JPEG: a reduced picture just large enough for a new window; the item reads the full one
    // on its own queue. Other formats (no reduced stage) are decoded whole here; a file that
    // gives no picture opens nothing.
    const QSize fitTo(PVTPref::DefaultWindowWidth(), PVTPref::DefaultWindowHeight());
    PVTPictureSource::ReducedPicture reduced = DecodeReduced(file, fitTo);
    if (reduced.status == PVTPictureSource::Status::Ok) {
        MainThread::Post([file, reduced = std::move(reduced)] { PVTDB::PVTDB_OpenFWithReduced(file, reduced); });
        return;
    }
    // A damaged, missing or oversized file opens nothing (no grey remainder of a cut-off JPEG).
    if (reduced.status != PVTPictureSource::Status::Skipped && reduced.status != PVTPictureSource::Status::NotPicture) {
        if (reduced.status != PVTPictureSource::Status::Canceled) Failed(file, reduced.status);
        return;
    }
    PicturePtr picture = DecodePicture(file);
    if (!picture) {
        Failed(file, reduced.status == PVTPictureSource::Status::NotPicture ? reduced.status
                                                                            : PVTPictureSource::Status::Pending);
        return;
    }
    MainThread::Post([file, picture = std::move(picture)] { PVTDB::PVTDB_OpenFWithDefaultPVTWin(file, picture); });
}

PVTPictureSource::ReducedPicture PVT_TOpenImgOnDef::DecodeReduced(const FolderItem& file, QSize fitTo) {
    return PVTPictureSource::ReducedOf(file, fitTo);
}

Variant PVT_TOpenImgOnDef::RunTask(const Variant& input) {
    (void)input;
    FList files = Files();
    files.Update();
    const int32_t n = files.Count();
    for (int32_t i = 0; i < n; ++i) {
        if (IsTRaskCanceled.load()) break;
        const FolderItem file = files.GetFileAtIndex(i);
        if (!file.IsNull() && !BasicFileInfo::CheckBasicalFileErr(file)) {
            SetTaskInfo(file.DisplayName() + QStringLiteral("を展開中..."));
            OpenOne(file);
        } else if (!file.IsNull()) {
            Failed(file, PVTPictureSource::Status::Missing);
        }
        SetProgress(int32_t(int64_t(i) * 100 / n));
    }
    SetTaskInfo(QStringLiteral("完了"));
    {
        std::lock_guard lock(m_filesMutex);
        ParamFL = FList();
    }
    PVTItemRelease::OnMainThread(std::move(m_waitedItem));
    return Variant();
}
