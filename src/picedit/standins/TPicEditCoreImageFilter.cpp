/*
 * Applies one filter to a picture in place, over the whole image or over a rectangle set
 * beforehand. SetFilter is shared by the constructor and the archive path, so the task name
 * follows the filter in both. The archive holds the filter's class name, not the filter, and
 * reading it makes a new one through ZuCIFilter::Make.
 */
#include "picedit/standins/TPicEditCoreImageFilter.h"

#include <cstring>
#include <utility>

#include <QImage>

#include "settings/ArchiveService.h"

TPicEditCoreImageFilter::TPicEditCoreImageFilter(KiriImgEditor* editor, std::shared_ptr<ZuCIFilter> filter)
    : m_editor(editor) {
    SetFilter(std::move(filter));
}

void TPicEditCoreImageFilter::RegisterArchiveClass() {
    ArchiveService::RegisterClass(QStringLiteral("TPicEditCoreImageFilter"),
                                  {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> {
                                        return std::make_shared<TPicEditCoreImageFilter>();
                                    }}});
}

void TPicEditCoreImageFilter::SetFilter(std::shared_ptr<ZuCIFilter> filter) {
    m_filter = std::move(filter);
    SetTaskName(m_filter ? QStringLiteral("フィルタ：") + m_filter->DisplayName() : QString());
}

PicturePtr TPicEditCoreImageFilter::RunPicEditTask(const PicturePtr& picture) {
    if (!picture || picture->IsNull() || !m_filter) {
        SetErrorCode(ErrNoDrawablePicture);
        return nullptr;
    }
    QImage& image = picture->Image();
    const QRect whole = image.rect();
    // Clipping keeps the row copy below inside the image: on a 100 x 80 picture, a 20 x 20 area at
    // 90,70 becomes 10 x 10.
    const QRect area = QRect(m_area.Left, m_area.Top, m_area.Width, m_area.Height).intersected(whole);
    // A width or height of zero or less selects the whole picture. This has to come before the
    // isEmpty check, which would take a zero-sized area for one outside the picture.
    if (m_area.Width <= 0 || m_area.Height <= 0 || area == whole) {
        m_filter->Apply(image);
        return picture;
    }
    if (area.isEmpty()) return picture;  // the area lies outside this picture: nothing to filter
    QImage part = image.copy(area);
    m_filter->Apply(part);
    // The rows go back as raw bytes, so both images need the same pixel format.
    if (part.format() != image.format()) part = part.convertToFormat(image.format());
    const std::size_t pixelBytes = std::size_t(image.depth() / 8);
    // Copied row by row because the two images can differ in line length. With 4-byte pixels and a
    // left edge of 10, each row starts 40 bytes in.
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(image.scanLine(area.top() + y) + std::size_t(area.left()) * pixelBytes, part.constScanLine(y),
                    std::size_t(part.width()) * pixelBytes);
    return picture;
}

bool TPicEditCoreImageFilter::SettingRequested(const PicturePtr& picture) {
    (void)picture;
    return true;
}

// The editor is a view of this run only: it is never archived.
DictionaryPtr TPicEditCoreImageFilter::ArchiveTask() {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(MarkerKey(QStringLiteral("TPicEditCoreImageFilter"))), Variant(true));
    dict->SetValue(Variant("Filter"), Variant(m_filter ? m_filter->FilterClass() : QString()));
    return dict;
}

void TPicEditCoreImageFilter::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!HasMarker(dict, QStringLiteral("TPicEditCoreImageFilter"))) return;
    m_editor = nullptr;
    // Make gives null for a class it does not know; the run then ends with ErrNoDrawablePicture.
    SetFilter(ZuCIFilter::Make(dict->Lookup(Variant("Filter"), Variant(QString())).StringValue()));
}
