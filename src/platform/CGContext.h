#pragma once
// OSLib::CGContext: a Core Graphics drawing context on a framework picture or Graphics, begun in
// the constructor and ended in the destructor. Its space has the origin at the target's
// bottom-left corner and y pointing up; ConcatCTM changes it for later drawing. Images are drawn
// upright into their rectangle (their top row at the rectangle's top), scaled smoothly.
//
// On a picture without a mask the drawing goes straight into its pixels. On a Graphics (or a
// picture with a mask) it collects in a transparent layer that Flush and the destructor
// composite onto the Graphics, so callers flush or end the context before they use the target.
// The context holds a picture target alive; a Graphics target must outlive the context.
// A target with no pixels gives a context whose handle is nullptr and that draws nothing.
//
// GetHandle and Ref give an opaque reference that other layers pass on; FromRef turns it back.
// Threads: the thread that uses the target (QImage only, so workers may use it on pictures).
#include <QImage>
#include <QTransform>
#include <memory>

#include "platform/CGGeometry.h"

class Graphics;
class Picture;

namespace OSLib {

class CGImageRef;

class CGContext {
public:
    // nullptr raises NilObjectException.
    explicit CGContext(std::shared_ptr<Picture> picture);
    explicit CGContext(::Graphics& graphics);
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;
    ~CGContext();

    void Flush();
    void* GetHandle() const { return m_handle; }
    void* Ref() const { return m_handle; }
    // The context behind a reference from GetHandle or Ref; nullptr for nullptr.
    static CGContext* FromRef(void* ref) { return static_cast<CGContext*>(ref); }

    // The target's size in pixels.
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void DrawImage(const CGImageRef& image, const CGRect& rect);
    // Centred, enlarged to fill when smaller than the target both ways, else at actual size.
    void DrawImage(const CGImageRef& image);
    // Draws a QImage as DrawImage does (for renderers that hold QImages).
    void DrawQImage(const QImage& image, const CGRect& rect);
    void ConcatCTM(const CGAffineTransform& transform);
    // The current transform from user space to the target's y-up space.
    CGAffineTransform GetCTM() const;

    // The rectangle DrawImage(image) fills for an iw x ih image on a gw x gh target.
    static CGRect FillRect(int iw, int ih, int gw, int gh);

private:
    QImage* surface();

    std::shared_ptr<Picture> m_picture;  // direct target
    ::Graphics* m_graphics = nullptr;    // layered target
    QImage m_layer;
    bool m_layerDirty = false;
    int m_width = 0;
    int m_height = 0;
    QTransform m_ctm;  // user space to y-up target space, in Qt's row-vector form
    void* m_handle = nullptr;
};

}  // namespace OSLib
