#include "picedit/standins/TPicEditCoreImageFilter.h"

#include <utility>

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
    m_filter->Apply(picture->Image());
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
    SetFilter(ZuCIFilter::Make(dict->Lookup(Variant("Filter"), Variant(QString())).StringValue()));
}
