/*
 * Keeps the tab list and the selected index in step, lays the tabs out and renders the strip into
 * pictures. Model methods change TabList and Index first and emit their signal afterwards, so
 * handlers see the finished state; they do not repaint. Paint runs Arrange, which sets each item's
 * logical Left at once and starts a tween on PhysicalLeft. The tween container then calls _Paint
 * alone on its updates, so sliding never lays out again. paintEvent only copies the picture that
 * _Paint last finished.
 */
#include "controls/KiriTabBar.h"

#include <QEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "controls/KiriTabAddTabItem.h"
#include "controls/KiriTabItem.h"
#include "controls/KiriTabSepBar.h"
#include "foundation/KiriCallback.h"
#include "foundation/KiriTween.h"
#include "foundation/KiriTweenContainer.h"
#include "foundation/Math.h"
#include "framework/Graphics.h"

namespace {
// The live bars, in the order they opened. One list for the process, main thread only.
std::vector<QPointer<KiriTabBar>>& tabBarInstances() {
    // QPointer entries read as null once their bar is destroyed, so a stale entry is skipped
    // rather than dereferenced.
    static std::vector<QPointer<KiriTabBar>> instances;
    return instances;
}
}  // namespace

KiriTabBar::KiriTabBar(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // DropObject carries the drop's data: queued connections and spies need the type known.
    qRegisterMetaType<const QMimeData*>("const QMimeData*");
}

KiriTabBar::~KiriTabBar() { _UnRegistInstance(); }

void KiriTabBar::Event_Open(bool paint) {
    if (m_opened) return;
    // Set before anything else runs, so an Open handler that shows the bar, and so comes back here
    // through showEvent, returns at once instead of making a second set of tabs.
    m_opened = true;
    _RegistInstance();
    // The first tab goes straight into the list, so TabAdded is not raised for it; owners learn of
    // it through Open.
    TabList.push_back(NewTabItem());
    Index = 0;
    SysTabList.push_back(NewAddTabItem());
    m_sepBar = NewSepBar();
    m_watchedWindow = window();
    if (m_watchedWindow && m_watchedWindow != this) m_watchedWindow->installEventFilter(this);
    emit Open();
    if (paint) Paint();
}

void KiriTabBar::Event_Close() { _UnRegistInstance(); }

void KiriTabBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Event_Open();
}

