#pragma once
// The folder window's main panel as the window sees it: the thumbnail grid or the single-picture
// panel, driven only through these operations. Item numbers are 1-based folder numbers.
//
// Contract kept by every panel: ChangeSize, SetFirstNum and SetFolder only store (the window calls
// Redraw afterwards); CrFolder never answers null; ViewRange is (first shown number, numbers in
// view); GetXCount and GetYCount answer at least 1, since the window divides by the columns.
// Threads: main thread. Failures: nothing is caught here; an exception reaches the caller.
#include <QString>

#include <cstdint>
#include <memory>

#include "foundation/Coodinates.h"

class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class QWidget;
class ViewerInterface;

class TavraPanelBaseIF {
public:
    virtual ~TavraPanelBaseIF() = default;

    // Edge of a cell's picture in pixels (the page's icon size).
    virtual void ChangeSize(int32_t size) = 0;
    virtual void ClosePanel() = 0;
    virtual int32_t Count() = 0;
    virtual TavraFolderPtr CrFolder() = 0;
    // Whether the panel holds this very folder; before its first SetFolder it holds none (and,
    // unlike CrFolder, nothing is logged).
    virtual bool HoldsFolder(const TavraFolderPtr& folder) const = 0;
    virtual int32_t GetImgSize() = 0;
    virtual int32_t GetXCount() = 0;
    virtual int32_t GetYCount() = 0;
    // A key as a framework key text; true when the panel used it.
    virtual bool PostKeyEvent(const QString& key) = 0;
    virtual void Redraw() = 0;
    virtual void SetFolder(const TavraFolderPtr& folder) = 0;
    virtual Coodinates::sRange ViewRange() = 0;
    virtual std::shared_ptr<ViewerInterface> ViewerSelfInterface() = 0;
    virtual void SetViewerSelfInterface(const std::shared_ptr<ViewerInterface>& viewer) = 0;
    virtual int32_t FirstNum() = 0;
    virtual void SetFirstNum(int32_t number) = 0;
    // The panel itself, for the window's layout and its tab thumbnail.
    virtual QWidget* ViewObject() = 0;

protected:
    TavraPanelBaseIF() = default;
    TavraPanelBaseIF(const TavraPanelBaseIF&) = default;
    TavraPanelBaseIF& operator=(const TavraPanelBaseIF&) = default;
};
