// The tab strip: opening and closing, the tabs from the registry, layout, selection, closing a
// tab and drawing. Mouse, drops and tab drags are in PVTPanelMouse.cpp.
#include "picturewindow/PVTPanel.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "foundation/ModMessage.h"
#include "model/ProjectPictures.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanelTimers.h"

namespace {

// The shade: black whose opacity runs down the strip as the shadow picture's darkness does
// (its mask: white clear, black opaque), one pixel wide, made once per height.
const QImage& ShadeColumn(int height) {
    static thread_local QImage column;
    if (column.height() == height && !column.isNull()) return column;
    column = QImage(1, height, QImage::Format_ARGB32_Premultiplied);
    QImage source;
    if (const PicturePtr shadow = ProjectPictures::PVTPicShadow())
        source = shadow->Image().scaled(1, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < height; ++y) {
        // Without the picture: light at the top, darker toward the bottom.
        const int grey = source.isNull() ? 255 - (y * 96) / std::max(1, height - 1) : qGray(source.pixel(0, y));
        const int alpha = 255 - grey;
        column.setPixel(0, y, qRgba(0, 0, 0, alpha));  // black premultiplied is (0, 0, 0, a)
    }
    return column;
}

}  // namespace

PVTPanel::PVTPanel(QWidget* parent, PVTWindow* window)
    : QWidget(parent),
      m_window(window),
      m_animator(std::make_unique<PVTPanelTabAnimator>()),
      m_watcher(std::make_unique<PVTPanelMouseEventWatcher>()) {
    PVTDB::PVTDB_RegistPanelSelf(this);
    DefaultTabItemWidth = PVTTabDrawer::kTabWidth;
    SelIndex = -1;
    WhiteSpaseIndex = -1;
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    Redraw();
}

PVTPanel::~PVTPanel() {
    Event_Close();
}

void PVTPanel::SetStripWindow(PVTWindow* window) {
    m_window = window;
}

PVTWindow* PVTPanel::StripWindow() {
    return m_window;
}

void PVTPanel::Event_Close() {
    if (m_closed.exchange(true)) return;
    m_animator->Close();
    m_watcher->Cancel();
    const std::vector<PVTItemPtr> tabs = Tabs();
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
        PVTDB::PVTDB_RemoveItem(*it);
        (*it)->ReleaseFromPanel(this);
    }
    PVTDB::PVTDB_UnRegistPanelSelf(this);
    SelIndex = -1;
    DraggableIconInex = -1;
    WhiteSpaseIndex = -1;
    m_tabImg.reset();
    m_tabDrawer.Clear();
    m_shadeBands.clear();
    update();
}

std::vector<PVTItemPtr> PVTPanel::Tabs() const {
    std::vector<PVTItemPtr> tabs;
    const int32_t n = PVTDB::Count();
    tabs.reserve(size_t(std::max(0, n)));
    for (int32_t i = 0; i < n; ++i) {
        PVTItemPtr item = PVTDB::GetItemAtIndex(i);
        if (item && item->Panel() == this) tabs.push_back(std::move(item));
    }
    return tabs;
}

// ---- Tabs ----

void PVTPanel::AddItem(const PVTItemPtr& item) {
    if (!item || item->LockToPanel(this)) return;
    ArrangeTabs();
    SelectAtIndex(Count() - 1);
}

void PVTPanel::SelectAtIndex(int32_t index) {
    if (index == SelectionIndex()) {
        ArrangeTabs();
        return;
    }
    SelIndex = index;
    ArrangeTabs();
    emit Changed(GetItemAtIndex(index));
}

int32_t PVTPanel::GetItemLeft(int32_t index) const {
    const PVTItemPtr item = GetItemAtIndex(index);
    return item ? item->Left : 0;
}

int32_t PVTPanel::GetIndexByX(int32_t x) const {
    const std::vector<PVTItemPtr> tabs = Tabs();
    const int32_t t = DefaultTabItemWidth;
    for (int32_t i = int32_t(tabs.size()) - 1; i >= 0; --i) {
        const int32_t left = tabs[size_t(i)]->Left;
        if (left < x && x < left + t) return i;
    }
    return -1;
}

void PVTPanel::ArrangeTabs() {
    if (m_closed) return;
    const std::vector<PVTItemPtr> tabs = Tabs();
    const int32_t t = DefaultTabItemWidth;
    const int32_t w = width();
    const int32_t n = int32_t(tabs.size());
    const int32_t s = SelIndex;
    const int32_t g = WhiteSpaseIndex;
    // The step between neighbours: edge to edge while the tabs fit, else overlapping so that the
    // last one ends at the right edge. One tab without a gap (or none with one) needs no step.
    const int32_t divisions = g == -1 ? n - 1 : n;
    const int32_t step = divisions > 0 ? std::min(t, int32_t(double(w - t - kLeftMargin) / divisions)) : t;
    std::vector<int32_t> lefts(size_t(n), 0);
    int32_t v = kLeftMargin;
    for (int32_t i = 0; i < n; ++i) {
        if (i == g) v += t;
        lefts[size_t(i)] = v;
        // The selected tab is never covered by its right neighbour.
        v += (i == s && g == -1) ? t : step;
    }
    m_targetLefts = lefts;
    m_animator->Set(tabs, lefts);
    m_animator->Run(kSlideSeconds, this);
}

