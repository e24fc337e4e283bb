#pragma once
// A sandbox that is the folder of a user of the test's own (support/UserSettingsTest.h): its
// settings folder ($XDG_CONFIG_HOME/com.korvane.tavra4), library overlay
// ($XDG_DATA_HOME/tavra/TavraLibrary) and shipped library (a folder of the sandbox) are the
// test's, with the editing settings store emptied before and after, and every message box
// answered and kept.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "picedit/PicEditOutLink.h"
#include "picedit/PicEditPrefCenter.h"
#include "settings/DictionaryServices.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"
#include "support/UserSettingsTest.h"
#include "support/ScopedReset.h"

class PicEditSettingsSandbox : public Sandbox {
public:
    PicEditSettingsSandbox() {
        m_user.Enter(Root().NativePath(), TestUser::Prefs::Closed);
        m_shipped = PicEditOutLink::SetShippedLibFolderForTesting(MakeFolder(QStringLiteral("shipped/TavraLibrary")));
    }
    ~PicEditSettingsSandbox() {
        PicEditOutLink::SetShippedLibFolderForTesting(m_shipped);
        m_user.Leave();
    }

    // "PictureEditPrefs.pref" and the settings folder holding it.
    QString SettingsFolder() const { return m_user.SettingsPath(); }
    QString PrefsPath() const { return SettingsFolder() + QStringLiteral("/PictureEditPrefs.pref"); }
    void WritePrefs(const QByteArray& bytes) const {
        QDir().mkpath(SettingsFolder());
        QFile f(PrefsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray ReadFile(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The store the file holds now; null when it is missing or holds none.
    DictionaryPtr FileStore() const {
        if (!QFile::exists(PrefsPath())) return nullptr;
        return PicEditPrefCenter::ReadStore(ReadFile(PrefsPath()));
    }
    // Names in the settings folder beginning with the prefix.
    QStringList SettingsFilesStartingWith(const QString& prefix) const {
        return QDir(SettingsFolder()).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    }
    // The library folders: the user's overlay and the shipped one.
    QString OverlayPath(const QString& relative) const { return Path(QStringLiteral("data/tavra/TavraLibrary/") + relative); }
    QString ShippedPath(const QString& relative) const { return Path(QStringLiteral("shipped/TavraLibrary/") + relative); }

    MessageRecorder messages;

private:
    TestUser m_user;
    FolderItem m_shipped;
    ScopedReset<&PicEditPrefCenter::ReleasePicEditPrefCenter> m_freshPrefs;
};
