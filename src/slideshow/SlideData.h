#pragma once
// The slide list: the slides of a show in order, the current index and the end mark.
//
// SlideObj is one slide: its file, the transition into it (0 none, 1000 cross-fade, else a wipe
// code), that transition's length in ticks (never below 5) and the background colour.
// SlideData appends slides (AddSlideObj answers true when it refused one), moves the current
// index (GetSObjAtIndex) and opens a slide's picture composed at a size (OpenSObjListPicAtIndex):
// the background colour, the picture scaled by min(width / w, height / h, 2) held in single
// precision, centred with the offsets' fractions dropped, drawn into (x, y, width - 2x,
// height - 2y); a picture with transparency is laid over the background colour (its alpha kept
// up to that point). The decode is scaled to the size drawn and bounded by the pixel budget; a file that
// is gone, damaged, too large or no picture gives a null picture and is no error.
//
// ComposeSlide is the pure form any thread may call (the player's prefetch worker does); the list
// itself belongs to the main thread. Failures are logged under "SlideData".
#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/Color.h"
#include "framework/FolderItem.h"

class SlideObj {
public:
    SlideObj(const FolderItem& file, int32_t effect, int32_t lengthTicks, Color color);

    FolderItem PicF;
    int32_t EffectID = 0;
    int32_t EffectLengthMillSec = 0;  // ticks, whatever the name says
    Color BackColor;
};
using SlideObjPtr = std::shared_ptr<SlideObj>;

class SlideData {
public:
    bool EOL() const { return EndOfList; }
    int32_t NowSObjIndex() const { return NowIndex; }
    // True when refused (no file, or it does not exist).
    bool AddSlideObj(const FolderItem& file, int32_t effect, int32_t lengthTicks, Color color);
    SlideObjPtr GetSObjAtIndex(int32_t index);
    int32_t GetSObjCount() const { return int32_t(SObjList.size()); }
    // Null when there is no such slide or its picture does not open; a size below 1 gives the
    // decoded picture at its own size (over the background colour where it is transparent).
    QImage OpenSObjListPicAtIndex(int32_t index, int32_t width, int32_t height);
    bool SOL() const { return NowIndex <= 0; }

    // Where the composed pictures come from: by default ComposeSlide on the calling thread; the
    // player puts in its prefetch.
    std::function<QImage(int32_t index, const SlideObj& slide, QSize size)> Opener;

    // The composition of a file at a size (any thread). maxPixels bounds the decode; a set cancel
    // flag stops it (null picture).
    static QImage ComposeSlide(const FolderItem& file, Color back, int32_t width, int32_t height, int64_t maxPixels,
                               const std::atomic<bool>* cancel = nullptr);
    // A picture drawn at `place` over a picture of `size` filled with the background colour: its
    // transparent parts show that colour (opaque result).
    static QImage OverBackground(const QImage& picture, Color back, QSize size, QRect place);
    // The placement of a w x h picture in a box: (x, y, drawn width, drawn height).
    static QRect Placement(int32_t w, int32_t h, int32_t width, int32_t height);

    std::vector<SlideObjPtr> SObjList;

protected:
    bool EndOfList = false;
    int32_t NowIndex = 0;
};
