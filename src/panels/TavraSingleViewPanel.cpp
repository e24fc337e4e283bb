#include "panels/TavraSingleViewPanel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <exception>

#include "controls/KeyText.h"
#include "controls/KiriImgViewScaledCache.h"
#include "foundation/ErrMng.h"
#include "foundation/KiriCallback.h"
#include "foundation/MainThread.h"
#include "framework/Graphics.h"
#include "model/BasicFileInfo.h"
#include "model/CellStyle.h"
#include "model/CellStyleGraphics.h"
#include "model/FileCellGeometry.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "style/ImageTemplate.h"
#include "viewers/ViewerInterface.h"
#include "tasks/FunctionTask.h"

namespace {
const QString kSingleViewLogSender = QStringLiteral("TavraSingleViewPanel");
// Scaled previews kept: the item stepped from and a few before it (about 0.6 MB each at 1280 x 800).
constexpr size_t kKeptFittedPreviews = 4;
// Rows of the placeholder drawn at a time: below the 96 at which Qt shares a draw out.
constexpr int32_t kPlaceholderBandRows = 64;
// How long the grid's focus rests on an item before its reduced picture is decoded ahead: longer
// than a held arrow key's repeat and a quick walk's steps, so walking the grid decodes nothing
// (a decode beside the grid's next step would take the cores its frame needs).
constexpr int kPrepareAheadDelayMs = 100;

void copyDrawingState(const Graphics& from, Graphics& to) {
    to.SetForeColor(from.ForeColor());
    to.SetPenWidth(from.PenWidth());
    to.SetPenHeight(from.PenHeight());
    to.SetTextFont(from.TextFont());
    to.SetTextSize(from.TextSize());
    to.SetBold(from.Bold());
    to.SetItalic(from.Italic());
    to.SetUnderline(from.Underline());
}
}  // namespace

TavraSingleViewPanel::TavraSingleViewPanel(QWidget* parent) : KiriImgViewEdit(parent) {
    setFocusPolicy(Qt::StrongFocus);
    makeButtons();
    connect(this, &KiriImgView::Paint, this, [this](Graphics& g) { DrawButton(g); });
    m_aheadTimer = new QTimer(this);
    m_aheadTimer->setSingleShot(true);
    m_aheadTimer->setInterval(kPrepareAheadDelayMs);
    connect(m_aheadTimer, &QTimer::timeout, this, &TavraSingleViewPanel::PrepareAheadNow);
}

TavraSingleViewPanel::~TavraSingleViewPanel() {
    cancelLoad();
    dropSources();
}

// ---- The panel as the window sees it.

void TavraSingleViewPanel::ChangeSize(int32_t) {}
void TavraSingleViewPanel::ClosePanel() {}
int32_t TavraSingleViewPanel::Count() { return CrFolder()->Count(); }
int32_t TavraSingleViewPanel::GetImgSize() { return 0; }
int32_t TavraSingleViewPanel::GetXCount() { return 1; }
int32_t TavraSingleViewPanel::GetYCount() { return 1; }
Coodinates::sRange TavraSingleViewPanel::ViewRange() { return Coodinates::sRange{_FirstNum, 1}; }
std::shared_ptr<ViewerInterface> TavraSingleViewPanel::ViewerSelfInterface() { return VIF; }
void TavraSingleViewPanel::SetViewerSelfInterface(const std::shared_ptr<ViewerInterface>& viewer) { VIF = viewer; }
int32_t TavraSingleViewPanel::FirstNum() { return _FirstNum; }
void TavraSingleViewPanel::SetFirstNum(int32_t number) { _FirstNum = number; }
QWidget* TavraSingleViewPanel::ViewObject() { return this; }

TavraFolderPtr TavraSingleViewPanel::CrFolder() { return Folder ? Folder : TavraFolder::New(); }

void TavraSingleViewPanel::SetFolder(const TavraFolderPtr& folder) {
    Folder = folder;
    // Forgotten so that the next Redraw reads the item again even when it is the same object.
    LastF.reset();
    dropSources();
}

// ---- Showing the item.

