#pragma once
// The names the TIFF reader shows for compression, photometric interpretation and resolution
// unit codes; the empty text for a code not listed. Any thread.
#include <QString>
#include <cstdint>

namespace TIFFConst {
QString TIFFReader_GetCompressionNameByInt(int32_t code);
QString TIFFReader_GetPhotometricInterpretationNameByInt(int32_t code);
QString TIFFReader_GetResolutionUnitByInt(int32_t code);
}  // namespace TIFFConst
