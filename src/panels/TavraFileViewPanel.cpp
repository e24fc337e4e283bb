/*
 * Keeps the grid's sizes, answers hit tests, walks folders when they change and copies the
 * backdrop to the window. Each item's cell view holds its rectangle, and the hit tests search the
 * views of the range PrShowingFNum to PrShowingTNum. Leaving a folder queues the release of its
 * off-screen pictures, and entering one queues the sizing of its cell views. ContinueFolderWalks
 * works through both queues in slices. Clearing Drawn.Valid makes the next redraw start afresh
 * instead of building on the old backdrop.
 */
#include "panels/TavraFileViewPanel.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "panels/PanelNameEditorChecker.h"
#include "style/TavraStyleGraphics.h"

namespace {
// Items walked at once when the folder changes, about 2.5 ms: a folder of this size changes at
// once, a larger one goes on a slice per turn of the event loop.
constexpr int32_t kFileViewPanelWalkSlice = 8192;
}  // namespace

TavraFileViewPanel::TavraFileViewPanel(QWidget* parent)
    : TavraPanelBase(parent), PrTemplateView(std::make_shared<TavraFileView>()) {
    PrTemplateView->ImgSize = ImgSize;
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel comes from the backdrop: no background erase before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    FolderWalkTimer.setSingleShot(true);
    // A zero interval fires once per turn of the event loop, so input and painting get their turn
    // between slices. The timer is single-shot because ContinueFolderWalks restarts it only while
    // work is left.
    FolderWalkTimer.setInterval(0);
    connect(&FolderWalkTimer, &QTimer::timeout, this, [this] { ContinueFolderWalks(kFileViewPanelWalkSlice); });
}

// Defined here, where the classes held by unique_ptr are complete; the header only declares them.
TavraFileViewPanel::~TavraFileViewPanel() = default;

void TavraFileViewPanel::ChangeSize(int32_t size) {
    Drawn.Valid = false;
    ImgSize = size;
    PrTemplateView->ImgSize = size;
}

FileViewGridGeometry TavraFileViewPanel::CurrentGeometry() {
    // The template is brought to the current image size before it is asked for the minimum cell
    // size.
    PrTemplateView->ImgSize = ImgSize;
    return FileViewGridGeometry::For(width(), height(), PrTemplateView->MinWidth(), PrTemplateView->MinHeight(),
                                     FirstNum(), Count());
}

int32_t TavraFileViewPanel::GetXCount() {
    PrTemplateView->ImgSize = ImgSize;
    // First number and count are both passed as 1, so the answer needs no folder and ignores the
    // scroll position.
    return FileViewGridGeometry::For(width(), height(), PrTemplateView->MinWidth(), PrTemplateView->MinHeight(), 1, 1)
        .Columns;
}

int32_t TavraFileViewPanel::GetYCount() {
    PrTemplateView->ImgSize = ImgSize;
    return FileViewGridGeometry::For(width(), height(), PrTemplateView->MinWidth(), PrTemplateView->MinHeight(), 1, 1)
        .Rows;
}

Coodinates::sRange TavraFileViewPanel::ViewRange() {
    // Showing 5 to 16 gives start 5 and length 12. Before the first redraw of a folder both
    // numbers are 0, which gives start 0 and length 1.
    return Coodinates::sRange{PrShowingFNum, PrShowingTNum - PrShowingFNum + 1};
}

std::shared_ptr<TavraFileView> TavraFileViewPanel::ItemViews(int32_t itemNum) {
    const TavraFilePtr item = CrFolder()->GetContentsAtNum(itemNum);
    return item ? item->FileView() : nullptr;
}

TavraStyleGraphics& TavraFileViewPanel::StyleGraphics() {
    if (!SG) SG = std::make_unique<TavraStyleGraphics>(QStringLiteral("app.folderView.panel"));
    return *SG;
}

int32_t TavraFileViewPanel::GetFileNumAtPoint(int32_t x, int32_t y) {
    const TavraFolderPtr& folder = HeldFolder();
    if (!folder || folder->Count() == 0) return 0;
    // A redraw may leave rectangles unwritten, and without this call the test could read those of
    // an earlier position.
    PlaceShownCellViews();
    for (int32_t n = PrShowingFNum; n <= PrShowingTNum; ++n) {
        const TavraFilePtr item = folder->GetContentsAtNum(n);
        const std::shared_ptr<TavraFileView> view = item ? item->FileView() : nullptr;
        if (!view) continue;
        // With cells at Left 0 and Left 80, both 80 wide, x = 80 matches both, and the ascending
        // search answers the first.
        if (view->Left <= x && x <= view->Left + view->Width && view->Top <= y && y <= view->Top + view->Height)
            return n;
    }
    return 0;
}