bool KiriTabBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow) {
        // A close request can be refused; the bar leaves the registry once its window is hidden by it.
        if (event->type() == QEvent::Close) {
            // Only a hide that follows a close request unregisters the bar. A window hidden in any
            // other way keeps its bars in the registry.
            m_windowClosing = true;
        } else if (event->type() == QEvent::Hide && m_windowClosing) {
            m_windowClosing = false;
            Event_Close();
        } else if (event->type() == QEvent::Show) {
            m_windowClosing = false;
            // A window shown again after closing puts its bar back, now at the end of the registry
            // order.
            if (m_opened) _RegistInstance();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Registry ----

void KiriTabBar::_RegistInstance() {
    auto& list = tabBarInstances();
    for (const auto& p : list)
        if (p == this) return;
    list.emplace_back(this);
}

void KiriTabBar::_UnRegistInstance() {
    auto& list = tabBarInstances();
    // Besides this bar, entries whose bar is already gone are swept out. Calling it twice is
    // harmless, as happens when a window closes and its bar is destroyed later.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const QPointer<KiriTabBar>& p) { return p.isNull() || p.data() == this; }),
               list.end());
}

std::vector<KiriTabBar*> KiriTabBar::GetInstances(const QString& group) {
    std::vector<KiriTabBar*> out;
    for (const auto& p : tabBarInstances())
        if (p && p->TabGroup.compare(group, Qt::CaseInsensitive) == 0) out.push_back(p.data());
    return out;
}

// ---- Factories ----

KiriTabItem* KiriTabBar::NewTabItem() { return KiriTabItem::New<KiriTabItem>(this); }

KiriTabItem* KiriTabBar::NewAddTabItem() { return KiriTabItem::New<KiriTabAddTabItem>(this); }

std::unique_ptr<KiriTabSepBar> KiriTabBar::NewSepBar() { return std::make_unique<KiriTabSepBar>(); }

KiriTweenContainer* KiriTabBar::TweenContainer() {
    if (!_TwCont) {
        _TwCont = new KiriTweenContainer(25, this);
        _TwCont->DefaultTweenType = 2;
        // The callback finds _Paint by name, so renaming that method or dropping its Q_INVOKABLE
        // would stop the slides from being drawn.
        _TwCont->OnUpdate = std::make_shared<KiriCallback>(this, QStringLiteral("_Paint"));
    }
    return _TwCont;
}

// ---- The model ----

KiriTabItem* KiriTabBar::GetAt(int32_t index) const {
    if (index < 0 || index > TabCount() - 1) return nullptr;
    return TabList[size_t(index)];
}

void KiriTabBar::InsertNewTab(bool select, int32_t at) {
    KiriTabItem* tab = NewTabItem();
    // Any position outside 0 to TabCount means append.
    if (at < 0 || at > TabCount()) at = TabCount();
    TabList.insert(TabList.begin() + at, tab);
    if (select)
        Index = at;
    else if (Index >= at && TabCount() > 1)
        ++Index;
    emit TabAdded(tab);
}

void KiriTabBar::ChangeTab(int32_t index) {
    const int32_t old = Index;
    Index = Math::Between(index, 0, TabCount() - 1);
    if (Index != old) emit TabChanged(GetAt(old), GetAt(Index));
}

int32_t KiriTabBar::CrIndex() const { return Index; }

KiriTabItem* KiriTabBar::CrTab() const { return GetAt(Index); }

std::vector<KiriTabItem*> KiriTabBar::GetTabArr() const { return TabList; }

int32_t KiriTabBar::TabCount() const { return int32_t(TabList.size()); }

void KiriTabBar::forgetItem(KiriTabItem* item) {
    if (DraggingTabItem == item) DraggingTabItem = nullptr;
    // A remembered index may now point at a different tab, so it is dropped.
    LastFocusIndex = -1;
    // Handlers of TabRemoved may still hold the item: it goes once control returns to the loop.
    item->deleteLater();
}

void KiriTabBar::RemoveTab(int32_t index) {
    // The last remaining tab cannot be removed, so a bar that has opened keeps at least one.
    if (index < 0 || index > TabCount() - 1 || TabCount() <= 1) return;
    KiriTabItem* tab = TabList[size_t(index)];
    if (Event_TabRemoving(tab, Index)) return;
    TabList.erase(TabList.begin() + index);
    // Removing the selected tab selects the one that moves into its place, or the new last tab:
    // with three tabs and Index 2, it becomes 1. TabChanged is not raised for this.
    if (index == Index)
        Index = std::min(Index, TabCount() - 1);
    else if (index < Index)
        --Index;
    emit TabRemoved(tab);
    forgetItem(tab);
}

void KiriTabBar::TabReorder(int32_t from, int32_t to) {
    const int32_t n = TabCount();
    if (from == to || from < 0 || from >= n || to < 0 || to >= n) return;
    KiriTabItem* tab = TabList[size_t(from)];
    TabList.erase(TabList.begin() + from);
    // The target counts positions after the removal, so to = n - 1 puts the tab at the end.
    TabList.insert(TabList.begin() + to, tab);
    if (from == Index)
        Index = to;
    else if (from < Index && Index <= to)
        --Index;
    else if (to <= Index && Index < from)
        ++Index;
    emit TabReordered(tab, from, to);
}

void KiriTabBar::TabTearoff(int32_t index, KiriTabBar* destination, int32_t insertAt) {
    if (destination == this) return;
    KiriTabItem* tab = GetAt(index);
    if (!tab) return;
    // The insert position is checked only when there is a destination; a null one passes through
    // to the signal, which is all this method does.
    if (destination && (insertAt < 0 || insertAt > destination->TabCount())) return;
    emit TabTearoff(tab, index, destination, insertAt);
}

// ---- Hit tests ----

int32_t KiriTabBar::TabIndexAtPoint(int32_t x) const {
    for (int32_t i = 0; i < TabCount(); ++i) {
        const KiriTabItem* t = TabList[size_t(i)];
        // Both edges count, which closes the one-pixel gap between tabs: a tab at 1 with width 120
        // takes 1 to 121 and the next starts at 122. Left is the final place, so hits ignore a
        // slide in progress.
        if (t->Left <= x && x <= t->Left + t->Width) return i;
    }
    return -1;
}

int32_t KiriTabBar::SysTabIndexAtPoint(int32_t x) const {
    for (size_t i = 0; i < SysTabList.size(); ++i) {
        const KiriTabItem* t = SysTabList[i];
        if (t->Left <= x && x <= t->Left + t->Width) return int32_t(i);
    }
    return -1;
}

int32_t KiriTabBar::IndexOf(const KiriTabItem* tab) const {
    const auto it = std::find(TabList.begin(), TabList.end(), tab);
    return it == TabList.end() ? -1 : int32_t(it - TabList.begin());
}

KiriTabItem* KiriTabBar::TabAtPoint(int32_t x) const {
    const int32_t i = TabIndexAtPoint(x);
    if (i >= 0) return TabList[size_t(i)];
    const int32_t s = SysTabIndexAtPoint(x);
    return s >= 0 ? SysTabList[size_t(s)] : nullptr;
}

// ---- Layout and drawing ----

void KiriTabBar::Paint() {
    Arrange();
    _Paint();
}

void KiriTabBar::placeItem(KiriTabItem* item, int32_t x) {
    // Comparing with the logical place lets Arrange run repeatedly without restarting a slide
    // already heading there.
    if (x == item->Left) return;
    const int32_t old = item->Left;
    // The duration grows with the distance, so 100 pixels give 201; the added 1 keeps it above
    // zero.
    TweenContainer()->TweenFor(item, QStringLiteral("PhysicalLeft"))->StartTween(old, x, std::abs(x - old) / 0.5 + 1);
    item->Left = x;
}

void KiriTabBar::Arrange() {
    const int32_t n = TabCount();
    // Before the first tab exists there is nothing to share the width among.
    if (n == 0) return;
    KiriTabItem* sel = CrTab();
    int32_t s = 0;
    for (const KiriTabItem* t : SysTabList) s += t->Width + 1;
    // With width 500, one system tab of width 20 and five tabs, s is 21 and each tab gets (500 -
    // 21 - 4) / 5 = 95. Three tabs would get 159 and are capped at 120.
    int32_t w = int32_t((width() - s - (n - 1)) / double(n));
    if (w > 120) w = 120;
    int32_t x = 1;
    for (KiriTabItem* t : TabList) {
        placeItem(t, x);
        t->Width = w;
        t->Height = height() - 3;
        t->IsSelected = t == sel;
        x += w + 1;
    }
    for (KiriTabItem* t : SysTabList) {
        placeItem(t, x);
        t->Height = height() - 3;
        t->IsSelected = false;
        x += t->Width + 1;
    }
    TweenContainer()->Start(50);
}

void KiriTabBar::SettleTabs() {
    for (KiriTabItem* t : TabList) t->PhysicalLeft = t->Left;
    for (KiriTabItem* t : SysTabList) t->PhysicalLeft = t->Left;
    if (_TwCont) {
        _TwCont->SetAllDuration(0);
        _TwCont->Update();
        _TwCont->Stop();
        // Repeated because finishing the tweens can write PhysicalLeft again.
        for (KiriTabItem* t : TabList) t->PhysicalLeft = t->Left;
        for (KiriTabItem* t : SysTabList) t->PhysicalLeft = t->Left;
    }
    _Paint();
}

void KiriTabBar::_Paint() {
    const int w = width(), h = height();
    if (w < 1 || h < 1) return;
    // The two pictures alternate, so after a resize each is replaced in its own turn, over two
    // paints.
    if (!m_backImg || m_backImg->Width() != w || m_backImg->Height() != h) {
        m_backImg = Picture::New(w, h, 32);
        if (!m_backImg) return;
        ++m_barPicturesMade;
    }
    Graphics& g = m_backImg->Graphics();
    if (!Event_PaintBackground(g)) {
        g.SetForeColor(BackgroundColor);
        g.FillRect(0, 0, w, h);
    }
    for (KiriTabItem* t : TabList) t->Paint(g);
    for (KiriTabItem* t : SysTabList) t->Paint(g);
    KiriTabItem* sel = CrTab();
    // Without a visible selected tab the band gets null.
    if (sel && !sel->Visible) sel = nullptr;
    if (m_sepBar) m_sepBar->Paint(g, {0, h - 3, w, 3}, sel);
    std::swap(LastImg, m_backImg);
    update();
}

void KiriTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (LastImg)
        painter.drawImage(0, 0, LastImg->Image());
    else
        painter.fillRect(rect(), BackgroundColor.ToQColor());
}

bool KiriTabBar::Event_PaintBackground(Graphics&) { return false; }

bool KiriTabBar::Event_TabRemoving(KiriTabItem*, int32_t) { return false; }
