#include "panels/TavraSingleViewPanel.h"

#include <QKeyEvent>

#include <algorithm>
#include <exception>

#include "controls/KeyText.h"
#include "foundation/ErrMng.h"
#include "foundation/KiriCallback.h"
#include "framework/Graphics.h"
#include "model/BasicFileInfo.h"
#include "model/TavraFileView.h"
#include "viewers/ViewerInterface.h"
#include "viewers/standins/TOpenImage.h"

namespace {
const QString kSingleViewLogSender = QStringLiteral("TavraSingleViewPanel");
}  // namespace

TavraSingleViewPanel::TavraSingleViewPanel(QWidget* parent) : KiriImgViewEdit(parent) {
    setFocusPolicy(Qt::StrongFocus);
    makeButtons();
    connect(this, &KiriImgView::Paint, this, [this](Graphics& g) { DrawButton(g); });
}

TavraSingleViewPanel::~TavraSingleViewPanel() { cancelLoad(); }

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
}

// ---- Showing the item.

void TavraSingleViewPanel::Redraw() {
    const TavraFilePtr item = CrFolder()->GetContentsAtNum(_FirstNum);
    if (!item) {
        LastF.reset();
        SetImage(nullptr);
        cancelLoad();
        KiriImgViewEdit::Redraw(nullptr);
        return;
    }
    const bool exists = item->Exists();
    const bool isNew = item != LastF || (exists && item->GetFolderItem().ModificationSeconds() != LastModif);
    if (isNew) {
        LastF = item;
        SetImage(nullptr);
        cancelLoad();
        if (exists) {
            LastModif = item->GetFolderItem().ModificationSeconds();
            showPlaceholder(*item);
            fitToPanel();
            SelectNone();
            startLoad(*item);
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
        cell->ImgSize = int32_t(std::min(width() * 0.5, height() * 0.5));
        cell->PlotImgView(holder.Graphics(), item, 0, 0, holder.Width(), holder.Height(), false, 72);
        cell->ReleaseImg();
        return true;
    } catch (const std::exception& e) {
        ErrMng::LogError(kSingleViewLogSender, QStringLiteral("仮の画像を作れません : ") + QString::fromUtf8(e.what()));
        return false;
    }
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
    // The panel's size now: should it change before the picture arrives, the fitted copy no
    // longer matches and the view scales the picture itself.
    return std::make_shared<TOpenImage>(file, size());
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
    SetImage(picture);
    if (const auto open = std::dynamic_pointer_cast<TOpenImage>(loader)) SetPrescaled(open->Fitted());
    fitToPanel();
    SelectNone();
    ++m_loadsShown;
    KiriImgViewEdit::Redraw(nullptr);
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