std::vector<int32_t> TavraFileViewPanel::GetFileNumInRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    std::vector<int32_t> numbers;
    const TavraFolderPtr& folder = HeldFolder();
    if (!folder || folder->Count() == 0) return numbers;
    PlaceShownCellViews();
    // Puts the edges in order for a band drawn left or up: x = 100 with width -30 becomes left 70
    // and right 100.
    const int32_t left = width >= 0 ? x : x + width;
    const int32_t right = width >= 0 ? x + width : x;
    const int32_t top = height >= 0 ? y : y + height;
    const int32_t bottom = height >= 0 ? y + height : y;
    for (int32_t n = PrShowingFNum; n <= PrShowingTNum; ++n) {
        const TavraFilePtr item = folder->GetContentsAtNum(n);
        const std::shared_ptr<TavraFileView> view = item ? item->FileView() : nullptr;
        if (!view) continue;
        const QRect box = FileViewGridGeometry::InnerBox(QRect(view->Left, view->Top, view->Width, view->Height));
        // The edges are summed by hand because QRect::right and bottom lie one pixel short of x +
        // width and y + height. A box from 10 to 70 is missed by a band starting at 70, while a
        // band of zero width at 30 still hits it.
        const int32_t boxRight = box.x() + box.width();
        const int32_t boxBottom = box.y() + box.height();
        if (left < boxRight && box.x() < right && top < boxBottom && box.y() < bottom) numbers.push_back(n);
    }
    return numbers;
}

void TavraFileViewPanel::Event_FolderReleased() {
    Drawn.Valid = false;
    MouseSpringWaiter.stop();
    // The sizing of the folder being left is of no use any more.
    PendingSizing.reset();
    const TavraFolderPtr& old = HeldFolder();
    if (!old) return;
    // Only the cells that were on screen keep their pictures.
    const Coodinates::sRange range = ViewRange();
    const int32_t count = old->Count();
    // With 21 to 32 on screen in a folder of 100, the walks cover 1 to 20 and 33 to 100. If
    // nothing was drawn yet, the range (0, 1) makes the second walk cover the whole folder.
    // Neither walk is ever queued empty.
    if (range.Start > 1) PendingReleases.push_back(FolderWalk{old, 1, range.Start - 1});
    if (range.Start + range.Length - 1 < count)
        PendingReleases.push_back(FolderWalk{old, range.Start + range.Length, count});
    ContinueFolderWalks(kFileViewPanelWalkSlice);
}

void TavraFileViewPanel::Event_FolderChanged() {
    Drawn.Valid = false;
    PrTemplateView->ImgSize = ImgSize;
    PendingSizing.reset();
    if (const TavraFolderPtr& folder = HeldFolder()) {
        // A folder shown again keeps what is still to be let go of: a cell view dropped after the
        // next redraw would lose the rectangle the hit tests read.
        PendingReleases.erase(std::remove_if(PendingReleases.begin(), PendingReleases.end(),
                                             [&folder](const FolderWalk& walk) { return walk.Folder == folder; }),
                              PendingReleases.end());
        // An empty folder gives the range 1 to 0, which the walk below drops at once.
        PendingSizing = FolderWalk{folder, 1, folder->Count()};
    }
    PrShowingFNum = 0;
    PrShowingTNum = 0;
    // The keys are raw view pointers, and a view of the new folder could be given the address of
    // an old one.
    CellImages.clear();
    ContinueFolderWalks(kFileViewPanelWalkSlice);
}

// One budget serves both kinds of work. For 20,000 items and 8192 per call, sizing takes 8192,
// 8192 and 3616 items, and the remaining 4576 of the third call go to releases.
void TavraFileViewPanel::ContinueFolderWalks(int32_t budget) {
    if (PendingSizing) {
        FolderWalk& walk = *PendingSizing;
        for (; walk.Next <= walk.Last && budget > 0; ++walk.Next, --budget)
            if (const TavraFilePtr item = walk.Folder->GetContentsAtNum(walk.Next))
                if (const std::shared_ptr<TavraFileView> view = item->FileView()) view->ImgSize = ImgSize;
        if (walk.Next > walk.Last) PendingSizing.reset();
    }
    while (budget > 0 && !PendingReleases.empty()) {
        FolderWalk& walk = PendingReleases.front();
        // A walk from 33 to 100 with a budget of 50 releases 33 to 82 and stays in front with Next
        // = 83. Each queued walk has at least one item left, so every pass uses up budget and the
        // loop ends.
        const int32_t last = std::min(walk.Last, walk.Next + budget - 1);
        walk.Folder->ReleaseImg(walk.Next, last);
        budget -= last - walk.Next + 1;
        walk.Next = last + 1;
        if (walk.Next > walk.Last) PendingReleases.erase(PendingReleases.begin());
    }
    if (PendingSizing || !PendingReleases.empty()) FolderWalkTimer.start();
}

void TavraFileViewPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // A plotted frame has no backdrop to copy, so it is painted whole, whatever area the event
    // names.
    if (PlottedFrame) {
        paintPlottedFrame(painter, *PlottedFrame);
        return;
    }
    const QRect area = event->rect();
    // The backdrop is opaque: its pixels are copied, not blended.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!BackdropImage.isNull()) painter.drawImage(area.topLeft(), BackdropImage, area);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Outside the backdrop (before the first redraw, or while a resize waits for one).
    const QRegion rest = QRegion(area).subtracted(QRegion(BackdropImage.rect()));
    for (const QRect& r : rest) painter.fillRect(r, palette().window());
}

void TavraFileViewPanel::showEvent(QShowEvent* event) {
    TavraPanelBase::showEvent(event);
    if (Opened) return;
    // Set before the signal, so a slot that causes another show event does not raise Open again.
    Opened = true;
    emit Open();
}

void TavraFileViewPanel::closeEvent(QCloseEvent* event) {
    LogMng::AddToLog(QStringLiteral("Panel"), QStringLiteral("パネルをクローズします"));
    TavraPanelBase::closeEvent(event);
}
