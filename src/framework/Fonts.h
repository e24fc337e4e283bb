#pragma once
// The font names the program's windows were designed with ("Osaka", "ヒラギノ角ゴ Pro W3",
// "System") map to Noto Sans CJK JP, "Osaka−等幅" to Noto Sans Mono CJK JP. Framework font sizes
// are pixels.
#include <QFont>
#include <QString>

// Registers the substitutions; call once after the QApplication exists (main thread).
void InstallFrameworkFonts();
// A font by its design name and pixel size.
QFont FrameworkFont(const QString& name, int pixelSize, bool bold = false);
