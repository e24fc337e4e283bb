/*
 * Turns the numeric codes a TIFF file stores into the display names of the information text. The
 * three independent lookups share one shape: a listed code gives its fixed name, any other an
 * empty string, so a caller can append the result without checking it first.
 */
#include "fileinfo/TIFFConst.h"

namespace TIFFConst {

QString TIFFReader_GetCompressionNameByInt(int32_t code) {
    switch (code) {
    case 1: return QStringLiteral("非圧縮");
    case 2: return QStringLiteral("ITU-T Group3");
    case 3: return QStringLiteral("ITU-T Group3（FAX互換）");
    case 4: return QStringLiteral("ITU-T Group4（FAX互換）");
    case 5: return QStringLiteral("LZW");
    // Both codes mean JPEG data, 6 in the older scheme and 7 in the newer, so they share one name.
    case 6: case 7: return QStringLiteral("JPEG");
    case 8: return QStringLiteral("ZIP");
    case 32773: return QStringLiteral("ITU-T Group3");
    default: return QString();
    }
}

QString TIFFReader_GetPhotometricInterpretationNameByInt(int32_t code) {
    switch (code) {
    case 0: return QStringLiteral("黒モードモノクロ");
    case 1: return QStringLiteral("白モードモノクロ");
    case 2: return QStringLiteral("RGBダイレクトカラ");
    case 3: return QStringLiteral("カラーマップ");
    case 4: return QStringLiteral("論理マスク");
    default: return QString();
    }
}

QString TIFFReader_GetResolutionUnitByInt(int32_t code) {
    switch (code) {
    case 1: return QStringLiteral("none");
    case 2: return QStringLiteral("inch");
    case 3: return QStringLiteral("cm");
    default: return QString();
    }
}

}  // namespace TIFFConst
