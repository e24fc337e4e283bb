#pragma once
// The side bar's picture preview under the folder tree while the window shows the thumbnail
// grid: the window's current item as one picture the size of the pane.
//
// SetFile draws a placeholder at once (the item's loaded preview, else its icon, over the fill
// of the style package "app.folderView.preview") and, when the item exists, arms a one-shot start
// of 0.2 s that posts the item's preview task to AppBackGround(): a quick run of targets posts
// only the last one's task. The task draws a QImage of the size the pane had when SetFile ran and
// hands it back on the main thread; TakePicture keeps it only while the pane's target is still
// the one the task was made for (each SetFile starts a new target generation).
//
// What the pane shows is its backdrop picture, drawn unscaled at the top left corner; resizing
// alone changes nothing (the window calls SetFile again at the new size).
//
// Threads: main thread only. Failures: nothing here raises; a task that fails leaves the
// placeholder.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "framework/Picture.h"
#include "panels/SidePreviewIF.h"

class TaskWaitRun;
class SidePreviewTask;
class TavraStyleGraphics;

class SideFilePreview : public QWidget, public SidePreviewIF {
    Q_OBJECT
public:
    static inline const QString kPackage = QStringLiteral("app.folderView.preview");
    // The start delay of a preview task, in seconds.
    static constexpr double kStartDelay = 0.2;

    explicit SideFilePreview(QWidget* parent = nullptr);
    ~SideFilePreview() override;

    // SidePreviewIF.
    bool AcceptFile(const TavraFilePtr& file) override;
    TavraFilePtr GetTarget() override { return TargetTvF; }
    void SetFile(const TavraFilePtr& file) override;
    void SetFolder(const TavraFolderPtr& folder) override { TargetFolder = folder; }
    QWidget* ViewObject() override { return this; }
    TavraFolderPtr GetFolder() override { return TargetFolder; }
    void UpdateFolder() override {}
    // True when the target's recorded modification time is not the one it had at SetFile (the
    // item was updated after a rewrite).
    bool IsTargetOutdated() override;

    // Makes the picture the backdrop; null leaves the pane empty.
    void SetImg(const PicturePtr& picture);
    PicturePtr Backdrop() const { return m_backdrop; }

    // The worker's picture for the target generation it was made for: shown and true while that
    // target is current, otherwise dropped (false). Emits PictureArrived either way.
    bool TakePicture(uint64_t generation, const QImage& image);
    uint64_t TargetGeneration() const { return m_generation; }

    // Where the placeholder icon of a W x H pane goes: a multiple of 16 between 16 and 128,
    // centred (truncated; a pane smaller than the icon gives negative corners).
    struct IconPlace {
        int32_t Size;
        int32_t X;
        int32_t Y;
    };
    static IconPlace PlaceholderIcon(int32_t width, int32_t height);
    // Draws the picture centred in the target, shrunk to fit when larger, never enlarged.
    static void PaintCentred(Picture& target, const Picture& picture);

signals:
    // A worker picture reached the pane (taken: it is now the backdrop).
    void PictureArrived(bool taken);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The preview task for the item, or null when the item gets none.
    std::shared_ptr<SidePreviewTask> MakeTask(const TavraFilePtr& file,
                                              const std::shared_ptr<TavraStyleGraphics>& drawer);

    // The delayed start of the current item's task; kept after it fired, replaced by SetFile.
    std::shared_ptr<TaskWaitRun> Waiter;
    // The task Waiter starts (kept for the progress of tests and the window).
    std::shared_ptr<SidePreviewTask> WaiterTask;
    TavraFilePtr TargetTvF;
    TavraFolderPtr TargetFolder;

private:
    PicturePtr m_backdrop;
    uint64_t m_generation = 0;
    int64_t m_targetStamp = 0;  // the target's LastUpdateNs at SetFile
};
