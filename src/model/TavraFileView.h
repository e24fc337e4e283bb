#pragma once
// TavraFileView: the drawn cell of one file item in the folder views: a square image area of
// ImgSize points with the item's name below it (ImgSize above 48) or beside it (48 or less).
// The owner (thumbnail grid, side-bar folder preview, printing) sets Left, Top, Width, Height
// and ImgSize, asks the cell for its size rules and hit tests, and for its picture (BG, the
// cached masked picture, built by the picture side of the cell).
//
// The layout (Position) is worked out anew by MinWidth and MinHeight (and by the picture
// builders); the areas and hit tests use the value the last of them left. The geometry itself
// is FileCellGeometry's. Styles come from CellStyleGraphics for "app.folderView.panel", or
// "app.folderView.panel.pickup" while ShouldDrawAsPickup is set; each drawer is made on first
// use and kept for the cell's life.
//
// Ownership: a TavraFile holds its cell by shared_ptr; the cell owns its picture and drawers.
// Threads: main thread (the side-bar preview uses cells of its own on its worker). HasChanged
// and ImgSize are atomic: thumbnail workers set the one and read the other. A worker may also
// release the cached picture (ReleaseImg, through TavraFile::ReleasePreview): BG is guarded by
// BGMutex, which is never held while a picture is built.
// Failures: the hit tests without a cached picture raise NilObjectException when the measuring
// picture cannot be made; nothing else here fails.
#include "framework/Runtime.h"
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "framework/Picture.h"
#include "model/FileCellContent.h"
#include "model/FileCellGeometry.h"
#include "model/VirtualControl.h"

class CellStyleGraphics;
class TavraFile;

class TavraFileView : public VirtualControl, public RuntimeCounted<TavraFileView> {
public:
    TavraFileView();
    ~TavraFileView() override;

    // Operations after those of VirtualControl, in the order of the class's table.

    // ImgSize + 14 with the name below the image, ImgSize + 106 beside it.
    virtual int32_t MinWidth();
    // ImgSize + textSize + 13 with the name below the image, ImgSize + 6 beside it.
    virtual int32_t MinHeight();
    // Drops the cached picture and marks the cell changed.
    virtual void ReleaseImg();
    // Marks the cell changed: its picture is built again at the next request.
    virtual void Update();
    // Whether a point (relative to Left and Top) hits the drawn item: with a cached picture,
    // where its mask is not white; without one, in the image area or in the name area of 25
    // spaces, edges included.
    virtual bool IsPointSelectable(int32_t x, int32_t y);
    // The largest image size for the current rectangle: min(Height - textSize - 11, Width - 14).
    virtual int32_t MaxImgSize();
    // Whether a point (relative to Left and Top) hits the name area of 22 spaces, edges
    // included; the cached picture and the item's name play no part.
    virtual bool IsPointNameEdit(int32_t x, int32_t y);

    // The cell picture of the item at the cell's Width x Height.
    virtual PicturePtr GetImgView(TavraFile& item);
    // The cell picture of the item at width x height: the cached one while it is still valid,
    // else one built from what the item has now (its loaded preview, else its icon centred at
    // half the image size, which sets the item's IconSize; its name, selection and label) and
    // cached. Never loads a preview. Null as BuildImgView; an error is logged under "TvFView".
    virtual PicturePtr GetImgView(TavraFile& item, int32_t width, int32_t height);
    // The item drawn straight into g with the cell's top left corner at (x, y), as PlotContent.
    // The image is made at the pixel size of the resolution (ImgSize x resolution / 72): with
    // load, a preview made at that size; else the loaded preview; else the icon centred on a
    // square of that size. Errors reach the caller.
    virtual void PlotImgView(Graphics& g, TavraFile& item, int32_t x, int32_t y, int32_t width, int32_t height,
                             bool load, int32_t resolution);

    // The cell picture of the content at width x height, with its mask: the cached one while it
    // is still valid (same size and selection, HasChanged false), else a new one, cached. Null
    // for a size below 1, when no picture can be made, or after a failure (logged under
    // "TvFView"); the next request then builds again. Never loads anything.
    PicturePtr BuildImgView(const FileCellContent& content, int32_t width, int32_t height);
    // The same content drawn straight into g with the cell's top left corner at (x, y), without
    // mask or cache. Errors reach the caller.
    void PlotContent(Graphics& g, const FileCellContent& content, int32_t x, int32_t y, int32_t width,
                     int32_t height);
    // Whether the cell's style frames the image (a frame lays out the image's whole square).
    bool FramesImage();
    // What the cell shows of the item; image is the fallback icon square of `side` pixels when
    // no preview is given (which sets the item's IconSize), without the icon unless `icon`.
    FileCellContent ContentOf(TavraFile& item, const PicturePtr& preview, int32_t side, bool icon = true);

    // Side of the square image area in points; set by the owner.
    std::atomic<int32_t> ImgSize{0};
    // Grows by one each time any cell is marked changed: a drawer that knows the value from its
    // last pass knows that no cached picture it drew has been marked since.
    static uint64_t ChangeEpoch();
    // A changed mark that also moves ChangeEpoch when set; reads and writes as an atomic bool.
    class ChangeMark {
    public:
        void store(bool changed);
        bool load() const { return Flag.load(); }
        ChangeMark& operator=(bool changed) {
            store(changed);
            return *this;
        }
        operator bool() const { return Flag.load(); }

    private:
        std::atomic<bool> Flag{false};
    };
    // The cached picture must be built again at the next request.
    ChangeMark HasChanged;
    // Set by the thumbnail grid and the pickup folder; the cached picture has its mask anyway.
    bool ShouldUseMask = false;
    // Draw in the pickup style (its own package, the name in italics).
    bool ShouldDrawAsPickup = false;

protected:
    // The Open hook: marks the cell changed.
    void Open() override;
    // The style drawer of the current kind (pickup or plain), made on first use.
    // The drawer of the cell's package; nullptr while no styles are in place.
    virtual CellStyleGraphics* StyleGraphics();

    // The style's "textSize" (0 when the drawer has no style).
    int32_t StyleTextSize();

    // The cached cell picture with its mask; null until built. Guarded by BGMutex.
    PicturePtr BG;
    mutable std::mutex BGMutex;

private:
    // The image area and the name area of a text, measured with g's current font and size.
    FileCellGeometry::CellArea GetImgAria(Graphics& g) const;
    FileCellGeometry::CellArea GetTextAria(Graphics& g, const QString& text) const;
    // Measures on a new 1 x 1 picture at the style's text size in the default font: whether the
    // point is in the name area of `spaces` spaces or, with withImage, in the image area.
    bool hitsMeasuredAreas(int32_t x, int32_t y, int spaces, bool withImage);
    // Draws the content into g (and, when given, the opaque parts into the mask's drawing object
    // m), the cell's corner at (x, y). cellPicture is the picture g draws on, for a template.
    void drawContent(Graphics& g, Graphics* m, const PicturePtr& cellPicture, const FileCellContent& content,
                     int32_t x, int32_t y);

    // The cached picture when it is still valid for the selection and size; else null.
    PicturePtr CachedFor(bool selected, int32_t width, int32_t height);

    bool LastIsSelected = false;
    std::unique_ptr<CellStyleGraphics> SG;
    std::unique_ptr<CellStyleGraphics> SGPickup;
    int32_t Position = FileCellGeometry::kNameBelow;
};
