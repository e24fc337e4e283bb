#include "framework/Fonts.h"

#include <QApplication>

namespace {
const QString kJapaneseFamily = QStringLiteral("Noto Sans CJK JP");

QStringList japaneseFamilies() {
    return {kJapaneseFamily, QStringLiteral("Noto Sans CJK"), QStringLiteral("Noto Sans")};
}

// "Osaka−等幅" (also spelt with a hyphen) is the fixed-width face of the script areas.
QStringList monospaceFamilies() {
    return {QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans Mono"), QStringLiteral("DejaVu Sans Mono"),
            kJapaneseFamily};
}

bool isMonospaceDesignName(const QString& name) {
    return name == QStringLiteral("Osaka−等幅") || name == QStringLiteral("Osaka-等幅");
}

bool isDesignName(const QString& name) {
    for (const char* design : {"System", "SmallSystem", "Osaka"})
        if (name.compare(QLatin1String(design), Qt::CaseInsensitive) == 0) return true;
    return name == QStringLiteral("ヒラギノ角ゴ Pro W3");
}
}  // namespace

void InstallFrameworkFonts() {
    for (const QString& name : {QStringLiteral("Osaka"), QStringLiteral("osaka"), QStringLiteral("ヒラギノ角ゴ Pro W3"),
                                QStringLiteral("System"), QStringLiteral("SmallSystem")})
        QFont::insertSubstitutions(name, japaneseFamilies());
    QFont base(kJapaneseFamily);
    base.setPixelSize(13);
    QApplication::setFont(base);
}

QFont FrameworkFont(const QString& name, int pixelSize, bool bold) {
    // The design names map here directly, so that fonts made before InstallFrameworkFonts (or on
    // a worker thread) are right too.
    QFont f;
    if (name.isEmpty() || isDesignName(name)) {
        f.setFamilies(japaneseFamilies());
    } else if (isMonospaceDesignName(name)) {
        f.setFamilies(monospaceFamilies());
        f.setStyleHint(QFont::Monospace);
    } else {
        f.setFamily(name);
    }
    f.setPixelSize(pixelSize > 0 ? pixelSize : 13);
    f.setBold(bold);
    return f;
}
