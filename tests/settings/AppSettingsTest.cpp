#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "settings/AppPref.h"
#include "settings/AppSettings.h"
#include "support/UserSettingsTest.h"

namespace {

class MakerServerTest : public UserSettingsTest {
protected:
    QUrl ServerFor(const QString& stored) {
        AppPref::AppPref_SetPref(AppSettings::MakerServerKey(), stored);
        return AppSettings::MakerServer();
    }
};

// Reports go to this server: plain http would carry them in the clear, so it serves only for this
// machine (a developer's own server); https anywhere.
TEST_F(MakerServerTest, PlainHttpServesOnlyForThisMachine) {
    struct Case {
        const char* stored;
        const char* server;
    };
    const Case cases[] = {
        {"https://mirror.example:8443/path?q=1", "https://mirror.example:8443/"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"http://127.4.5.6/", "http://127.4.5.6/"},
        {"http://LOCALHOST:9/x", "http://localhost:9/"},
        {"http://[::1]:8080/", "http://[::1]:8080/"},
        {"http://mirror.example:8080/path", "https://tavra.korvane.example/"},
        {"http://128.0.0.1/", "https://tavra.korvane.example/"},
        {"http://127.0.0.1.example/", "https://tavra.korvane.example/"},
        {"http://10.0.0.5/", "https://tavra.korvane.example/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerFor(QString::fromLatin1(c.stored)).toString(), QString::fromLatin1(c.server)) << c.stored;
}

// A login in the setting never reaches the log, whether the address is refused as plain http or
// cannot be read as an address at all; the server in force carries none either.
TEST_F(MakerServerTest, ARefusedAddressIsLoggedWithoutItsLogin) {
    const LogRows log;
    const char* const refused[] = {"http://reporter:s3cret@mirror.example/", "ftp://reporter:s3cret@mirror.example/",
                                   "http://reporter:s3cret@@bad host/"};
    for (const char* stored : refused) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(ServerFor(QString::fromLatin1(stored)).toString(), QStringLiteral("https://tavra.korvane.example/"));
        const QStringList rows = log.Rows().filter(QRegularExpression(QStringLiteral("^App\\|")));
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_TRUE(rows.back().startsWith(QStringLiteral("App|サーバーの設定が正しくありません："))) << rows.back().toStdString();
        EXPECT_FALSE(rows.back().contains(QStringLiteral("s3cret"))) << rows.back().toStdString();
        EXPECT_FALSE(rows.back().contains(QStringLiteral("reporter"))) << rows.back().toStdString();
    }
    EXPECT_EQ(ServerFor(QStringLiteral("https://reporter:s3cret@mirror.example/")).toString(),
              QStringLiteral("https://mirror.example/"));
}

}  // namespace
