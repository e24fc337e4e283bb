#include "picedit/TPicEditFilter.h"

#include "foundation/ErrMng.h"
#include "picedit/PicEditGeometrySteps.h"
#include "picedit/WinFilterCustom.h"

namespace {
const QString kFilterClass = QStringLiteral("TPicEditFilter");
}  // namespace

TPicEditFilter::TPicEditFilter() : TPicEditFilter(nullptr, nullptr) {}

// The given filter is copied, so this step has its own progress and stop flag and does not disturb
// the caller's. Null gives a default filter, so ParamFilter is set from the start.
TPicEditFilter::TPicEditFilter(PicturePtr picture, const PictureFilter* filter)
    : ParamImg(std::move(picture)),
      ParamFilter(filter ? std::make_shared<PictureFilter>(*filter) : std::make_shared<PictureFilter>(3)) {
    SetTaskName(QStringLiteral("フィルタの適用"));
}

void TPicEditFilter::RegisterArchiveClass() { PicEditGeometrySteps::RegisterStep<TPicEditFilter>(kClassNumber); }

// While the step's own value is still 0 and the filter stands at 40, the answer is 40.
int32_t TPicEditFilter::GetProgress() const {
    // The filter's share of rows while it runs; the finished step's 100 after it.
    return std::max(Task::GetProgress(), ParamFilter ? ParamFilter->Progress.load() : 0);
}

PicturePtr TPicEditFilter::RunPicEditTask(const PicturePtr& input) {
    if (!ParamImg) ParamImg = input;
    if (!ParamImg || ParamImg->IsNull()) {
        SetErrorCode(ErrNothingToWork);
        return nullptr;
    }
    // A stop request left on the filter from before this run is not this run's.
    if (ParamFilter) ParamFilter->ShouldStop.store(false);
    if (IsCanceled()) return nullptr;
    if (!ParamFilter) return nullptr;
    SetTaskInfo(QStringLiteral("フィルタを適用中..."));
    const bool filtered = ParamFilter->AcceptFilterToPicture(*ParamImg);
    if (IsCanceled()) return nullptr;
    if (!filtered && ParamFilter->FilterSize() > 0) {
        // A kernel that made no result (no memory for it, or a picture it cannot filter): the
        // picture stays as it was and the step fails. A filter without a kernel changes nothing.
        ErrMng::LogError(LogSender(), QStringLiteral("フィルタを適用できませんでした"));
        SetErrorCode(ErrNoDrawablePicture);
        return nullptr;
    }
    SetProgress(100);
    SetTaskInfo(QStringLiteral("完了"));
    return ParamImg;
}

bool TPicEditFilter::SettingRequested(const PicturePtr& picture) {
    if (!picture) return false;
    // The window's answer: its settings dictionary ("UserSelectedOK", "FilterString") and its
    // preview of the result.
    const WinFilterCustom::Answer answer = WinFilterCustom::Ask(picture);
    if (!answer.settings || !answer.settings->Lookup(Variant("UserSelectedOK"), Variant(false)).BooleanValue()) return false;
    auto filter = std::make_shared<PictureFilter>();
    filter->InitWithArchive(answer.settings->Lookup(Variant("FilterString"), Variant(QString())).StringValue());
    ParamFilter = filter;
    SetPreviewOfResult(answer.preview);
    return true;
}

void TPicEditFilter::TaskCanceled() {
    if (ParamFilter) ParamFilter->ShouldStop.store(true);
}

// Only the filter is stored, not the picture, so a restored step works on the input of its run.
DictionaryPtr TPicEditFilter::ArchiveTask() {
    if (!ParamFilter) return nullptr;
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(MarkerKey(kFilterClass)), Variant(true));
    dict->SetValue(Variant("ParamFilter"), Variant(ParamFilter->Archive()));
    return dict;
}

void TPicEditFilter::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!HasMarker(dict, kFilterClass)) return;
    const Variant text = dict->Lookup(Variant("ParamFilter"), Variant());
    // An archive without the filter text leaves the present filter in place instead of putting an
    // empty one there.
    if (text.IsNull()) return;
    auto filter = std::make_shared<PictureFilter>();
    filter->InitWithArchive(text.StringValue());
    ParamFilter = filter;
}
