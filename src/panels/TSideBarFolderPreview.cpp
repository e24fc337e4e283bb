/*
 * Builds a folder's summary picture in two worker steps joined by a call on the main thread.
 * ListItems collects the items that fit the grid, LoadIconsAndDraw fills their icon caches and
 * posts a second task of the same class, and DrawSummary paints and delivers the picture. RunTask
 * chooses the step by m_isDrawingStep. Both steps share one outcome, so dropping or delivering in
 * the second is also seen through the first.
 */
#include "panels/TSideBarFolderPreview.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "foundation/ErrMng.h"
#include "framework/TsanAnnotations.h"
#include "framework/Graphics.h"
#include "model/TavraFileView.h"
#include "panels/SideFilePreview.h"
#include "style/TavraStyleGraphics.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"

namespace {
constexpr int32_t kFolderPreviewIcon = 32;

bool FolderPreviewAcceptable(const TavraFolderPtr& folder, SideFilePreview* pane) {
    return folder != nullptr && pane != nullptr;
}

// The folder's icon on transparency, drawn now (main thread); null when there is none.
QImage FolderPreviewHeaderIcon(const TavraFolderPtr& folder) {
    // The first constructor passes its ParamTvF here, which is null when the folder or the pane
    // was refused.
    if (!folder) return QImage();
    QImage icon(kFolderPreviewIcon, kFolderPreviewIcon, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    bool drawn = false;
    {
        // The inner block ends the painter before the image is handed out, since a QPainter must
        // not outlive work on its device.
        QPainter painter(&icon);
        Graphics g(painter, kFolderPreviewIcon, kFolderPreviewIcon);
        drawn = folder->PlotIcon(g, 0, 0, kFolderPreviewIcon);
    }
    return drawn ? icon : QImage();
}
}  // namespace

// The same check guards each initializer, so a missing folder or pane leaves all three inputs null
// together. ParamTvF is declared before m_headerIcon and is therefore ready when the icon is drawn
// from it.
TSideBarFolderPreview::TSideBarFolderPreview(const TavraFolderPtr& folder, SideFilePreview* pane,
                                             std::shared_ptr<TavraStyleGraphics> drawer)
    : SidePreviewTask(FolderPreviewAcceptable(folder, pane) ? pane : nullptr),
      ParamTvF(FolderPreviewAcceptable(folder, pane) ? folder : nullptr),
      ParamSG(FolderPreviewAcceptable(folder, pane) ? std::move(drawer) : nullptr),
      m_isDrawingStep(false),
      m_headerIcon(FolderPreviewHeaderIcon(ParamTvF)),
      m_total(0) {
    if (!ParamTvF) {
        SetVisible(false);
        return;
    }
    SetTaskName(QStringLiteral("フォルダプレビューの読み込み"));
    SetTaskInfo(QStringLiteral("実行待ち..."));
}

TSideBarFolderPreview::TSideBarFolderPreview(const TSideBarFolderPreview& listing, std::vector<TavraFilePtr> items,
                                             int32_t total)
    : SidePreviewTask(listing, NextStep{}),
      ParamTvF(listing.ParamTvF),
      ParamSG(listing.ParamSG),
      m_isDrawingStep(true),
      m_headerIcon(listing.m_headerIcon),
      m_items(std::move(items)),
      m_total(total) {
    SetTaskName(listing.TaskName());
    SetTaskInfo(QStringLiteral("実行待ち..."));
    SetVisible(listing.Visible());
}

// Keeps 10 pixels of width and 60 of height free, then centres the cells and moves them 30 down
// for the header. A 330 x 400 picture with 20 items gives 4 columns and 4 rows, 16 shown, X0 = 5
// and Y0 = 80 / 2 + 30 = 70. A picture too small for one cell gives Shown = 0 and no negative
// counts.
TSideBarFolderPreview::Grid TSideBarFolderPreview::GridFor(int32_t width, int32_t height, int32_t count) {
    Grid grid{};
    grid.Columns = std::max(0, (width - 10) / kCell);
    grid.Rows = std::max(0, (height - 60) / kCell);
    grid.Shown = std::max(0, std::min(count, grid.Columns * grid.Rows));
    grid.X0 = int32_t((width - grid.Columns * kCell) / 2.0);
    grid.Y0 = int32_t((height - grid.Rows * kCell) / 2.0 + 30);
    return grid;
}

QString TSideBarFolderPreview::HeaderText(const QString& name, int32_t count) {
    return name + QStringLiteral("(") + QString::number(count) + QStringLiteral("項目)");
}

void TSideBarFolderPreview::Fail(const QString& reason) {
    ErrMng::LogError(LogSender(), QStringLiteral("フォルダプレビューの作成に失敗しました : ") + reason);
    SetHasError(true);
    SetErrorCode(ErrException);
    // An outcome that is already settled is left as it is.
    if (Outcome() == Delivery::Waiting) DeliverNothing();
}

Variant TSideBarFolderPreview::RunTask(const Variant& input) {
    (void)input;
    if (!ParamTvF || !HasPane()) {
        DeliverNothing();
        return Variant();
    }
    // Exceptions of either step end here as a logged error, so a failed preview still settles its
    // outcome.
    try {
        if (m_isDrawingStep)
            DrawSummary();
        else
            ListItems();
    } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
    } catch (...) {
        Fail(QStringLiteral("unknown"));
    }
    return Variant();
}

