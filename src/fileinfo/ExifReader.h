#pragma once
// Reads the Exif data of a JPEG file: the first APP1 "Exif" segment before the image data
// (after a JFIF APP0 or other segments too), IFD0, the directories linked after it and the Exif
// directory, and keeps 23 tags for the format information text. IFD0 and the Exif directory win:
// a later directory (the thumbnail's IFD1) only fills tags they lack. The walk is bounded
// (IfdWalk); every read stays inside the file.
#include <optional>

#include "fileinfo/FileFormatInfoReader.h"
#include "fileinfo/ReaderTexts.h"

class ExifReader : public FileFormatInfoReader {
public:
    QString GetFormatedInfoAsString() const override;
    bool IsExifFormat() const { return HasExif; }
    int32_t ExifInfoCount() const { return PrExifTagCount; }

    QString ImageDescription, Make, Model;
    int32_t XResolution = 0, YResolution = 0;
    QString ResolutionUnit, Software;
    std::optional<ReaderTexts::DateParts> DateTime;
    QString WhitePoint, PrimaryChromaticities, Copyright;
    QString ExposureTime, FNumber, ExposureProgram;
    int32_t ISOSpeedRatings = 0;
    double CompressedBitsPerPixel = 0;
    QString ShutterSpeedValue;
    double ApertureValue = 0;
    int32_t SubjectDistance = 0;
    QString Flash;
    int32_t FocalLength = 0;
    int32_t ExifImageHeight = 0, ExifImageWidth = 0;

    // The size in bytes of one value of a TIFF field type (1 to 12); 0 for others.
    static int32_t PrGetDataLengthByFormat(int32_t format);

protected:
    void Event_Open(ByteReader* file) override;

private:
    // The file position of the TIFF header of the first Exif APP1 before the image data; 0 when
    // there is none.
    static uint64_t findExif(ByteReader& file);
    QString readText(ByteReader& file, uint32_t value, const uint8_t* field, uint64_t length);
    QString readRational(ByteReader& file, uint32_t offset);
    double readRationalAsDouble(ByteReader& file, uint32_t offset);

    bool HasExif = false;
    int32_t PrExifTagCount = 0;
    uint64_t BaseOffSet = 0;
    uint64_t m_textBudget = 0;
};
