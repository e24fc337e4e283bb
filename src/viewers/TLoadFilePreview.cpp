#include "viewers/TLoadFilePreview.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/ErrMng.h"
#include "foundation/MainThread.h"
#include "framework/Exceptions.h"
#include "model/FileTypeMng.h"
#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerInterface.h"

namespace {
const QString kLoadPreviewTaskName = QStringLiteral("ファイル読み込み");
const QString kLoadPreviewRunning = QStringLiteral("読み込み中...");
const QString kLoadPreviewDone = QStringLiteral("完了");
const QString kLoadPreviewStopped = QStringLiteral("中止");
}  // namespace

TLoadFilePreview::TLoadFilePreview(TavraFilePtr file, std::shared_ptr<ViewerInterface> viewer)
    : ParamTvF(std::move(file)), ParamVIF(std::move(viewer)), m_loadPDF(FolderViewerMng::ShouldLoadPDF()) {
    SetTaskName(kLoadPreviewTaskName);
}

TLoadFilePreview::~TLoadFilePreview() { DropReferences(); }

TavraFilePtr TLoadFilePreview::File() const {
    std::lock_guard lock(m_paramMutex);
    return ParamTvF;
}

void TLoadFilePreview::SetLandingNotice(std::function<void()> notice) { m_landingNotice = std::move(notice); }

bool TLoadFilePreview::CarriesViewer() const {
    std::lock_guard lock(m_paramMutex);
    return ParamVIF != nullptr;
}

void TLoadFilePreview::DropReferences() {
    std::shared_ptr<ViewerInterface> viewer;
    {
        std::lock_guard lock(m_paramMutex);
        ParamTvF.reset();
        viewer = std::exchange(ParamVIF, nullptr);
    }
    // The viewer's last holder may be this task; a viewer is taken apart on the main thread only.
    if (viewer && !MainThread::IsMainThread()) MainThread::Post([held = std::move(viewer)]() mutable { held.reset(); });
}

Variant TLoadFilePreview::RunTask(const Variant&) {
    try {
        SetTaskName(kLoadPreviewTaskName);
        SetTaskInfo(kLoadPreviewRunning);
        TavraFilePtr file;
        std::shared_ptr<ViewerInterface> viewer;
        {
            std::lock_guard lock(m_paramMutex);
            file = ParamTvF;
            viewer = ParamVIF;
        }
        // A batch replaced before this task got to decoding has no use for its picture.
        if (!file || IsCanceled()) {
            SetTaskInfo(kLoadPreviewStopped);
            viewer.reset();
            DropReferences();
            return Variant();
        }
        const bool isPDF =
            FileTypeMng::GetImgFileMacType(file->GetFolderItem()).compare(QStringLiteral("PDF "), Qt::CaseInsensitive) == 0;
        // An item whose preview was made before and still fits its cell keeps its cell picture:
        // marking it would have every cell in view built again at each step of a scroll.
        const PicturePtr before = file->LoadedPreview();
        PicturePtr picture;
        if (!isPDF || m_loadPDF) {
            // A preview that fits its cell is the answer as it stands: asking the item would look
            // at the file again for every cell in view at each step of a scroll.
            const int32_t side = file->FileView()->ImgSize.load();
            if (before && side > 0 && std::max(before->Width(), before->Height()) == side)
                picture = before;
            else
                picture = file->Preview(true);
        }
        if (picture) {
            // Only a preview stored in the item counts as new. A file the thumbnailer cannot read
            // answers its type icon, which its cell shows already: marking it would rebuild that
            // cell at every pass of the updater. A file gone since its cell was built shows the
            // not-found picture from now on, so its cell is built again.
            const PicturePtr after = file->LoadedPreview();
            const bool changed = after != before || (!after && !file->Exists());
            if (changed) file->FileView()->HasChanged.store(true);
            if (viewer)
                viewer->Redraw();
            else if (changed && m_landingNotice)
                m_landingNotice();
        }
        SetTaskInfo(kLoadPreviewDone);
        viewer.reset();
        DropReferences();
    } catch (...) {
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(QStringLiteral("TLoadPreview"),
                         QStringLiteral("読み込み処理においてエラーが発生しました：") + failure.Message());
        DropReferences();
    }
    return Variant();
}
