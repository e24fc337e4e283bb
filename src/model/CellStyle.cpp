#include "model/CellStyle.h"

#include "model/CellImageTemplate.h"

CellStyle::~CellStyle() = default;

QString CellStyle::PropString(const QString&) const { return QString(); }

int32_t CellStyle::PropInteger(const QString&) const { return 0; }

Color CellStyle::PropColor(const QString& name) const { return DefaultColor(name); }

std::shared_ptr<CellImageTemplate> CellStyle::PropImgTemplate(const QString&) const { return nullptr; }

Color CellStyle::DefaultColor(const QString& name) {
    if (name.compare(QLatin1String("fillColor"), Qt::CaseInsensitive) == 0) return Color::FromUInt32(0xEEEEEE);
    if (name.compare(QLatin1String("lineColor"), Qt::CaseInsensitive) == 0) return Color::FromUInt32(0x808080);
    return Color::FromUInt32(0x000000);
}
