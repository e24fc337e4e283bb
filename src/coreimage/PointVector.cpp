/*
 * Packs a point into a fixed-size record and reads it back; both directions must use the same
 * offsets.
 */
#include "coreimage/PointVector.h"

#include <QtEndian>

#include <cstring>

#include "foundation/ErrMng.h"

namespace {
// Two four-byte floats at offsets 0 and 4, then the flag at 8.
constexpr int kBytes = 9;
}

QByteArray PointVector::Archive() {
    QByteArray bytes(kBytes, '\0');
    qToLittleEndian(x, bytes.data());
    qToLittleEndian(y, bytes.data() + 4);
    bytes[8] = IsRelative ? '\1' : '\0';
    return bytes;
}

void PointVector::InitWithArchive(const QByteArray& archive) {
    // Checked first because the reads below use fixed offsets.
    if (archive.size() != kBytes) {
        x = 0;
        y = 0;
        IsRelative = false;
        ErrMng::LogError(QStringLiteral("PointVector"),
                         QStringLiteral("Invalid archive length : %1").arg(archive.size()));
        return;
    }
    x = qFromLittleEndian<float>(archive.constData());
    y = qFromLittleEndian<float>(archive.constData() + 4);
    // The flag byte as stored: any byte but 0 is true.
    IsRelative = archive[8] != '\0';
}
