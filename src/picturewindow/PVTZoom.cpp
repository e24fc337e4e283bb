#include "picturewindow/PVTZoom.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace PVTZoom {

namespace {

// The grid point n of a spacing of 1 / perUnit, computed as a quotient so that it lies exactly
// where 0.6 or 2.5 typed would.
double pvtZoomGridPoint(double n, double perUnit) { return n / perUnit; }

double pvtZoomStep(double s, double perUnit, int direction) {
    return pvtZoomGridPoint(std::round(s * perUnit) + direction, perUnit);
}

}  // namespace

double ZoomOut(double s) {
    if (s <= 1.0) return pvtZoomStep(s, 5.0, -1);
    if (s <= 3.0) return pvtZoomStep(s, 2.0, -1);
    return pvtZoomStep(s, 1.0, -1);
}

double ZoomIn(double s) {
    if (s < 1.0) return pvtZoomStep(s, 5.0, +1);
    if (s < 3.0) return pvtZoomStep(s, 2.0, +1);
    return pvtZoomStep(s, 1.0, +1);
}

QString TypedScaleDefaultText(double scale) {
    QString text = QString::number(scale * 100.0, 'f', 1);
    // "####.0": digits before the point only where they count.
    if (text.startsWith(QStringLiteral("0."))) text.remove(0, 1);
    else if (text.startsWith(QStringLiteral("-0."))) text.remove(1, 1);
    return text;
}

std::optional<double> TypedScale(const QString& answer) {
    // Full-width digits, point and signs (as an input method types them) read as their ASCII forms.
    const QString text = answer.normalized(QString::NormalizationForm_KC).trimmed();
    static const QRegularExpression number(QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const double percent = match.captured(0).toDouble(&ok);
    if (!ok || !std::isfinite(percent)) return std::nullopt;
    const double v = percent / 100.0;
    if (v == 0.0) return std::nullopt;
    return std::max(kMinTypedScale, std::min(kMaxTypedScale, v));
}

}  // namespace PVTZoom
