#include "framework/Fonts.h"

#include <QApplication>

namespace {
const QString kJapaneseFamily = QStringLiteral("Noto Sans CJK JP");
}

void InstallFrameworkFonts() {
    const QStringList substitutes{kJapaneseFamily, QStringLiteral("Noto Sans CJK"), QStringLiteral("Noto Sans")};
    for (const QString& name : {QStringLiteral("Osaka"), QStringLiteral("osaka"), QStringLiteral("ヒラギノ角ゴ Pro W3"),
                                QStringLiteral("System"), QStringLiteral("SmallSystem")})
        QFont::insertSubstitutions(name, substitutes);
    QFont base(kJapaneseFamily);
    base.setPixelSize(13);
    QApplication::setFont(base);
}

QFont FrameworkFont(const QString& name, int pixelSize, bool bold) {
    QFont f(name.isEmpty() || name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0 ? kJapaneseFamily : name);
    f.setPixelSize(pixelSize > 0 ? pixelSize : 13);
    f.setBold(bold);
    return f;
}
