#pragma once
// Block types and limits of the archive format, shared by the writer and the reader.
// A block: signed 32-bit big-endian total length (header included), signed 16-bit big-endian
// type, payload. Scalar block types are the framework's variant type codes.
#include <cstdint>

namespace ArchiveBlock {
inline constexpr int32_t HeaderSize = 6;
inline constexpr int16_t TypeInt32 = 2;
inline constexpr int16_t TypeDouble = 5;
inline constexpr int16_t TypeString = 8;
inline constexpr int16_t TypeBoolean = 11;
inline constexpr int16_t TypeColor = 16;
inline constexpr int16_t TypeDictionary = 900;
inline constexpr int16_t TypeObjectByName = 32767;
// Dictionaries nested deeper than this (counting the outermost) are refused by both directions.
inline constexpr int MaxDepth = 64;
}  // namespace ArchiveBlock
