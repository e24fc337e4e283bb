#pragma once
// A user of the test's own: HOME and the XDG folders made in a folder (support/UserFolders.h), the
// kept folders and the application's preferences dropped, and (unless the test opens them itself)
// the preferences read anew there; all dropped and put back when it ends. TestUser is that user for
// a fixture or an object of a test; UserSettingsTest is a fixture whose user lives in a temporary
// folder of its own (beside an empty "files" folder for the test's own items). Fixtures derive
// from it and call its SetUp and TearDown around their own steps.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "settings/AppPref.h"
#include "settings/SpFolders.h"
#include "support/ScopedEnv.h"

class TestUser {
public:
    // Opened: the preferences are read from the new settings folder; Closed: left for the test to
    // open (or not).
    enum class Prefs { Opened, Closed };

    TestUser() = default;
    TestUser(const QString& root, Prefs prefs) { Enter(root, prefs); }
    ~TestUser() { Leave(); }
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    void Enter(const QString& root, Prefs prefs = Prefs::Opened) {
        m_root = root;
        env.SetUserFolders(root);
        SpFolders::ReleaseKeptFolders();
        AppPref::ReleaseAppPref();
        if (prefs == Prefs::Opened) AppPref::InitAppPref();
    }
    // Drops what was read from the user's folders and puts the variables back (those the test set
    // through `env` as well).
    void Leave() {
        if (m_root.isEmpty()) return;
        SpFolders::ReleaseKeptFolders();
        AppPref::ReleaseAppPref();
        env.Restore();
        m_root.clear();
    }

    QString Root() const { return m_root; }
    QString Home() const { return m_root + QStringLiteral("/home"); }
    // The settings folder ($XDG_CONFIG_HOME/com.korvane.tavra4), or a file in it.
    QString SettingsPath(const QString& name = QString()) const {
        return m_root + QStringLiteral("/config/com.korvane.tavra4") + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }

    // The test's own changes to the environment, put back with the user's folders.
    ScopedEnv env;

private:
    QString m_root;
};

class UserSettingsTest : public ::testing::Test {
protected:
    explicit UserSettingsTest(TestUser::Prefs prefs = TestUser::Prefs::Opened) : m_prefs(prefs) {}

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        user.Enter(dir.path(), m_prefs);
        QDir(dir.path()).mkpath(QStringLiteral("files"));
    }
    void TearDown() override { user.Leave(); }

    QString Path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QString SettingsPath(const QString& name = QString()) const { return user.SettingsPath(name); }

    QTemporaryDir dir;
    TestUser user;
    ScopedEnv& env = user.env;

private:
    TestUser::Prefs m_prefs;
};
