/*
 * Reads a picture file in stages: check the file, decode it, then scale a copy if a view size was
 * given. The picture is the task's result, while the scaled copy stays in a member.
 */
#include "viewers/standins/TOpenImage.h"

#include "controls/KiriImgView.h"
#include "controls/KiriImgViewScaledCache.h"
#include "foundation/ErrMng.h"
#include "platform/OSLib.h"

TOpenImage::TOpenImage(const FolderItem& file, const QSize& fitTo) : m_file(file), m_fitTo(fitTo) {
    SetTaskName(QStringLiteral("画像ファイルの展開"));
    SetTaskInfo(QStringLiteral("待機中..."));
}

Variant TOpenImage::RunTask(const Variant& input) {
    (void)input;
    if (m_file.IsNull() || !m_file.Exists() || m_file.Directory()) {
        SetErrorCode(ErrFileMissing);
        return Variant();
    }
    SetTaskInfo(m_file.DisplayName() + QStringLiteral("を展開中..."));
    PicturePtr picture = OSLib::OpenAsPictureByCoreGraphics(m_file);
    if (!picture) {
        ErrMng::LogError(LogSender(), QStringLiteral("画像として読めません : ") + m_file.NativePath());
        SetErrorCode(ErrCannotOpen);
        return Variant();
    }
    // Cancelling after the decode skips only the scaling; the picture is still answered. A default
    // QSize counts as empty, so no copy is made without a view size.
    if (!m_fitTo.isEmpty() && !IsCanceled()) {
        const QSize size = KiriImgView::FittedSize(QSize(picture->Width(), picture->Height()), m_fitTo, 1.0);
        if (!size.isEmpty()) m_fitted = KiriImgViewScaledCache::Fitted(*picture, size);
    }
    SetProgress(100);
    return Variant(picture);
}
