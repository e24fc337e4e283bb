#pragma once
// CellImageTemplate: a frame template a theme draws around a file cell's image (a back picture,
// the image fitted and masked into a square, and an extra mask part). Only an interface here:
// the themes' frame templates (ImageTemplate, src/style) implement it; a theme without one makes
// CellStyle answer no template and the cell draws its plain frame.
//
// Threads: as the pictures given. Failures: both operations do nothing when a picture is null.
#include <cstdint>

#include "framework/Picture.h"

class CellImageTemplate {
public:
    virtual ~CellImageTemplate() = default;
    // Draws the framed source into the destination at (x, y) in a size x size square and adds
    // the template's mask part to the destination's mask.
    virtual void DrawImgInto(const PicturePtr& source, const PicturePtr& destination, int32_t x, int32_t y,
                             int32_t size) = 0;
    // The same straight into a drawing object, without a destination mask: the framed square is
    // made at pixels x pixels and drawn into the size x size square at (x, y) (a printer's page
    // gets the square at its own resolution; pixels == size draws it one to one).
    virtual void PlotImgInto(const PicturePtr& source, Graphics& g, int32_t x, int32_t y, int32_t size,
                             int32_t pixels) = 0;
    void PlotImgInto(const PicturePtr& source, Graphics& g, int32_t x, int32_t y, int32_t size) {
        PlotImgInto(source, g, x, y, size, size);
    }
};