void TavraSingleViewPanel::Redraw() {
    const TavraFilePtr item = CrFolder()->GetContentsAtNum(_FirstNum);
    if (!item) {
        LastF.reset();
        SetImage(nullptr);
        cancelLoad();
        dropSources();
        KiriImgViewEdit::Redraw(nullptr);
        return;
    }
    const bool exists = item->Exists();
    const bool isNew = item != LastF || (exists && item->GetFolderItem().ModificationSeconds() != LastModif);
    if (isNew) {
        // The whole picture left is kept by its source while the budget has room, so that a step
        // back finds it.
        if (LastF && Image() && !IsStandIn() && !TLoader)
            if (SourceEntry* left = findSource(LastF->GetFolderItem().NativePathBytes())) left->source->ReleaseFull();
        LastF = item;
        SetImage(nullptr);
        cancelLoad();
        if (exists) {
            LastModif = item->GetFolderItem().ModificationSeconds();
            // Pictures of items that left the neighbourhood stop first: the worker is free for
            // this one's reduced decode, which starts before the placeholder is drawn.
            std::vector<QByteArray> keep = neighbourPaths(_FirstNum);
            keep.push_back(item->GetFolderItem().NativePathBytes());
            keepSources(keep);
            SourceEntry* entry = VIF ? &sourceFor(*item) : nullptr;
            if (entry && showKeptFull(*entry)) {
                prefetchNeighbours();
            } else {
                if (entry) postReduced(*entry);
                // A reduced picture decoded ahead (the grid's focused item) stands in at once.
                if (!entry || !showReduced(*entry)) {
                    showPlaceholder(*item);
                    fitToPanel();
                    SelectNone();
                }
                startLoad(*item);
            }
        } else {
            dropSources();
        }
    }
    // The user's zoom and scroll stay while the same picture stays in a panel of the same size.
    if (isNew || size() != m_fittedTo) fitToPanel();
    KiriImgViewEdit::Redraw(nullptr);
}

void TavraSingleViewPanel::fitToPanel() {
    SetScalAuto(1);
    m_fittedTo = size();
}

void TavraSingleViewPanel::showPlaceholder(TavraFile& item) {
    const auto pw = int32_t(width() * 0.7);
    const auto ph = int32_t(height() * 0.7);
    if (pw >= 1 && ph >= 1) {
        if (const PicturePtr holder = placeholderPicture(pw, ph); holder && plotPlaceholder(item, *holder))
            SetImage(holder);
    }
    // Too small a panel, or no cell picture: the type icon stands in.
    if (!Image()) SetImage(item.Icon());
}

