// The parts loaded at their first use: where they are looked for, what a missing part or entry
// answers and logs, and that a part found is loaded once and answers its entries.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/OnDemandLibrary.h"
#include "platform/PlatformLog.h"

namespace {

// The platform's error rows while it lives.
class ErrorRows {
public:
    ErrorRows() {
        m_previous = PlatformLog::SetErrorLogger([this](const QString& sender, const QString& message) {
            rows << sender + QStringLiteral(": ") + message;
        });
    }
    ~ErrorRows() { PlatformLog::SetErrorLogger(m_previous); }
    QStringList rows;

private:
    PlatformLog::ErrorLogger m_previous;
};

TEST(OnDemandLibraryTest, PartsAreLookedForBesideTheProgramOnly) {
    // This test program is one folder below the build's top, where the parts are built.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    const QStringList folders = OnDemandLibrary::SearchFolders();
    EXPECT_EQ(folders, (QStringList{QDir::cleanPath(program + QStringLiteral("/../lib/tavra")), program + QStringLiteral("/modules"),
                                    QDir::cleanPath(program + QStringLiteral("/../modules"))}));
    for (const QString& folder : folders) EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
}

TEST(OnDemandLibraryTest, AMissingPartAnswersNullAndIsToldOnce) {
    ErrorRows errors;
    EXPECT_EQ(OnDemandLibrary::Entry("no-such-part", "TavraEntry"), nullptr);
    EXPECT_EQ(OnDemandLibrary::Entry("no-such-part", "TavraOtherEntry"), nullptr);
    ASSERT_EQ(errors.rows.size(), 1) << errors.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.rows[0].startsWith(QStringLiteral("OnDemandLibrary: libtavra-no-such-part.so:")));
    EXPECT_FALSE(OnDemandLibrary::Loaded("no-such-part"));
}

TEST(OnDemandLibraryTest, APartFoundAnswersItsEntriesAndAMissingEntryIsTold) {
    // ImageMagick's encoder, built beside this test program.
    ErrorRows errors;
    void* encode = OnDemandLibrary::Entry("magick", "TavraMagickEncode");
    ASSERT_NE(encode, nullptr) << errors.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(OnDemandLibrary::Loaded("magick"));
    EXPECT_EQ(OnDemandLibrary::Entry("magick", "TavraMagickEncode"), encode);
    EXPECT_TRUE(errors.rows.isEmpty()) << errors.rows.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(OnDemandLibrary::Entry("magick", "TavraNoSuchEntry"), nullptr);
    ASSERT_EQ(errors.rows.size(), 1);
    EXPECT_EQ(errors.rows[0], QStringLiteral("OnDemandLibrary: libtavra-magick.so: no entry TavraNoSuchEntry"));
}

}  // namespace
