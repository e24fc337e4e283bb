#pragma once
// A tab strip: a row of equal tabs (KiriTabItem) that slide into place when the row changes,
// the system tabs after them (an add-tab item by default) and a separator band along the bottom
// that stays open under the selected tab. The bar owns its items and the selected index, turns
// presses into selection, close-box clicks and tab drags, switches tabs while something is
// dragged over it and keeps a process-wide registry of live bars by group name, so that a tab
// dragged out of one bar can be dropped into another bar of the same group.
//
// The bar never moves a tab between bars: its owner answers TabTearoff (and the other signals)
// and calls back into the bar. Signals are the events an owner listens to; the events that
// answer a Boolean (Event_PaintBackground, Event_TabRemoving) are virtual hooks.
//
// Opening: Event_Open() (run by the first show, or called by the owner) registers the bar and
// makes the first tab, the add-tab item and the separator band. Closing its window, or
// destroying the bar, takes it out of the registry.
//
// Drawing: _Paint renders into a back picture of the bar's size (reused while the size stays)
// and swaps it with the shown one, so the screen only ever shows a finished picture. Layout
// (Arrange) runs only in Paint. Main thread only.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/Color.h"
#include "framework/Picture.h"
#include "model/ClickInfo.h"

class Graphics;
class KiriTabItem;
class KiriTabSepBar;
class KiriTweenContainer;
class QMimeData;

class KiriTabBar : public QWidget {
    Q_OBJECT
public:
    explicit KiriTabBar(QWidget* parent = nullptr);
    ~KiriTabBar() override;

    // The control's opening: registers the bar, makes the first tab (selected), the add-tab item
    // and the separator band, raises Open and paints. Runs once; later calls do nothing. An owner
    // that sets the first tab up at once and paints the bar then opens it without painting: the
    // tab is not drawn before it shows what it stands for.
    void Event_Open(bool paint = true);
    bool IsOpen() const { return m_opened; }

    virtual void InsertNewTab(bool select, int32_t at);
    virtual void ChangeTab(int32_t index);
    virtual int32_t CrIndex() const;
    virtual KiriTabItem* CrTab() const;
    // A copy of the tab list.
    virtual std::vector<KiriTabItem*> GetTabArr() const;
    virtual int32_t TabCount() const;
    virtual void RemoveTab(int32_t index);
    // Arranges, then draws.
    virtual void Paint();
    virtual int32_t TabIndexAtPoint(int32_t x) const;
    virtual int32_t IndexOf(const KiriTabItem* tab) const;
    virtual KiriTabItem* TabAtPoint(int32_t x) const;
    // Draws the bar in its current layout. Reached by name from the tween container.
    Q_INVOKABLE virtual void _Paint();
    virtual void TabReorder(int32_t from, int32_t to);
    virtual void TabTearoff(int32_t index, KiriTabBar* destination, int32_t insertAt);

    const std::vector<KiriTabItem*>& SysTabs() const { return SysTabList; }
    KiriTabSepBar* SepBar() const { return m_sepBar.get(); }
    // The last finished picture (what the control shows); null before the first _Paint.
    const PicturePtr& LastPicture() const { return LastImg; }
    // Ends every slide at once: each tab stands at its logical place.
    void SettleTabs();
    // Bar-sized pictures made so far (tells that painting reuses its buffers).
    int64_t BarPicturesMade() const { return m_barPicturesMade; }

    // The live, open bars whose group equals group (letter case ignored), in the order they opened.
    static std::vector<KiriTabBar*> GetInstances(const QString& group);

    Color BackgroundColor = Color::FromUInt32(0xEEEEEE);
    QString TabGroup;

    // The mouse in bar coordinates (the widget's Qt events call them).
    virtual bool Event_MouseDown(int32_t x, int32_t y);
    virtual void Event_MouseDrag(int32_t x, int32_t y);
    virtual void Event_MouseUp(int32_t x, int32_t y);
    virtual void Event_MouseMove(int32_t x, int32_t y);
    virtual void Event_DragOver(int32_t x, int32_t y);
    // A drop at bar x: raises DropObject when it lands on a tab.
    virtual void Event_DropObject(const QMimeData* item, int32_t x, int32_t action);

signals:
    void TabAdded(KiriTabItem* tab);
    void TabChanged(KiriTabItem* previous, KiriTabItem* current);
    void TabRemoved(KiriTabItem* tab);
    void Open();
    void DropObject(const QMimeData* item, int32_t index, int32_t action);
    void TabReordered(KiriTabItem* tab, int32_t from, int32_t to);
    void TabTearoff(KiriTabItem* tab, int32_t index, KiriTabBar* destination, int32_t insertAt);

protected:
    // True when the hook has drawn the background.
    virtual bool Event_PaintBackground(Graphics& g);
    // True cancels the removal; index is the selected index at that moment.
    virtual bool Event_TabRemoving(KiriTabItem* tab, int32_t index);
    virtual void Event_Close();

    virtual int32_t SysTabIndexAtPoint(int32_t x) const;
    virtual KiriTabItem* NewTabItem();
    virtual KiriTabItem* NewAddTabItem();
    virtual std::unique_ptr<KiriTabSepBar> NewSepBar();
    KiriTweenContainer* TweenContainer();
    // Begins carrying the item after a drag out of the held state (drag window, or a system drag
    // where windows cannot follow the pointer).
    virtual void StartTabDrag(KiriTabItem* item);

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    int32_t Index = 0;
    std::vector<KiriTabItem*> TabList;
    std::vector<KiriTabItem*> SysTabList;

private:
    KiriTabItem* GetAt(int32_t index) const;
    void Arrange();
    void placeItem(KiriTabItem* item, int32_t x);
    void _RegistInstance();
    void _UnRegistInstance();
    void forgetItem(KiriTabItem* item);
    // The drop of a tab carried by a system drag (the fallback where windows cannot follow the
    // pointer); true when the data was such a tab.
    bool dropCarriedTab(const QMimeData* data, int32_t x);

    int32_t LastFocusIndex = -1;
    PicturePtr LastImg;
    PicturePtr m_backImg;
    std::unique_ptr<KiriTabSepBar> m_sepBar;
    KiriTweenContainer* _TwCont = nullptr;
    int32_t DragMode = 0;
    QPointer<KiriTabItem> DraggingTabItem;
    std::optional<ClickInfo> DragPoint;
    bool m_opened = false;
    bool m_pressTaken = false;
    bool m_windowClosing = false;
    QPointer<QWidget> m_watchedWindow;
    int64_t m_barPicturesMade = 0;

    friend class KiriTabCarriedDrag;
};