bool TavraSingleViewPanel::plotPlaceholder(TavraFile& item, Picture& holder) {
    try {
        const std::shared_ptr<TavraFileView> cell = item.FileView();
        if (!cell) return false;
        const auto side = int32_t(std::min(width() * 0.5, height() * 0.5));
        cell->ImgSize = side;
        const std::shared_ptr<CellImageTemplate> frame = cellFrame(*cell);
        // What PlotImgView draws, with the preview at the size it is drawn at where that can be
        // made here.
        PicturePtr image;
        const FolderItem f = item.GetFolderItem();
        const bool isFile = !f.IsNull() && !f.Directory();
        if (isFile && item.IsPreviewLoaded()) image = item.LoadedPreview();
        if (image && !image->IsNull() && !image->HasMask()) {
            if (const PicturePtr fitted = fittedPreview(image, drawnSize(frame.get(), image->Image().size())))
                image = fitted;
        }
        // Without a preview, the icon square the cell would make, made here the same way.
        if (!image) image = iconSquare(item, side);
        FileCellContent content;
        if (isFile || !image) {
            content = cell->ContentOf(item, image, side);
        } else {
            // A folder: the cell shows its icon square, name and selection.
            content.Selected = item.IsSelected();
            content.Name = item.DisplayName();
            content.Image = image;
        }
        const bool unscaled = content.Image && !content.Image->IsNull() && !content.Image->HasMask() &&
                              drawnSize(nullptr, content.Image->Image().size()) == content.Image->Image().size();
        if (!frame && unscaled)
            plotInBands(*cell, content, holder);
        else
            cell->PlotContent(holder.Graphics(), content, 0, 0, holder.Width(), holder.Height());
        cell->ReleaseImg();
        return true;
    } catch (const std::exception& e) {
        ErrMng::LogError(kSingleViewLogSender, QStringLiteral("仮の画像を作れません : ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TavraSingleViewPanel::plotInBands(TavraFileView& cell, const FileCellContent& content, Picture& holder) {
    // Qt shares a draw of more than about 95 rows out over its global thread pool and waits for
    // it there; the cell drawn once per band of rows, clipped to it, keeps every draw on this
    // thread and lights the same pixels as one drawing. The drawing object is one over a painter
    // of the placeholder's own, so that the cell draws at its usual place (the cell's rounding
    // is not made for coordinates above the picture).
    const int32_t w = holder.Width();
    const int32_t h = holder.Height();
    Graphics& out = holder.Graphics();
    // A masked placeholder takes the drawing into its mask too: drawn in one go.
    if (holder.HasMask() || holder.IsNull()) {
        cell.PlotContent(out, content, 0, 0, w, h);
        return;
    }
    QPainter painter(&holder.Image());
    Graphics g(painter, w, h);
    for (int32_t top = 0; top < h; top += kPlaceholderBandRows) {
        painter.setClipRect(QRect(0, top, w, std::min(kPlaceholderBandRows, h - top)));
        // Every band starts from the state the placeholder's drawing object has.
        copyDrawingState(out, g);
        cell.PlotContent(g, content, 0, 0, w, h);
    }
    // Left as one drawing would leave it.
    copyDrawingState(g, out);
}

PicturePtr TavraSingleViewPanel::iconSquare(TavraFile& item, int32_t side) {
    if (side < 1) return nullptr;
    // The last square again while nobody else holds it: fresh memory costs a page fault per 4 KiB.
    if (m_iconSquare && m_iconSquare.use_count() == 1 && m_iconSquare->Width() == side &&
        m_iconSquare->Height() == side && !m_iconSquare->HasMask())
        m_iconSquare->Image().fill(0xFFFFFFFFu);
    else
        m_iconSquare = Picture::New(side, side);
    if (!m_iconSquare || m_iconSquare->IsNull()) return nullptr;
    // The icon at half the square, centred by its own size, as Graphics::DrawPicture draws it but
    // a band of rows at a time (see plotInBands).
    item.IconSize = side / 2;
    const PicturePtr icon = item.Icon();
    if (icon && !icon->IsNull()) {
        const QImage colour = icon->HasMask() ? icon->ToQImageWithAlpha() : icon->Image();
        const QPoint at((side - icon->Width()) / 2, (side - icon->Height()) / 2);
        QPainter p(&m_iconSquare->Image());
        for (int32_t top = 0; top < colour.height(); top += kPlaceholderBandRows) {
            const QRect rows(0, top, colour.width(), std::min(kPlaceholderBandRows, colour.height() - top));
            p.drawImage(at + rows.topLeft(), colour, rows);
        }
    }
    return m_iconSquare;
}

PicturePtr TavraSingleViewPanel::fittedPreview(const PicturePtr& preview, const QSize& size) {
    if (!preview || preview->IsNull() || preview->HasMask()) return nullptr;
    if (size.isEmpty() || size == preview->Image().size()) return nullptr;
    const qint64 pixels = preview->Image().cacheKey();
    for (auto kept = m_fittedPreviews.begin(); kept != m_fittedPreviews.end(); ++kept) {
        if (kept->source.lock() != preview || kept->pixels != pixels || kept->size != size) continue;
        FittedPreview entry = std::move(*kept);
        m_fittedPreviews.erase(kept);
        m_fittedPreviews.push_back(std::move(entry));
        return m_fittedPreviews.back().fitted;
    }
    const PicturePtr fitted = Picture::New(size.width(), size.height());
    if (!fitted || fitted->IsNull() || !KiriImgViewScaledCache::ScaleOnThisThread(*preview, fitted->Image()))
        return nullptr;
    ++m_previewsScaled;
    if (m_fittedPreviews.size() >= kKeptFittedPreviews) m_fittedPreviews.erase(m_fittedPreviews.begin());
    m_fittedPreviews.push_back(FittedPreview{preview, pixels, size, fitted});
    return fitted;
}

std::shared_ptr<CellImageTemplate> TavraSingleViewPanel::cellFrame(TavraFileView& cell) {
    std::unique_ptr<CellStyleGraphics>& drawer = cell.ShouldDrawAsPickup ? m_pickupCellDrawer : m_cellDrawer;
    if (!drawer)
        drawer = CellStyleGraphics::ForPackage(cell.ShouldDrawAsPickup ? QStringLiteral("app.folderView.panel.pickup")
                                                                       : QStringLiteral("app.folderView.panel"));
    const std::shared_ptr<CellStyle> style = drawer ? drawer->CellStyleOf() : nullptr;
    return style ? style->PropCellTemplate(QStringLiteral("iconTemplate")) : nullptr;
}

QSize TavraSingleViewPanel::drawnSize(const CellImageTemplate* frame, const QSize& picture) const {
    const auto side = int32_t(std::min(width() * 0.5, height() * 0.5));
    if (side < 1 || picture.isEmpty()) return QSize();
    if (!frame) {
        // The plain cell fits the picture into its square; a fitted size fits to itself.
        const FileCellGeometry::CellArea fit = FileCellGeometry::FitImage(side, 0, 0, picture.width(), picture.height());
        return QSize(fit.Width, fit.Height);
    }
    const auto* framed = dynamic_cast<const ImageTemplate*>(frame);
    if (!framed || framed->ClopMethod < 0) return QSize();
    const QRect at = ImageTemplate::PictureRect(picture.width(), picture.height(), side, framed->ClopMethod);
    // The template would scale a copy of this size again where its rounding does not come back
    // to the same size: that one is left to it.
    if (at.isEmpty() || ImageTemplate::PictureRect(at.width(), at.height(), side, framed->ClopMethod).size() != at.size())
        return QSize();
    return at.size();
}

void TavraSingleViewPanel::showEvent(QShowEvent* event) {
    KiriImgViewEdit::showEvent(event);
    prepareForSteps();
}

void TavraSingleViewPanel::resizeEvent(QResizeEvent* event) {
    KiriImgViewEdit::resizeEvent(event);
    if (isVisible()) prepareForSteps();
}

void TavraSingleViewPanel::prepareForSteps() {
    if (size() == m_preparedFor) return;
    const auto pw = int32_t(width() * 0.7);
    const auto ph = int32_t(height() * 0.7);
    if (pw < 1 || ph < 1) return;
    m_preparedFor = size();
    // Touched now rather than at the first step: its first fill faults in every page.
    const PicturePtr holder = placeholderPicture(pw, ph);
    if (!holder) return;
    // A copy of the first entry, so that the grid's cell of it is left alone; what it draws is
    // covered by the first step's fill.
    const TavraFilePtr first = CrFolder()->GetContentsAtNum(1);
    if (!first || !first->Exists()) return;
    const TavraFilePtr scratch = TavraFile::New(first->GetFolderItem());
    plotPlaceholder(*scratch, *holder);
}

PicturePtr TavraSingleViewPanel::placeholderPicture(int32_t width, int32_t height) {
    // Stepping through a folder makes one placeholder per step; a fresh one costs a page fault per
    // 4 KiB (about 2 MB here), so the last one is drawn over again while nobody else holds it (the
    // view let go of it before this). Its drawings change the image's cache key, so the view's
    // scaled copy never mistakes the new placeholder for the old one.
    if (m_placeholder && m_placeholder.use_count() == 1 && m_placeholder->Width() == width &&
        m_placeholder->Height() == height && !m_placeholder->HasMask()) {
        m_placeholder->Image().fill(0xFFFFFFFFu);
        return m_placeholder;
    }
    m_placeholder = Picture::New(width, height);
    return m_placeholder;
}

TaskPtr TavraSingleViewPanel::NewLoader(const FolderItem& file) {
    const SourceEntry* entry = findSource(file.NativePathBytes());
    if (!entry) return nullptr;
    // The source belongs to the main thread: the loader holds it weakly, and the hold it takes
    // while it waits goes back to the main thread, which ends the source should the panel have
    // let go of it meanwhile.
    // The fitted copy is made here too (the first paint then scales nothing) and reaches the
    // panel before the loader's completion.
    const std::weak_ptr<PVTPictureSource> weak = entry->source;
    PVTPictureSource* key = entry->source.get();
    const QSize panel = size();
    QPointer<TavraSingleViewPanel> self(this);
    auto loader = std::make_shared<FunctionTask>(
        [weak, key, panel, self](FunctionTask& task, const Variant&) {
            std::shared_ptr<PVTPictureSource> source = weak.lock();
            if (!source) return Variant();
            const PicturePtr picture = source->WaitFullUnlessCanceled();
            QImage fitted;
            if (picture && !task.IsCanceled() && needsFittedCopy(source->File()))
                fitted = fittedCopy(*picture, panel, KiriImgViewScaledCache::Urgency::Awaited);
            MainThread::Post([self, key, fitted, panel, source = std::move(source)]() mutable {
                if (self) self->onFittedReady(key, fitted, panel);
                source.reset();
            });
            return picture ? Variant(picture) : Variant();
        },
        QStringLiteral("TavraSingleViewPanel"));
    // A cancelled load stops its decode (a closing viewer waits for its worker).
    loader->OnCanceled = [weak](FunctionTask&) {
        if (const std::shared_ptr<PVTPictureSource> source = weak.lock()) source->Cancel();
    };
    loader->SetVisible(false);
    loader->SetTaskPriority(PVTPictureSource::kFullPriority);
    return loader;
}

void TavraSingleViewPanel::startLoad(TavraFile& item) {
    // Without a viewer there is no worker to read on; the placeholder stays.
    if (!VIF) return;
    TLoader = NewLoader(item.GetFolderItem());
    if (!TLoader) return;
    TLoader->SetOnFinish(std::make_shared<KiriCallback>(this, QStringLiteral("OnImageLoaded")));
    ++m_loadsStarted;
    VIF->PostTask(TLoader);
}

void TavraSingleViewPanel::cancelLoad() {
    if (!TLoader) return;
    TLoader->ReqCancel();
    TLoader.reset();
    ++m_loadsCancelled;
}

void TavraSingleViewPanel::OnImageLoaded() {
    // A late callback of a replaced or cancelled load finds another loader here, or none.
    const TaskPtr loader = TLoader;
    if (!loader || !loader->IsFinished() || loader->IsCanceled()) return;
    const PicturePtr picture = loader->ResultOfTask().ObjectAs<Picture>();
    if (!picture) return;
    // Done with: a later callback of a replaced load must not put the same picture in again and
    // throw away the user's zoom and selection.
    TLoader.reset();
    // The picture of a stand-in's size takes its place (the reduced one becomes the view's
    // smaller copy); otherwise the reduced picture, when in, is given as that copy.
    const bool swapped = IsStandIn() && ImageSize() == picture->Image().size();
    SetImage(picture);
    const SourceEntry* entry = LastF ? findSource(LastF->GetFolderItem().NativePathBytes()) : nullptr;
    if (!swapped && entry && entry->reduced) SetDisplayCopy(entry->reduced);
    fitToPanel();
    if (entry) {
        usePrescaled(*entry);
        useReducedFitted(*entry);
    }
    SelectNone();
    ++m_loadsShown;
    KiriImgViewEdit::Redraw(nullptr);
    prefetchNeighbours();
}

// ---- Buttons.

void TavraSingleViewPanel::makeButtons() {
    m_toolButtons.Position = 0;
    m_toolButtons.Align = 1;
    for (const QString& caption : {QStringLiteral("コピー"), QStringLiteral("編集画面で開く"), QStringLiteral("一覧に戻る"),
                                   QStringLiteral("▲"), QStringLiteral("▼")})
        m_toolButtons.Buttons.push_back(std::make_shared<KiriImgViewButton>(caption, nullptr, QString(), 12));
}

void TavraSingleViewPanel::DrawButton(Graphics& g) {
    SetButtonVisible();
    m_toolButtons.DrawButtons(this, &g);
}

void TavraSingleViewPanel::SetButtonVisible() {
    bool openable = false;
    if (LastF && LastF->Exists()) openable = BasicFileInfo::FInfo_IsImageFile(LastF->GetFolderItem(), false);
    const int32_t count = Count();
    for (const KiriImgViewButtonPtr& button : m_toolButtons.Buttons) {
        if (!button) continue;
        const QString caption = button->Caption();
        if (caption == QStringLiteral("コピー"))
            button->Visible = SelectionRect.Width > 0 && SelectionRect.Height > 0;
        else if (caption == QStringLiteral("編集画面で開く"))
            button->Visible = openable;
        else if (caption == QStringLiteral("▲"))
            button->Visible = _FirstNum > 1;
        else if (caption == QStringLiteral("▼"))
            button->Visible = _FirstNum < count;
        else
            button->Visible = true;
    }
}

void TavraSingleViewPanel::keyPressEvent(QKeyEvent* event) {
    const QString key = FrameworkKeyText(*event);
    if (!key.isEmpty() && Event_KeyDown(key)) {
        event->accept();
        return;
    }
    // The picture view keeps its own keys (the space bar's hand, the zoom modifiers).
    KiriImgViewEdit::keyPressEvent(event);
}

bool TavraSingleViewPanel::Event_KeyDown(const QString& key) { return PostKeyEvent(key); }
