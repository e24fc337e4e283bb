#pragma once
// Reads a TIFF file's header and its chain of image file directories and keeps ten baseline
// fields (size, bits per sample, compression, photometric interpretation, description,
// resolutions and unit, date) for the format information text. The picture's own directory wins:
// a later directory (a reduced image, a thumbnail) only fills fields the first ones lack. The walk
// is bounded (IfdWalk): a cycle of links or a huge count costs little. A header other than "MM"
// or "II" reads nothing and the text shows the initial values.
#include <optional>

#include "fileinfo/FileFormatInfoReader.h"
#include "fileinfo/ReaderTexts.h"

class TIFFReader : public FileFormatInfoReader {
public:
    QString GetFormatedInfoAsString() const override;

    bool Enable = false;
    int32_t ImageWidth = 0;
    int32_t ImageLength = 0;
    QString BitsPerSample;
    int32_t SamplesPerPixel = 0;
    int32_t Compression = 0;
    int32_t PhotometricInterpretation = 0;
    int32_t XResolusion = 0;
    int32_t YResolusion = 0;
    int32_t ResolutionUnit = 0;
    QByteArray ImageDescription;  // the bytes as stored, the terminating NUL included
    std::optional<ReaderTexts::DateParts> DateTime;

protected:
    void Event_Open(ByteReader* file) override;

private:
    void ReadTIFFInformation(ByteReader& file);
};
