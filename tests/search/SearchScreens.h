#pragma once
// A look by eye at the search windows: build/screens/<name>. Under an X server (QT_QPA_PLATFORM=xcb
// in xvfb-run) the whole screen is taken with ImageMagick's import; elsewhere the window grabs
// itself.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

inline void SaveSearchScreen(QWidget& window, const char* name) {
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    const QString path = QStringLiteral(TAVRA_SCREENS_DIR "/") + QLatin1String(name);
    window.raise();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100);
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !QStandardPaths::findExecutable("import").isEmpty()) {
        QApplication::sync();
        EXPECT_EQ(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}), 0);
    } else {
        EXPECT_TRUE(window.grab().toImage().save(path));
    }
    EXPECT_TRUE(QFile::exists(path));
}
