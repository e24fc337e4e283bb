#pragma once
// ImageTemplate: a theme's frame template, read from a template folder ("template.ppref",
// document name "Class:ImageTemplate", compatibility version at most 101, naming three picture
// files of its folder: the frame "ImgFrameRGB", its outline "ImgFrameMask" and the window the
// framed picture shows through, "ImgPictureMask"). A picture is scaled into a square of the
// caller's size by ClopMethod (0 fit, 1 fill, 2 stretch, below 0 a blank white layer), cut by the
// picture mask and laid over the frame.
//
// Ownership: shared (style caches and file cells hold it). Threads: the template is never changed
// after its constructor; the three drawing operations may run on several threads at once. The
// frame pictures scaled to a square size are made once per size and kept (a few sizes, under a
// mutex that is never held while scaling); each thread keeps its last few layers (the picture
// placed in the square) and reuses them. Failures: the constructor raises nothing (IsInited
// stays false); the drawing operations do nothing (CreateImg: nullptr) for a null picture or
// target or a size below 1, and raise NilObjectException on a template whose pictures are
// missing (callers use only templates that are IsInited).
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Object.h"
#include "framework/Picture.h"
#include "model/CellImageTemplate.h"

class ImageTemplate : public Object, public CellImageTemplate {
public:
    explicit ImageTemplate(const FolderItem& file);
    ~ImageTemplate() override;

    QString ClassName() const override { return QStringLiteral("ImageTemplate"); }

    bool IsInited() const { return m_inited; }
    // A new size x size picture: the frame with the picture over it; its mask is the frame mask.
    PicturePtr CreateImg(const PicturePtr& picture, int32_t size) const;
    // Draws the framed picture into the target at (x, y) and writes the frame mask into the
    // target's mask there (made when missing); the rest of the target's mask stays as it was.
    void DrawImgInto(const PicturePtr& source, const PicturePtr& destination, int32_t x, int32_t y,
                     int32_t size) override;
    // Draws the framed picture onto the surface at (x, y); the frame mask is not used. With pixels
    // above size the square is framed at pixels x pixels and drawn scaled into size x size.
    using CellImageTemplate::PlotImgInto;
    void PlotImgInto(const PicturePtr& source, Graphics& g, int32_t x, int32_t y, int32_t size,
                     int32_t pixels) override;

    // Where a picture of that size lies in the square: fit (0) and fill (1) scale by the square's
    // side over the longer or shorter side, held in single precision, each result's fraction
    // dropped (100 x 100 fitted into 128 is 127 x 127 at 0, 0); stretch (2) covers the square.
    static QRect PictureRect(int32_t pictureWidth, int32_t pictureHeight, int32_t size, int32_t clopMethod);

    QString Info_Creator;
    QString Info_Message;
    QString Info_URL;
    // 0 fit, 1 fill, 2 stretch (never above 2); below 0 the picture is not drawn.
    int32_t ClopMethod = 0;

protected:
    PicturePtr ImgFrameRGB;
    PicturePtr ImgFrameMask;
    PicturePtr ImgPictureMask;

private:
    struct Scaled;
    struct CacheEntry {
        int32_t size = 0;
        uint64_t lastUse = 0;
        std::shared_ptr<const Scaled> scaled;
    };

    void requirePictures() const;
    std::shared_ptr<const Scaled> scaledFor(int32_t size) const;
    std::shared_ptr<const Scaled> makeScaled(int32_t size) const;
    // The picture placed in a size x size layer by ClopMethod, white where it does not reach;
    // nullptr when the layer cannot be made.
    PicturePtr makeLayer(const Picture& source, int32_t size) const;
    bool drawInto(const Picture& source, Picture& target, int32_t x, int32_t y, int32_t size) const;

    bool m_inited = false;
    mutable std::mutex m_cacheLock;
    mutable std::vector<CacheEntry> m_cache;
    mutable uint64_t m_useCounter = 0;
};
