#pragma once
// The common base of the folder window's grid panels: it keeps the window's viewer, the folder
// shown and the number of the first item shown, answers the layout questions with neutral values
// (0, an empty range) and turns what only a concrete panel can do into four hooks: the folder is
// about to be released, a key arrived, the folder changed, a redraw was asked for. Only
// subclasses are placed in a window (the window divides by GetXCount).
//
// Ownership: a child widget of its window; it holds the viewer and the folder strongly (the
// viewer's Close ends the cycle through the window). Threads: main thread only.
// Failures: CrFolder without a folder logs an error and answers a new empty folder it does not
// keep; nothing else here fails.
#include <QWidget>

#include <cstdint>
#include <memory>

#include "panels/TavraPanelBaseIF.h"

class TavraPanelBase : public QWidget, public TavraPanelBaseIF {
public:
    explicit TavraPanelBase(QWidget* parent = nullptr);
    ~TavraPanelBase() override;

    // Neutral answers, overridden by the grid.
    int32_t GetImgSize() override { return 0; }
    void ChangeSize(int32_t) override {}
    int32_t GetXCount() override { return 0; }
    int32_t GetYCount() override { return 0; }
    Coodinates::sRange ViewRange() override { return {}; }

    // The folder's Count (it lists the folder on first use); 0 without a folder.
    int32_t Count() override;
    TavraFolderPtr CrFolder() override;
    bool HoldsFolder(const TavraFolderPtr& folder) const override { return Folder == folder; }
    // Raises Event_FolderReleased with the old folder still held, stores the new one (also the
    // same object again), raises Event_FolderChanged, and records an existing folder in the
    // visited-folder history.
    void SetFolder(const TavraFolderPtr& folder) override;
    void Redraw() override { Event_RequestRedraw(); }
    bool PostKeyEvent(const QString& key) override { return Event_PostKey(key); }
    void ClosePanel() override {}
    std::shared_ptr<ViewerInterface> ViewerSelfInterface() override { return _ViewerSelfInterface; }
    void SetViewerSelfInterface(const std::shared_ptr<ViewerInterface>& viewer) override {
        _ViewerSelfInterface = viewer;
    }
    // Stored as given: 0, negative or past Count is for the drawing to clamp.
    int32_t FirstNum() override { return _FirstNum; }
    void SetFirstNum(int32_t number) override { _FirstNum = number; }
    QWidget* ViewObject() override { return this; }

    // The window's viewer, set once when the viewer opens the window.
    std::shared_ptr<ViewerInterface> _ViewerSelfInterface;

protected:
    // The hooks of the concrete panel; the base does nothing and uses no key.
    virtual void Event_FolderReleased() {}
    virtual bool Event_PostKey(const QString&) { return false; }
    virtual void Event_FolderChanged() {}
    virtual void Event_RequestRedraw() {}
    // The panel's own key-down: the key's framework text to PostKeyEvent (an override answers).
    virtual bool Event_KeyDown(const QString& key) { return PostKeyEvent(key); }

    void keyPressEvent(QKeyEvent* event) override;

    // The folder held, null before the first SetFolder (no log, unlike CrFolder).
    const TavraFolderPtr& HeldFolder() const { return Folder; }

private:
    TavraFolderPtr Folder;
    int32_t _FirstNum = 0;
};
