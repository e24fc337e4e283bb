#pragma once
// The tag table that turns TIFF/Exif entries into ImageIO-style property groups ("{TIFF}",
// "{Exif}", "{GPS}") of Core Foundation objects. To read another tag, add a row to the table in
// ExifTags.cpp: directory, tag, property key and how the value converts. Threads: any.
#include "platform/CFTypes.h"
#include "platform/exif/TiffReader.h"

namespace ExifTags {

// How an entry becomes a property value.
enum class Conversion {
    Number,     // the first value: an integer number, or a double for rationals and reals
    Text,       // Ascii text (Latin-1 bytes read as UTF-8 when they are valid UTF-8)
    Array,      // every value, as an array of numbers
    Version,    // "0231" -> [2, 3, 1]; bytes 2, 2, 0, 0 -> [2, 2, 0, 0]
    Degrees,    // degrees, minutes, seconds -> decimal degrees
    TimeStamp,  // hours, minutes, seconds -> "hh:mm:ss.ss"
};

struct Rule {
    TiffReader::Directory directory;
    uint16_t tag;
    const char* key;
    Conversion conversion;
};

// The table, in the order properties are added.
const Rule* Rules(int* count);

// The value of one entry under a rule, owned by the caller; nullptr when it has no usable value.
CFObject* CreateValue(const TiffReader::Entry& entry, Conversion conversion);

// Adds "{TIFF}", "{Exif}" and "{GPS}" (each only when it would hold something) to properties.
void AddGroups(const TiffReader::Contents& contents, CFDictionary* properties);

}  // namespace ExifTags
