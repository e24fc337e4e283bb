#include "panels/SideFilePreview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>

#include "framework/Graphics.h"
#include "model/TavraFile.h"
#include "model/TavraFolderMng.h"
#include "panels/TSideBarFolderPreview.h"
#include "panels/TSideBarPreview.h"
#include "style/TavraStyleGraphics.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"
#include "tasks/TaskWaitRun.h"

SideFilePreview::SideFilePreview(QWidget* parent) : QWidget(parent) {}

SideFilePreview::~SideFilePreview() {
    if (Waiter) Waiter->Stop();
}

// Clears the pane whatever file is offered; only a later SetFile shows one.
bool SideFilePreview::AcceptFile(const TavraFilePtr& file) {
    (void)file;
    SetFile(nullptr);
    return true;
}

SideFilePreview::IconPlace SideFilePreview::PlaceholderIcon(int32_t width, int32_t height) {
    // Integer division rounds the shorter side down to a multiple of 16 before clamping: 300 x 100
    // gives size 96 at (102, 2), while 10 x 10 rounds to 0, is raised to 16 and lands at (-3, -3).
    const int32_t side = std::max(16, std::min(128, (std::min(width, height) / 16) * 16));
    return {side, (width - side) / 2, (height - side) / 2};
}

void SideFilePreview::PaintCentred(Picture& target, const Picture& picture) {
    if (picture.IsNull() || target.IsNull()) return;
    const double scale = std::min({1.0, double(target.Width()) / picture.Width(),
                                   double(target.Height()) / picture.Height()});
    // A very flat picture would round to nothing: 1000 x 2 in a 100 x 100 target scales by 0.1,
    // and its height of 0.2 rounds to 0, so 1 is used.
    const int w = std::max(1, int(std::lround(picture.Width() * scale)));
    const int h = std::max(1, int(std::lround(picture.Height() * scale)));
    QPainter painter(&target.Image());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect((target.Width() - w) / 2, (target.Height() - h) / 2, w, h), picture.ToQImageWithAlpha());
}

void SideFilePreview::SetFile(const TavraFilePtr& file) {
    // A new target: whatever a task made for the previous one is dropped when it arrives.
    ++m_generation;
    const auto drawer = std::make_shared<TavraStyleGraphics>(kPackage);
    m_backdrop.reset();
    // A pane not laid out yet may have no area; at least one pixel is asked for.
    const PicturePtr picture = Picture::New(std::max(1, width()), std::max(1, height()), 16);
    if (picture) {
        drawer->FillRect(picture->Graphics(), 0, 0, picture->Width(), picture->Height());
        if (file) {
            // Only what is already in memory: the loaded preview, else the type icon.
            const PicturePtr loaded = file->IsPreviewLoaded() ? file->LoadedPreview() : nullptr;
            if (loaded && !loaded->IsNull()) {
                PaintCentred(*picture, *loaded);
            } else {
                const IconPlace place = PlaceholderIcon(picture->Width(), picture->Height());
                file->PlotIcon(picture->Graphics(), place.X, place.Y, place.Size);
            }
        }
    }
    SetImg(picture);
    // Stopped before it is let go, so that a start still pending does not post the previous
    // target's task.
    if (Waiter) {
        Waiter->Stop();
        Waiter.reset();
    }
    WaiterTask.reset();
    if (file && file->Exists()) {
        // Must follow the increment of m_generation: the task reads the number when constructed,
        // and one made earlier would have its picture dropped.
        WaiterTask = MakeTask(file, drawer);
        if (WaiterTask) Waiter = TaskWaitRun::Create(kStartDelay, WaiterTask, AppBackGround());
    }
    TargetTvF = file;
    m_targetStamp = file ? file->LastUpdateNs() : 0;
}

// Any difference counts, an older time included; without a target the answer is false.
bool SideFilePreview::IsTargetOutdated() { return TargetTvF && TargetTvF->LastUpdateNs() != m_targetStamp; }

std::shared_ptr<SidePreviewTask> SideFilePreview::MakeTask(const TavraFilePtr& file,
                                                           const std::shared_ptr<TavraStyleGraphics>& drawer) {
    const FolderItem item = file->GetFolderItem();
    if (item.Directory()) {
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolder(item);
        return std::make_shared<TSideBarFolderPreview>(folder, this, drawer);
    }
    return std::make_shared<TSideBarPreview>(item, this, drawer);
}

void SideFilePreview::SetImg(const PicturePtr& picture) {
    m_backdrop = picture;
    update();
}

bool SideFilePreview::TakePicture(uint64_t generation, const QImage& image) {
    Q_ASSERT(QThread::currentThread() == thread());
    // A null image is refused even for the current target, which keeps the placeholder in place.
    const bool taken = generation == m_generation && !image.isNull();
    if (taken) SetImg(Picture::FromQImage(image));
    emit PictureArrived(taken);
    return taken;
}

void SideFilePreview::paintEvent(QPaintEvent* event) {
    (void)event;
    if (!m_backdrop || m_backdrop->IsNull()) return;
    QPainter painter(this);
    Graphics::DrawImage(painter, QPointF(0, 0), m_backdrop->ToQImageWithAlpha());
}
