#pragma once
// The filter step "フィルタの適用": applies one convolution filter (PictureFilter) to the picture of
// its chain, in place (the chain puts a copy before it). Made from a member of the Filter menu it
// holds its own copy of the member's filter and asks nothing; made without a filter it holds the
// 3 × 3 identity (weight 0, which divides by 1) and asks for its filter in the custom filter window
// (WinFilterCustom::Ask).
//
// Archive: "Class:TPicEditFilter" = true and "ParamFilter" (the filter's text form); class number
// 2002. A restored step whose text holds no filter changes nothing; without "ParamFilter" it keeps
// the identity.
//
// Threads: made, asked and archived on the main thread; run on a worker. A cancel (any thread)
// sets the step's flag and its own filter's stop request, read before each row; the run clears a
// stop request left from before it started. No two steps share a filter, so side-by-side runs share
// no progress or stop request. Failure: no picture, code 4; a cancel, no result (code 2 from the
// request).
#include "framework/Runtime.h"
#include <functional>
#include <memory>

#include "picedit/PicEditTask.h"
#include "picedit/PictureFilter.h"

class TPicEditFilter : public PicEditTask, public RuntimeCounted<TPicEditFilter> {
public:
    TPicEditFilter();
    // A copy of the filter is kept (null: the 3 × 3 identity); with a picture, the step filters
    // that picture and ignores the one its chain hands it.
    TPicEditFilter(PicturePtr picture, const PictureFilter* filter);

    QString ClassName() const override { return QStringLiteral("TPicEditFilter"); }
    static void RegisterArchiveClass();
    static constexpr int32_t kClassNumber = 2002;

    // The step's filter (null only after a failed restore, which does not happen in use).
    const PictureFilter* Filter() const { return ParamFilter.get(); }

    int32_t GetProgress() const override;


protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    bool SettingRequested(const PicturePtr& picture) override;
    void TaskCanceled() override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

    PicturePtr ParamImg;
    std::shared_ptr<PictureFilter> ParamFilter;
};
