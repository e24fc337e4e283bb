#pragma once
// The pictures of the standard theme "default": the close box and add-tab icons, the pattern
// folders toolBG, tabBarBG, tabActive and tabInactive, and the frame template printFrame. Drawn by
// integer pixel arithmetic only (no fonts, no randomness, no clock), so a run reproduces the
// committed pictures pixel for pixel. The ".ppref" documents beside them are written by hand and
// are neither read nor written here.
#include <QImage>
#include <QString>

#include <vector>

namespace ThemeArt {

// One picture of the theme: its path relative to the theme folder ("tabActive/1Mask.png").
struct ThemePicture {
    QString relativePath;
    QImage image;
};

// Every picture of the theme, in a fixed order. Pieces are Format_RGB32, masks (names ending in
// "Mask.png") Format_Grayscale8 with white transparent and black opaque.
std::vector<ThemePicture> DefaultThemePictures();

// Writes every picture of DefaultThemePictures into the theme folder as PNG, making the folder and
// its pattern and template folders when missing; other files there are left alone. Answers false
// with a message in *error (when given) at the first picture that cannot be written.
bool DrawDefaultThemeArt(const QString& themeFolder, QString* error);

}  // namespace ThemeArt
