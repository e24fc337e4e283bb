#pragma once
// Shared by the search tests: a sandbox whose HOME and XDG folders lie in a temporary folder (so
// the settings folder, "ViewerHistory.pref" and the "Search" folder are the test's own), the
// application store opened there, the history forgotten before and after, and helpers that write a
// stored history the way another run would have.
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "framework/Dictionary.h"
#include "framework/FolderItem.h"
#include "search/HistorySearch.h"
#include "settings/AppPref.h"
#include "settings/PrefMng.h"
#include "settings/SpFolders.h"
#include "support/UserSettingsTest.h"
#include "support/ScopedReset.h"

namespace SearchTest {

class SearchSandbox : public UserSettingsTest {
protected:
    // A folder under "files/" (made).
    FolderItem Folder(const QString& relative) const {
        const QString path = Path(QStringLiteral("files/") + relative);
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        return FolderItem(path);
    }
    FolderItem HistoryFile() const { return SpFolders::AppPrefFolder().Child(QStringLiteral("ViewerHistory.pref")); }

    // Stores a "ViewerHistory" value in the history file, as an earlier run would have.
    void StoreHistory(const Variant& value) const {
        PrefMng pm;
        pm.InitWithFolderItem(HistoryFile());
        pm.SetPref(QStringLiteral("ViewerHistory"), value);
        pm.SavePref();
    }
    // A well-formed stored history of these (name, path) pairs, newest first.
    static DictionaryPtr History(const QStringList& names, const QStringList& paths, int compVer = 101) {
        const DictionaryPtr h = NewDictionary();
        h->SetValue(Variant(QStringLiteral("Class:HistorySearch")), Variant(true));
        h->SetValue(Variant(QStringLiteral("Version")), Variant(int32_t(101)));
        if (compVer) h->SetValue(Variant(QStringLiteral("CompVer")), Variant(int32_t(compVer)));
        const DictionaryPtr n = NewDictionary();
        const DictionaryPtr p = NewDictionary();
        for (int32_t i = 0; i < names.size(); ++i) n->SetValue(Variant(i), Variant(names.at(i)));
        for (int32_t i = 0; i < paths.size(); ++i) p->SetValue(Variant(i), Variant(paths.at(i)));
        h->SetValue(Variant(QStringLiteral("NameList")), Variant(n));
        h->SetValue(Variant(QStringLiteral("PathList")), Variant(p));
        return h;
    }
    // The "ViewerHistory" value the file holds now, read by a store of its own.
    DictionaryPtr StoredHistory() const {
        PrefMng pm;
        pm.InitWithFolderItem(HistoryFile());
        return pm.GetPref(QStringLiteral("ViewerHistory")).ObjectAs<Dictionary>();
    }
    static QStringList Paths() {
        QStringList paths;
        for (int32_t i = 0; i < HistorySearch::Count(); ++i) paths << HistorySearch::GetPathAtIndex(i);
        return paths;
    }
    static QStringList Names() {
        QStringList names;
        for (int32_t i = 0; i < HistorySearch::Count(); ++i) names << HistorySearch::GetNameAtIndex(i);
        return names;
    }
    ScopedReset<&HistorySearch::ReleaseHistorySearch> freshHistory;
};

}  // namespace SearchTest