void TSideBarFolderPreview::ListItems() {
    SetTaskInfo(QStringLiteral("準備中..."));
    const int32_t total = ParamTvF->Count();
    // The grid is worked out before listing so that only the items to be drawn are fetched,
    // however large the folder is.
    const Grid grid = GridFor(PictureWidth(), PictureHeight(), total);
    std::vector<TavraFilePtr> items;
    items.reserve(size_t(grid.Shown));
    // Item numbers start at 1. A number without an item ends the step through Fail, so the later
    // steps can dereference each entry.
    for (int32_t i = 1; i <= grid.Shown; ++i) {
        TavraFilePtr item = ParamTvF->GetContentsAtNum(i);
        if (!item) throw std::runtime_error("no item");
        items.push_back(std::move(item));
    }
    // The queued call holds this shared pointer, which keeps the listing step alive until the main
    // thread has run it.
    const auto self = std::static_pointer_cast<TSideBarFolderPreview>(shared_from_this());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        TsanAnnotations::HandOver([self, items = std::move(items), total]() { self->LoadIconsAndDraw(items, total); }),
        Qt::QueuedConnection);
    SetProgress(100);
}

void TSideBarFolderPreview::LoadIconsAndDraw(const std::vector<TavraFilePtr>& items, int32_t total) {
    // Checked here because the pane may only be looked at on the main thread, and before any icon
    // is loaded for a target nobody shows any more.
    if (!TargetStillWanted()) {
        DeliverNothing();
        return;
    }
    try {
        // The cells ask for the icon at half their image size; loaded here, their worker finds it
        // in the item's cache instead of drawing the not-found picture.
        for (const TavraFilePtr& item : items) {
            const int32_t kept = item->IconSize.load();
            // 53 / 2 gives 26 pixels. The item's own size is put back afterwards because the item
            // belongs to the folder and is used elsewhere.
            item->IconSize = kCellImage / 2;
            (void)item->Icon();
            item->IconSize = kept;
        }
        m_drawingStep = std::make_shared<TSideBarFolderPreview>(*this, items, total);
        AppBackGround()->AddTask(m_drawingStep);
    } catch (const std::exception& e) {
        // Caught here because this runs from the event loop, outside the try block of RunTask.
        Fail(QString::fromUtf8(e.what()));
    }
}

void TSideBarFolderPreview::DrawSummary() {
    const Grid grid = GridFor(PictureWidth(), PictureHeight(), m_total);
    // DrawSummary has the same size and total as the listing step and so gets the same grid; the
    // second bound keeps the index inside m_items.
    const int32_t shown = std::min(grid.Shown, int32_t(m_items.size()));
    TavraFileView cells;
    const PicturePtr picture = Picture::New(PictureWidth(), PictureHeight(), 32);
    if (!picture) throw std::runtime_error("no picture");
    if (ParamSG) ParamSG->FillRect(picture->Graphics(), 0, 0, picture->Width(), picture->Height());
    if (!m_headerIcon.isNull()) {
        QPainter painter(&picture->Image());
        painter.drawImage(10, 10, m_headerIcon);
    }
    const QString header = HeaderText(ParamTvF->DisplayName(), m_total);
    if (ParamSG)
        ParamSG->DrawString(picture->Graphics(), header, 50, 30, 0, false);
    else
        picture->Graphics().DrawString(header, 50, 30);
    SetTaskInfo(QStringLiteral("読み込み中..."));
    for (int32_t i = 1; i <= shown; ++i) {
        // Shown is at least 1 inside the loop, so neither this division nor the ones by
        // grid.Columns below can divide by zero.
        SetProgress(i * 100 / shown);
        TavraFile& item = *m_items[size_t(i - 1)];
        const int32_t iconSize = item.IconSize.load();
        cells.ImgSize = kCellImage;
        (void)item.Preview(true);
        const PicturePtr cell = cells.GetImgView(item, kCell, kCell);
        // Cells fill row by row. With 4 columns, X0 = 5 and Y0 = 70, item 6 has index 5, so column
        // 1 and row 1, and lands at (85, 150). An item without a cell picture leaves its place as
        // background.
        if (cell)
            picture->Graphics().DrawPicture(*cell, grid.X0 + ((i - 1) % grid.Columns) * kCell,
                                            grid.Y0 + ((i - 1) / grid.Columns) * kCell);
        item.IconSize = iconSize;
        cells.ReleaseImg();
        QThread::yieldCurrentThread();
    }
    Deliver(picture->Image());
    SetProgress(100);
}
