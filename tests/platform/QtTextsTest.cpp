// Qt's own texts in Japanese: the system's catalogue read on a helper thread and installed on the
// main thread, Qt's dialogs then speaking Japanese; English where the catalogue is missing, and
// a catalogue taken back when its owner goes, even before its installation came.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/QtTexts.h"
#include "support/QtWaits.h"

namespace {

// A caption of Qt's file dialog, as Qt shows it now.
QString FileDialogCaption() { return QCoreApplication::translate("QFileDialog", "Look in:"); }

bool IsJapanese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x3040 && c.unicode() <= 0x9fff) return true;
    return false;
}

TEST(QtTextsTest, TheSystemsCatalogueIsReadAndAMissingOneIsTold) {
    QTranslator translator;
    ASSERT_TRUE(QtTexts::Load(translator, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        << "Qt's Japanese catalogue (qt6-translations-l10n) is missing";
    EXPECT_TRUE(IsJapanese(translator.translate("QFileDialog", "Look in:")));

    QTemporaryDir empty;
    QTranslator none;
    EXPECT_FALSE(QtTexts::Load(none, empty.path()));
    EXPECT_TRUE(none.isEmpty());
}

TEST(QtTextsTest, QtsDialogsSpeakJapaneseOnceInstalledAndEnglishAfter) {
    ASSERT_EQ(FileDialogCaption(), QStringLiteral("Look in:"));
    {
        QtTexts texts;
        texts.LoadInBackground();
        texts.LoadInBackground();  // once
        QTRY_VERIFY(texts.Installed());
        EXPECT_TRUE(IsJapanese(FileDialogCaption())) << FileDialogCaption().toStdString();
    }
    EXPECT_EQ(FileDialogCaption(), QStringLiteral("Look in:"));

    // Without the catalogue, Qt keeps its own texts.
    QTemporaryDir empty;
    QtTexts missing;
    missing.LoadInBackground(empty.path());
    missing.Wait();
    QCoreApplication::processEvents();
    EXPECT_FALSE(missing.Installed());
    EXPECT_EQ(FileDialogCaption(), QStringLiteral("Look in:"));
}

TEST(QtTextsTest, AnOwnerGoneBeforeTheInstallationTakesItsCatalogueWithIt) {
    {
        QtTexts texts;
        texts.LoadInBackground();
        texts.Wait();  // read, its installation still queued
    }
    QCoreApplication::processEvents();
    QTest::qWait(20);
    EXPECT_EQ(FileDialogCaption(), QStringLiteral("Look in:"));
}

}  // namespace
