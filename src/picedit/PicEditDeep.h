#pragma once
// The 16-bit side of the editing steps that can keep a picture's depth: from the deep pixels of a
// source (Picture::DeepPixels) each makes those of the step's result, through Qt's transforms of
// 64-bit images, so that a 16-bit file flipped, turned or resized is saved at 16 bits. The steps'
// 8-bit kernels stay what the picture shows; these follow them (the same geometry, the same
// background and placement). The colour change, the filters and the Core Image filters work at
// 8 bits only: their results carry no deep pixels, and they are saved at 8 bits.
//
// Each answers a null image for a null source (a picture without deep pixels) or when memory runs
// out; the caller then keeps an 8-bit result. Threads: any; the source is only read.
#include <QImage>

#include "framework/Color.h"
#include "framework/Picture.h"
#include "picedit/PicEditResample.h"
#include "picedit/PicEditServices.h"

namespace PicEditDeep {

// PicEditGeometry::Reflect's flip.
QImage Reflect(const QImage& deep, bool reverseRows, bool reverseColumns);
// PicEditGeometry::QuarterTurn's turn.
QImage QuarterTurn(const QImage& deep, bool clockwise);
// PicEditGeometry::Turn's turn for an opaque source; with the margins and the centre it used.
// A masked source turned by an angle that is no quarter turn has none (its blend of the mask
// with the background is the 8-bit kernel's own).
QImage Turn(const QImage& deep, bool masked, double sine, double cosine, QSizeF sourceCentre, QSize canvas,
            QPointF canvasCentre, Color background);
// PicEditResample::DrawScaled's picture: the whole source scaled to the image size at the offset,
// white around it (transparent for a masked source).
QImage Scaled(const QImage& deep, bool masked, const PicEditResample::Placement& placement);

// Gives `result` the deep pixels `make` answers from `source`'s, when the source has them; to
// be called once the result's 8-bit pixels and mask are final.
template <typename Make>
void Carry(const Picture& source, Picture& result, Make make) {
    const QImage deep = source.DeepPixels();
    if (!deep.isNull()) result.SetDeepPixels(make(deep));
}

}  // namespace PicEditDeep
