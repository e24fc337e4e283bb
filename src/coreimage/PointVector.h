#pragma once
// A point parameter of a filter ("ZuCoreImage.PointVector"): x and y either in the input image's
// Core Image units (origin lower left, y up) or, when IsRelative, fractions of the input's width
// and height, measured again against each input the filter renders. Its archive is 9 bytes: x and
// y as little-endian IEEE singles, then 1 or 0 for IsRelative.
//
// Ownership: shared; a filter's parameter dictionary holds the caller's object itself, so a later
// change of its fields shows at the next render. Threads: one at a time, like its filter.
#include <QByteArray>

#include "framework/Object.h"
#include "settings/Archivable.h"

class PointVector : public Object, public Archivable {
public:
    PointVector() = default;
    PointVector(float x, float y, bool isRelative) : x(x), y(y), IsRelative(isRelative) {}

    QString ClassName() const override { return QStringLiteral("ZuCoreImage.PointVector"); }
    QByteArray Archive() override;
    // A text that is not exactly 9 bytes reads as (0, 0, false) and is logged.
    void InitWithArchive(const QByteArray& archive) override;

    float x = 0;
    float y = 0;
    bool IsRelative = false;
};
