#pragma once
// The size rule: a box (Width x Height, in percent of the picture's sides or in pixels), how the
// picture is placed on it (ResizeMethod: Stretch, Fit keeping the proportions inside the box,
// Fill keeping them over the whole box) and whether the canvas follows the scaled picture
// instead of the box (ClipMethod: Trim with Fit cuts the margins off, Extend with Fill keeps
// what would overflow). For a picture it computes the canvas size and the image size, each
// rounded half up (GetSizeFor), and makes the resized picture: the source scaled to the image
// size and centred on a new canvas (Resize, PicEditResample: Lanczos-3 on premultiplied pixels;
// Fit margins stay white, a new picture's pixels).
//
// Archives as a dictionary signed "class:PictureResizer" with "ClipMethod", "ResizeMethod",
// "Unit" (Int32), "Width", "Height" (Double) and "OnlyCondense" (Boolean), and as that
// dictionary's archive text; the resize step and the "PictureResizer" editing settings keep the
// text under "Resizer". OnlyCondense is carried and used by no computation.
//
// Archives come from outside: every number reaches Int32 through Int32Of (saturating, not a
// number as 0), so no stored value can overflow a size. Canvases the program cannot hold are
// refused like sizes below one pixel: a side above kMaxSide or more pixels than the picture
// budget (OSLib::PixelBudget).
//
// Failure: Resize answers nullptr for a null picture (silently), for a size it refuses and when
// no picture can be made (both logged with the sender "PictureResizer"); InitWithArchiveDict never
// raises (it logs); InitWithArchive raises only what reading the archive text raises.
// Threads: a rule is used by one thread at a time; Resize runs on the caller's thread (the
// resize step's worker) and spreads its rows over the editing pool.
#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

#include "foundation/Coodinates.h"
#include "framework/Dictionary.h"
#include "framework/Object.h"
#include "framework/Picture.h"
#include "settings/Archivable.h"

class PictureResizer;
using PictureResizerPtr = std::shared_ptr<PictureResizer>;

class PictureResizer : public Object, public Archivable {
public:
    enum eResizeMethod : int32_t { Stretch = 0, Fit = 1, Fill = 2 };
    enum eUnit : int32_t { Percent = 0, Pixels = 1 };
    enum eClipMethod : int32_t { None = 0, Trim = 1, Extend = 2 };

    // The longest canvas side the program makes.
    static constexpr int32_t kMaxSide = 32767;

    // Every field at its initial value: Stretch, 0 x 0, Percent, None, OnlyCondense false.
    PictureResizer() = default;
    PictureResizer(double width, double height, int32_t resizeMethod, int32_t unit, int32_t clipMethod);
    ~PictureResizer() override = default;

    QString ClassName() const override { return QStringLiteral("PictureResizer"); }

    // Fields. ResizeMethod and Unit may hold other numbers (from archives): such a rule gives
    // zero sizes.
    int32_t ResizeMethod = Stretch;
    double Width = 0.0;
    double Height = 0.0;
    int32_t Unit = Percent;
    int32_t ClipMethod = None;
    bool OnlyCondense = false;

    // The resized picture (new, 32-bit; the argument is never changed), or nullptr.
    virtual PicturePtr Resize(const PicturePtr& picture);
    // The canvas and image sizes for the picture; a null picture leaves both as they were.
    virtual void GetSizeFor(const PicturePtr& picture, Coodinates::sSize& cSize, Coodinates::sSize& iSize);

    QByteArray Archive() override;
    void InitWithArchive(const QByteArray& archive) override;
    DictionaryPtr ArchiveAsDict();
    void InitWithArchiveDict(const DictionaryPtr& dict);

    // A Fit, Pixels, Trim rule for a maxWidth x maxHeight box: every picture scaled up or down to
    // the largest size of its proportions that fits, the result exactly that size. The flag is
    // taken and not kept.
    static PictureResizerPtr CreateMaxPixelResizer(int32_t maxWidth, int32_t maxHeight, bool flag);

    // The sizes GetSizeFor computes for a picture of that size (the computation itself).
    void SizesFor(int32_t pictureWidth, int32_t pictureHeight, Coodinates::sSize& cSize,
                  Coodinates::sSize& iSize) const;
    // Whether Resize makes a picture of such sizes: every side at least 1, the canvas's sides at
    // most kMaxSide and its pixels within the picture budget.
    static bool IsDrawable(const Coodinates::sSize& cSize, const Coodinates::sSize& iSize);

    // What Resize of `picture` would show when drawn at `scale`, made from `reduced` (a reduced
    // copy of `picture`) without making the full-size result: the canvas at that scale (each side
    // the whole pixels of side x scale, at least 1) with the image placed and scaled as Resize
    // places it. The sizes come from GetSizeFor of `picture`; refused (with Resize's log) and
    // nullptr where Resize would refuse.
    PicturePtr ResizePreview(const PicturePtr& picture, const PicturePtr& reduced, double scale);

    // The program's Double to Int32: the fraction dropped toward zero, values beyond the range
    // held at its ends, not a number as 0.
    static int32_t Int32Of(double value);

    // The log sender of the rule's messages.
    static QString LogSender() { return QStringLiteral("PictureResizer"); }

private:
    // Logs the refusal of sizes ("Invalid Size : CSize=[...],ISize=[...]").
    static void LogInvalidSize(const Coodinates::sSize& cSize, const Coodinates::sSize& iSize);
};
