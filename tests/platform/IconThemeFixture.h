#pragma once
// A small icon theme of its own for a test: "tavra-test", one 16-pixel PNG of its own colour per
// name, made the application's theme and its fallback (the machine's themes out of the search).
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <vector>

class IconThemeFixture : public ::testing::Test {
protected:
    void UseTheme(const std::vector<const char*>& names) {
        ASSERT_TRUE(m_folder.isValid());
        const QString theme = ThemeFolder();
        ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/16x16/places")));
        QFile index(theme + QStringLiteral("/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=tavra-test\nDirectories=16x16/places\n\n[16x16/places]\nSize=16\nType=Fixed\n");
        index.close();
        int n = 0;
        for (const char* name : names) {
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(ColourOf(n++));
            ASSERT_TRUE(image.save(theme + QStringLiteral("/16x16/places/%1.png").arg(QLatin1String(name)), "PNG"));
        }
        QIcon::setThemeSearchPaths({m_folder.path()});
        QIcon::setFallbackThemeName(QStringLiteral("tavra-test"));
        QIcon::setThemeName(QStringLiteral("tavra-test"));
    }
    void TearDown() override { QIcon::setThemeName(QString()); }

    // The theme's folder (after UseTheme).
    QString ThemeFolder() const { return m_folder.path() + QStringLiteral("/tavra-test"); }
    // The colour of the n-th name's picture.
    static QColor ColourOf(int n) { return QColor::fromHsv((n * 37) % 360, 200, 220); }

private:
    QTemporaryDir m_folder;
};
