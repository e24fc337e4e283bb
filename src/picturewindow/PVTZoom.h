#pragma once
// The picture window's zoom arithmetic, free of any window: the zoom steps of "縮小" and "拡大",
// and the typed scale of "その他...".
//
// The zoom grid is 0.2, 0.4, 0.6, 0.8, 1, 1.5, 2, 2.5, 3, 4, 5, ...: fifths up to 1, halves up to
// 3, whole numbers above. A step first snaps the scale to the nearest point of the grid spacing
// that holds at the scale, then moves one spacing, so a scale off the grid can move further than
// one spacing (1.2 steps out to 0.5). Zooming out at exactly 1 uses fifths and at exactly 3 halves;
// zooming in at exactly 1 uses halves and at exactly 3 whole numbers. A half rounds away from zero.
// The steps compute no bounds: the menu offers "縮小" only above 0.39 and "拡大" only below 12.
//
// Threads: any. Failures: none (pure functions).
#include <QString>

#include <optional>

namespace PVTZoom {

// Scales the typed scale is held to (20 % to 1200 %).
inline constexpr double kMinTypedScale = 0.2;
inline constexpr double kMaxTypedScale = 12.0;
// The menu offers a step out only above this scale, a step in only below kMaxTypedScale.
inline constexpr double kZoomOutAbove = 0.39;

// One step out from scale s.
double ZoomOut(double s);
// One step in from scale s.
double ZoomIn(double s);

// The default answer of the typed-scale question: scale × 100 with one decimal and no leading
// zero before the point ("100.0" for 1, "80.0" for 0.8, ".5" for 0.005).
QString TypedScaleDefaultText(double scale);
// The answer read as percent: its leading decimal number (full-width digits read as digits,
// "150%" reads 150), divided by 100 and held to 0.2 .. 12. Nothing for an answer that reads as 0
// (an empty text, a cancel, "0", letters only): the scale stays.
std::optional<double> TypedScale(const QString& answer);

}  // namespace PVTZoom
