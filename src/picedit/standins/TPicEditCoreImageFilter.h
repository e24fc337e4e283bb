#pragma once
// Stand-in for the Core Image filter step until the filter engine is built: one ZuCIFilter
// applied to the picture the step is given, named "フィルタ：" and the filter's display name.
//
// The picture editor (the single-picture panel, when the command came from one) serves only the
// settings dialog's live preview; the run never reads or writes it. Copies (Task::Copy, as the
// batch makes one per file) carry the filter but no editor, so each file is filtered from its own
// opened picture and the panel's picture never reaches a file.
//
// Threads: the run on the worker that runs it; registration on any thread.
#include <memory>

#include "foundation/Coodinates.h"
#include "picedit/PicEditTask.h"
#include "picedit/standins/ZuCIFilter.h"

class KiriImgEditor;

class TPicEditCoreImageFilter : public PicEditTask {
public:
    TPicEditCoreImageFilter() = default;
    TPicEditCoreImageFilter(KiriImgEditor* editor, std::shared_ptr<ZuCIFilter> filter);

    QString ClassName() const override { return QStringLiteral("TPicEditCoreImageFilter"); }
    static void RegisterArchiveClass();

    // The view the dialog previews in; null without one (and in every copy).
    KiriImgEditor* Editor() const { return m_editor; }
    std::shared_ptr<ZuCIFilter> Filter() const { return m_filter; }
    // Set before the step is posted (main thread); read by the run.
    Coodinates::sRect Area() const { return m_area; }
    void SetArea(const Coodinates::sRect& area) { m_area = area; }

protected:
    // The input picture filtered in place (the chain puts a copy before it); ErrNoDrawablePicture
    // without one or without filter.
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    // No dialog in the stand-in: OK (or the tests' hook).
    bool SettingRequested(const PicturePtr& picture) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

private:
    void SetFilter(std::shared_ptr<ZuCIFilter> filter);

    KiriImgEditor* m_editor = nullptr;
    std::shared_ptr<ZuCIFilter> m_filter;
    Coodinates::sRect m_area;
};
