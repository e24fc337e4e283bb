/*
 * Builds filter objects from a fixed table of class names, Core Image names and display names.
 * Make and FilterClasses both read that table, so an added row can be made by name and is listed
 * at once. The objects differ only in their texts; Apply does the same to an image for all of
 * them.
 */
#include "picedit/standins/ZuCIFilter.h"

#include <array>
#include <utility>

namespace {
struct CIFilterRow {
    const char* filterClass;
    const char* coreImage;  // comma-separated
    const char* displayName;
};

// The size is written out: a further row without raising it does not compile, while a missing row
// would leave null pointers at the end.
constexpr std::array<CIFilterRow, 18> kCIFilterRows = {{
    {"ZuCustomCIHSVAdjust", "CIHueAdjust,CIColorControls", "色の調整"},
    {"ZuCIColorControls", "CIColorControls", "色調整"},
    {"ZuCIExposureAdjust", "CIExposureAdjust", "露出"},
    {"ZuCIGammaAdjust", "CIGammaAdjust", "ガンマ調整"},
    {"ZuCIGaussianBlur", "CIGaussianBlur", "ぼかし"},
    {"ZuCIUnsharpMask", "CIUnsharpMask", "シャープ"},
    {"ZuCINoiseReduction", "CINoiseReduction", "ノイズ低減"},
    {"ZuCIMotionBlur", "CIMotionBlur", "モーションブラー"},
    {"ZuCIZoomBlur", "CIZoomBlur", "ズームブラー"},
    {"ZuCICrystallize", "CICrystallize", "水晶"},
    {"ZuCIBloom", "CIBloom", "光彩"},
    {"ZuCIGloom", "CIGloom", "暗影"},
    {"ZuCIEdgeWork", "CIEdgeWork", "エッジワーク"},
    {"ZuCIEdges", "CIEdges", "エッジ"},
    {"ZuCIPixellate", "CIPixellate", "モザイク"},
    {"ZuCIPointillize", "CIPointillize", "点描"},
    {"ZuCIKaleidoscope", "CIKaleidoscope", "万華鏡"},
    {"ZuCITriangleTile", "CITriangleTile", "三角タイル"},
}};
}  // namespace

// The table's spelling goes into the object, not the caller's: "zucibloom" gives a filter whose
// FilterClass() is "ZuCIBloom". Splitting at the comma gives ZuCustomCIHSVAdjust two Core Image
// names.
std::shared_ptr<ZuCIFilter> ZuCIFilter::Make(const QString& filterClass) {
    for (const CIFilterRow& row : kCIFilterRows)
        if (filterClass.compare(QLatin1String(row.filterClass), Qt::CaseInsensitive) == 0)
            return std::make_shared<ZuCIFilter>(QString::fromLatin1(row.filterClass),
                                                QString::fromLatin1(row.coreImage).split(QLatin1Char(',')),
                                                QString::fromUtf8(row.displayName));
    return nullptr;
}

QStringList ZuCIFilter::FilterClasses() {
    QStringList classes;
    for (const CIFilterRow& row : kCIFilterRows) classes.append(QString::fromLatin1(row.filterClass));
    return classes;
}

ZuCIFilter::ZuCIFilter(QString filterClass, QStringList coreImageFilters, QString displayName)
    : m_class(std::move(filterClass)), m_filters(std::move(coreImageFilters)), m_displayName(std::move(displayName)) {}

// InvertRgb leaves alpha alone: an opaque pixel of 10, 20, 30 becomes 245, 235, 225 and stays
// opaque.
void ZuCIFilter::Apply(QImage& image) const { image.invertPixels(QImage::InvertRgb); }
