#pragma once
// What the open-picture registry, the opened pictures and the edit chain need of a picture
// window's tab strip and of the window around it. The real strip (PVTPanel, a widget) and the
// real window (WinPVT) implement these; tests use plain fakes.
//
// A strip keeps no list of its own: its tabs are the registry's items whose Panel() is the strip,
// in the registry's order (PVTDB_CountItemOnPanel / PVTDB_GetItemOnPanelAtIndex).
//
// Lifetime: a strip registers itself with PVTDB_RegistPanelSelf when it opens. When it closes it
// takes its items out of the registry (last tab first, PVTDB_RemoveItem), releases each of them
// (PVTItem::ReleaseFromPanel) and then calls PVTDB_UnRegistPanelSelf, all before it is destroyed,
// so that neither the registry nor an item ever holds a strip that is gone.
// Threads: main thread, except RedrawContents (see there).
#include <QString>

#include <cstdint>
#include <memory>

class PVTItem;
using PVTItemPtr = std::shared_ptr<PVTItem>;
class PVTStrip;
class QWidget;

// The picture window of a strip.
class PVTWindow {
public:
    virtual ~PVTWindow() = default;
    // Shows the window and brings it forward.
    virtual void ShowWindow() = 0;
    // Asks the window to close, as the close box does (a window holding tabs asks whether to close
    // them all); true when the window closed.
    virtual bool CloseWindow() = 0;
    // The window's title.
    virtual void SetWindowTitle(const QString& title) = 0;
    virtual QString WindowTitle() const = 0;
    // The window's tab strip.
    virtual PVTStrip* Strip() = 0;
    // Lays the window out again (the tab size changed).
    virtual void UpdateLayout() {}
    // The top-level widget, for the activation order; nullptr for a window without one.
    virtual QWidget* Widget() { return nullptr; }
};

// The tab strip of a picture window.
class PVTStrip {
public:
    virtual ~PVTStrip() = default;
    // The window that holds the strip; nullptr while it has none.
    virtual PVTWindow* StripWindow() = 0;
    // Attaches the item (PVTItem::LockToPanel), arranges the tabs and selects the new last tab.
    virtual void AddItem(const PVTItemPtr& item) = 0;
    // Selects the tab at the index; an index outside the tabs selects none.
    virtual void SelectAtIndex(int32_t index) = 0;
    // The selected tab's index; -1 when none is selected.
    virtual int32_t SelectionIndex() const = 0;
    // The number of tabs and the tab at an index, answered by the registry.
    int32_t Count() const;
    PVTItemPtr GetItemAtIndex(int32_t index) const;
    // The selected tab's item; nothing when no tab is selected.
    PVTItemPtr SelectedItem() const;
    // Draws the tabs again (a tab's name, picture or text changed). Main thread.
    virtual void Redraw() = 0;
    // Makes the window show the selected tab's picture again. May be called on any thread: the
    // real strip queues it to the main thread (a signal).
    virtual void RedrawContents() = 0;
};