void PVTPanel::CloseAtIndex(int32_t index) {
    const int32_t n = Count();
    if (index < 0 || index >= n) return;
    const PVTItemPtr item = GetItemAtIndex(index);
    if (!item) return;
    // Edits a pending save holds are not asked about: the save runs on after the tab closes.
    if (item->HasUnsavedEdits()) {
        const QString answer = ModMessage::Msg_ShowMessage_3(
            QStringLiteral("画像「") + item->DisplayName() + QStringLiteral("」は編集されています。変更を保存しますか？"),
            QStringLiteral("保存しないと画像に加えた変更は失われます。"), QStringLiteral("保存"),
            QStringLiteral("保存しない"), QStringLiteral("キャンセル"), 2);
        if (answer == QStringLiteral("保存")) {
            // The item has told the user why the file cannot be written: the tab stays.
            if (!item->SavePicture(nullptr)) return;
        } else if (answer != QStringLiteral("保存しない")) {
            // "キャンセル", and a box that went without a choice: nothing is lost.
            return;
        }
    }
    // The question ran an event loop: find the tab again (it may have moved or gone).
    const int32_t i = [&] {
        const std::vector<PVTItemPtr> tabs = Tabs();
        const auto it = std::find(tabs.begin(), tabs.end(), item);
        return it == tabs.end() ? -1 : int32_t(it - tabs.begin());
    }();
    if (i < 0) return;
    const int32_t last = Count() - 1;
    // A save posted above runs on and holds the item; the item no longer refers to this strip.
    PVTDB::PVTDB_RemoveItem(item);
    item->ReleaseFromPanel(this);

    const int32_t s = SelIndex;
    if (i < s) {
        SelIndex = s - 1;  // the same picture stays selected
        ArrangeTabs();
        emit TabClosed();
    } else if (i == s && i == last) {
        SelectAtIndex(i - 1);
    } else if (i == s) {
        ArrangeTabs();
        emit Changed(GetItemAtIndex(s));
    } else {
        ArrangeTabs();
        emit TabClosed();
    }
}

// ---- Drawing ----

bool PVTPanel::buildStripPicture() {
    m_tabImg.reset();
    m_shadeBands.clear();
    if (m_closed) return false;
    const int32_t w = width();
    const int32_t h = height();
    if (w < 1 || h < 1) return false;
    const std::vector<PVTItemPtr> tabs = Tabs();
    const int32_t n = int32_t(tabs.size());
    if (n == 0) return false;
    PicturePtr strip = Picture::New(w, h);
    if (!strip) return false;

    const int32_t t = DefaultTabItemWidth;
    const int32_t s = SelIndex;
    std::vector<int32_t> lefts(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) lefts[size_t(i)] = tabs[size_t(i)]->Left;

    QPainter p(&strip->Image());
    p.fillRect(0, 0, w, h, palette().color(QPalette::Window));
    for (int32_t i = 0; i < n; ++i) {
        if (const QImage* tab = m_tabDrawer.StripImage(tabs[size_t(i)], i == s)) p.drawImage(lefts[size_t(i)], 0, *tab);
    }
    m_tabDrawer.KeepOnly(tabs);  // tabs that left the strip are let go
    // Every tab but the selected one is shaded; the selected tab keeps its first 3 pixels shaded.
    if (s >= 0 && s < n) {
        const int32_t left = lefts[size_t(s)];
        const int32_t right = s == n - 1 ? left + t : std::min(left + t, lefts[size_t(s + 1)]);
        m_shadeBands.emplace_back(0, left + 3);
        m_shadeBands.emplace_back(right, w);
    } else {
        m_shadeBands.emplace_back(0, w);
    }
    const QImage& shade = ShadeColumn(h);
    for (const auto& [from, to] : m_shadeBands) {
        if (to > from) p.drawImage(QRect(from, 0, to - from, h), shade);
    }
    p.setPen(QColor(kBaseLineGrey, kBaseLineGrey, kBaseLineGrey));
    p.drawLine(0, h - 1, w, h - 1);
    p.end();
    m_tabImg = std::move(strip);
    return true;
}

void PVTPanel::Redraw() {
    buildStripPicture();
    update();
}

void PVTPanel::RedrawContents() {
    if (m_closed) return;
    // Always queued: a worker's call reaches the window on the main thread, and a main-thread
    // call does not re-enter the caller.
    QMetaObject::invokeMethod(
        this, [this] { emit Updated(); }, Qt::QueuedConnection);
}

void PVTPanel::paintEvent(QPaintEvent*) {
    if (!m_tabImg && !buildStripPicture()) return;
    QPainter p(this);
    p.drawImage(0, 0, m_tabImg->Image());
}

void PVTPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Redraw();
    ArrangeTabs();
}
