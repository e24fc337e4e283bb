/*
 * Reads a picture's height, then its width, as big-endian 16-bit numbers from offset 4, and
 * renders them width first.
 */
#include "fileinfo/FileFormatInfoReader.h"

void RIFFReader::Event_Open(ByteReader* file) {
    if (!file) return;
    file->LittleEndian = false;
    file->SetPosition(4);
    CanvasHeight = file->ReadU16();
    CanvasWidth = file->ReadU16();
    file->Close();
}

QString RIFFReader::GetFormatedInfoAsString() const {
    return QStringLiteral("サイズ：横 ") + QString::number(CanvasWidth) + QStringLiteral(" 縦 ") + QString::number(CanvasHeight);
}
