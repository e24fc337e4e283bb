#pragma once
// The program's own icon: a blue rounded square holding a white-framed photograph (sky, sun and
// green hills). One shape description gives both the scalable SVG (written as text) and the PNGs
// of the hicolor sizes (painted with QPainter), so they show the same mark.
// Every run on one Qt gives the same pixels; another CPU's blending may round a level or two
// differently, which the comparing test allows for.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace ThemeArt {

// 16, 32, 48, 64, 128 and 256.
QList<int> AppIconSizes();
// The icon painted at size x size (ARGB with transparent corners).
QImage DrawAppIcon(int size);
// The scalable icon as SVG text (256 x 256 user units).
QByteArray AppIconSvg();
// The files below an icons folder: "hicolor/16x16/apps/tavra.png" ... and
// "hicolor/scalable/apps/tavra.svg".
QStringList AppIconFiles();
// Writes every file of AppIconFiles into the icons folder (an existing absolute folder), making
// the sub-folders, each through a temporary file renamed over the old one; false with a message
// at the first failure.
bool DrawAppIcons(const QString& iconsFolder, QString* error);

}  // namespace ThemeArt
