#pragma once
// A fixture whose user lives in a temporary folder: HOME and the XDG folders made there (beside an
// empty "files" folder for the test's own items), the kept folders dropped and the application's
// preferences read anew there before each test; all put back after it. Fixtures derive from it and
// call its SetUp and TearDown around their own steps.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "settings/AppPref.h"
#include "settings/SpFolders.h"
#include "support/ScopedEnv.h"

class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        m_env.SetUserFolders(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("files"));
        SpFolders::ReleaseKeptFolders();
        AppPref::ReleaseAppPref();
        AppPref::InitAppPref();
    }
    void TearDown() override {
        SpFolders::ReleaseKeptFolders();
        AppPref::ReleaseAppPref();
        m_env.Restore();
    }

    QString Path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }

    QTemporaryDir dir;

private:
    ScopedEnv m_env;
};
