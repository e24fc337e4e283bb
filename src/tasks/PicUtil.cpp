#include "tasks/PicUtil.h"

#include <algorithm>

#include "framework/Color.h"
#include "framework/Graphics.h"
#include "tasks/MPicMng.h"

namespace PicUtil {

PicturePtr PicUtil_ResizePictureWithLongSide(const PicturePtr& source, int32_t length) {
    if (!source || source->IsNull()) return nullptr;
    const double scale = double(length) / double(std::max(source->Width(), source->Height()));
    // Rounded half up; the fraction dropped toward zero as an Int32 conversion does.
    const double w = source->Width() * scale + 0.5;
    const double h = source->Height() * scale + 0.5;
    if (!(w >= 1 && h >= 1 && w < 2147483647.0 && h < 2147483647.0)) return nullptr;
    const PicturePtr result = MPicMng::NewMPicture(int32_t(w), int32_t(h), 32);
    if (!result) return nullptr;
    result->Graphics().DrawPicture(*source, 0, 0, result->Width(), result->Height(), 0, 0, source->Width(),
                                   source->Height());
    return result;
}

PicturePtr PicUtil_ResizePicture(const PicturePtr& source, int32_t width, int32_t height, bool keepRatio,
                                 float maxScale) {
    if (!source || source->IsNull()) return nullptr;
    const PicturePtr result = MPicMng::NewMPicture(width, height, 32);
    if (!result) return nullptr;
    const int sw = source->Width();
    const int sh = source->Height();
    if (!keepRatio) {
        result->Graphics().DrawPicture(*source, 0, 0, width, height, 0, 0, sw, sh);
        return result;
    }
    float s = std::min({float(width) / float(sw), float(height) / float(sh), maxScale});
    // A maximum of zero or below (or not a number) draws nothing: the picture is all margin.
    if (!(s > 0)) s = 0;
    const int x = int((float(width) - float(sw) * s) / 2.0f);
    const int y = int((float(height) - float(sh) * s) / 2.0f);
    const int w = width - 2 * x;
    const int h = height - 2 * y;
    result->Graphics().DrawPicture(*source, x, y, w, h, 0, 0, sw, sh);
    const PicturePtr mask = result->Mask(true);
    if (!mask) return nullptr;
    // The mask starts opaque; make the margins transparent and the drawn part opaque.
    ::Graphics& g = mask->Graphics();
    g.SetForeColor(Color(255, 255, 255));
    g.FillRect(0, 0, width, height);
    g.SetForeColor(Color(0, 0, 0));
    g.FillRect(x, y, w, h);
    return result;
}

}  // namespace PicUtil
