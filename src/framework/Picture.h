#pragma once
// The framework picture: 32-bit pixels in a QImage (Format_ARGB32, every pixel opaque) and an
// optional mask, itself a Picture over a Format_Grayscale8 image of the same size (white is
// transparent, black opaque, grey in between). A new picture starts white; a new mask starts
// black, so making a mask does not change what the picture shows.
//
// Ownership: pictures are shared through std::shared_ptr (they travel in Variants); a picture
// owns its mask and its drawing object. Threads: QImage only, so any thread may make and draw
// pictures, but one picture is used by one thread at a time (the caller's duty).
// Failure: New and FromQImage answer nullptr for a side below 1 or when memory runs out.
#include "framework/Graphics.h"
#include "framework/Object.h"

#include <QImage>
#include <cstdint>
#include <memory>

class Picture;
using PicturePtr = std::shared_ptr<Picture>;

class Picture : public Object, public RuntimeCounted<Picture> {
public:
    // Use New(); public only for std::make_shared. A picture whose allocation failed is IsNull().
    Picture(int width, int height, bool isMask);
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() override;

    QString ClassName() const override { return QStringLiteral("Picture"); }

    // The colour the picture views lay behind a picture's transparent parts (a mid grey): what
    // the user sees there, and so what a transparent picture is laid on where a result must be
    // opaque (a JPEG, a BMP).
    static constexpr Color kShownBackdrop = Color(128, 128, 128);

    // A white picture of the given size. The depth is accepted as the framework gives it; every
    // picture holds 32-bit pixels.
    static PicturePtr New(int width, int height, int depth = 32);
    // A picture with the image's pixels. An alpha channel that is not fully opaque becomes the
    // mask (alpha 255 black, alpha 0 white); the colours stay as they are, unpremultiplied. An
    // ARGB32 image handed over alone is made opaque in place, without a copy.
    static PicturePtr FromQImage(QImage image);

    bool IsNull() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    // 32 for pictures, 8 for masks.
    int Depth() const { return m_isMask ? 8 : 32; }
    bool IsMask() const { return m_isMask; }
    // Bytes held by the pixels of the picture and its mask.
    int64_t SizeInBytes() const;

    // The drawing object of this picture. It keeps its colour, pen and font between calls and
    // lives as long as the picture.
    ::Graphics& Graphics() { return *m_graphics; }

    // Where the levels of a new mask come from: a Grayscale8 image of the size asked for, its
    // levels not yet set, or a null image for a plain one. The application installs the pixel
    // pool at start-up, so that a large mask lies on large pages and its buffer serves the next
    // picture, as the colours' do. Without one, or where it gives nothing, a plain image. Install
    // before pictures are made on other threads.
    using LevelsMaker = QImage (*)(QSize size);
    static void SetLevelsMaker(LevelsMaker maker);

    // The mask; with create, one is made (all black) when the picture has none. A mask has no
    // mask of its own: nullptr for a mask picture.
    PicturePtr Mask(bool create = true);
    bool HasMask() const { return m_mask != nullptr; }
    // Drops the mask: the picture becomes fully opaque.
    void RemoveMask() { m_mask.reset(); }
    // Makes `levels` the mask as they stand (Format_Grayscale8 of the picture's size), shared, not
    // copied: for a maker that writes every level itself and so needs no black fill first (a
    // pooled, unfilled buffer), or that hands on levels it already has. False, and nothing
    // changed, for another format or size, or on a mask picture.
    bool SetMaskLevels(QImage levels);
    // Makes the mask from another picture: its grey levels, drawn at (0, 0) at its own size over
    // an all-black mask. Ignored on a mask picture.
    void ApplyMask(const Picture& maskSource);

    // The pixels (ARGB32, opaque; Grayscale8 for a mask). Writers keep the size and the format.
    const QImage& Image() const { return m_image; }
    QImage& Image() { return m_image; }
    // Whether every pixel's alpha is full (the mask is not looked at). The answer is kept until
    // the pixels change, so a picture checked on the thread that made it is not scanned again
    // where it is drawn.
    bool PixelsOpaque() const;
    // The picture as ARGB32 with the mask applied as alpha (opacity = 255 - mask level); the
    // image itself, shared, when there is no mask. A mask picture gives itself in ARGB32.
    QImage ToQImageWithAlpha() const;

    // Deep pixels: the same picture at 16 bits a component (Format_RGBA64, RGBX64 or
    // Grayscale16, straight alpha), kept beside the 8-bit pixels when it was read from a deeper
    // file, for the writers that keep the depth. They hold only as long as the 8-bit pixels and
    // the mask are the ones they were set with: any change of those (a write through Image(), a
    // new or dropped mask) leaves DeepPixels null, so a step that cannot work at 16 bits needs
    // no care. Setting an image of another size or format clears them.
    void SetDeepPixels(QImage deep);
    QImage DeepPixels() const;
    // A deep copy with the mask (and the deep pixels); nullptr when memory runs out.
    PicturePtr Clone() const;
    // The framework's transparent picture: a copy in which pure white pixels (255, 255, 255) are
    // not drawn (mask white); the other pixels keep the opacity they had. nullptr for a mask
    // picture or when memory runs out.
    PicturePtr WithWhiteTransparent() const;
    // A width x height picture filled with the colour whose mask is filled with the grey level:
    // drawn over something it lays the colour over it at (255 - maskLevel) / 255 opacity (128
    // gives the half-dark veil of a dragged item). nullptr for a side below 1.
    static PicturePtr NewVeil(int width, int height, Color color, int maskLevel);
    // A new picture of the part (x, y, w, h) with the same part of the mask; the part outside
    // this picture stays white and, with a mask, transparent. nullptr for an empty part.
    PicturePtr CopyRect(int x, int y, int w, int h) const;

private:
    friend class ::Graphics;
    // A mask's levels of the size, unset: from the installed LevelsMaker, else a plain image
    // (null when memory runs out).
    static QImage NewLevels(QSize size);
    // The part as ARGB32 with the mask as alpha (a mask picture: its grey levels, opaque).
    QImage partWithAlpha(const QRect& part) const;
    // The part's opacity as black ARGB32 pixels; a null image when there is no mask.
    QImage partSilhouette(const QRect& part) const;

    QImage m_image;
    // The pixels' cache key when they were last found opaque (0: not known).
    mutable qint64 m_opaqueKey = 0;
    PicturePtr m_mask;
    // The deep pixels and the cache keys of the pixels and the mask they were set with.
    QImage m_deep;
    qint64 m_deepOf = 0;
    qint64 m_deepMaskOf = 0;
    std::unique_ptr<::Graphics> m_graphics;
    bool m_isMask = false;
};
