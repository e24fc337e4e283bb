/*
 * Keeps the folders the user visited as two parallel lists, names and paths, newest first, and
 * searches them by name and then by path. The public calls that read or add entries load the
 * stored lists on first use, while SaveHistorySearch writes them back through the same PrefMng.
 * Index i must mean the same folder in both lists, so each change is made to both.
 * ReleaseHistorySearch forgets the state without saving, so a save has to come before it.
 */
#include "search/HistorySearch.h"

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Dictionary.h"
#include "framework/Exceptions.h"
#include "framework/ParallelJobs.h"
#include "model/TavraFolderMng.h"
#include "model/TavraTrashFolder.h"
#include "search/WinHisSearch.h"
#include "search/WinHisSearchSheet.h"
#include "settings/AppPref.h"
#include "settings/PrefMng.h"
#include "settings/SpFolders.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kHistorySearchSender = QStringLiteral("HistorySearch");
const QString kHistoryKey = QStringLiteral("ViewerHistory");
const QString kHistoryMarker = QStringLiteral("Class:HistorySearch");
constexpr int32_t kHistoryVersion = 101;

struct HistoryState {
    bool IsInitted = false;
    // Null until a load has found the preference folder; SaveHistorySearch writes nothing while it
    // is null.
    std::unique_ptr<PrefMng> PM;
    QStringList NameList;
    QStringList PathList;
};

HistoryState& History() {
    static HistoryState state;
    return state;
}

void HistoryEnsureLoaded() {
    if (!History().IsInitted) HistorySearch::InitHistorySearch();
}

// A numbered entry of a stored list: its text, or a failure for a missing key or another type.
QString HistoryEntryText(const Dictionary& list, int32_t index) {
    if (!list.HasKey(Variant(index))) throw KeyNotFoundException(QStringLiteral("履歴 %1").arg(index));
    const Variant value = list.Value(Variant(index));
    if (value.VarType() != 8) throw TypeMismatchException(QStringLiteral("履歴 %1").arg(index));
    return value.StringValue();
}

DictionaryPtr HistoryDictionaryOf(const Variant& value) {
    // A null value means nothing was stored and is no error; a value of another kind throws, which
    // the loader reports as a failed load.
    if (value.IsNull()) return nullptr;
    DictionaryPtr dict = value.ObjectAs<Dictionary>();
    if (!dict) throw TypeMismatchException(QStringLiteral("not a dictionary"));
    return dict;
}

bool HistoryFolderExists(const QString& path) {
    const FolderItem item(path);
    return !item.IsNull() && item.Exists();
}

// Whether the folders of these entries exist, in their order. A long answer (a short text over a
// history of thousands) is checked on the thread pool, a few hundred paths per part.
std::vector<char> HistoryExisting(const QStringList& paths, const std::vector<qsizetype>& entries) {
    // One char per entry rather than vector<bool>, whose packed bits would make parts on different
    // threads write to the same memory.
    std::vector<char> present(entries.size(), 0);
    constexpr int kPart = 256;
    // Rounds up: 600 entries give 3 parts, covering 0-255, 256-511 and 512-599. No entries give 0
    // parts, and nothing is checked.
    const int parts = int((entries.size() + kPart - 1) / kPart);
    const auto check = [&](int part) {
        const size_t end = std::min(entries.size(), size_t(part + 1) * kPart);
        for (size_t i = size_t(part) * kPart; i < end; ++i) present[i] = HistoryFolderExists(paths.at(entries[i]));
    };
    if (parts <= 1) {
        if (parts == 1) check(0);
    } else {
        ParallelJobs::RunShared(parts, 3, check);
    }
    return present;
}

}  // namespace

namespace HistorySearch {

void InitHistorySearch() {
    HistoryState& h = History();
    try {
        const DictionaryPtr legacy = AppPref::AppPref_GetDict(kHistoryMarker);
        // An entry under the old key in the application preferences is removed, not imported.
        if (legacy && legacy->HasKey(Variant(kHistoryMarker))) AppPref::AppPref_SetDict(kHistoryMarker, nullptr);
        // Set before the file is read, so that a failed load is not tried again in this run.
        h.IsInitted = true;
        const FolderItem folder = SpFolders::AppPrefFolder();
        if (folder.IsNull()) throw NilObjectException(QStringLiteral("AppPrefFolder"));
        h.PM = std::make_unique<PrefMng>();
        h.PM->InitWithFolderItem(folder.Child(QStringLiteral("ViewerHistory.pref")));
        const DictionaryPtr stored = HistoryDictionaryOf(h.PM->GetPref(kHistoryKey));
        // Nothing stored, or a dictionary without the marker, leaves the history empty without
        // logging an error.
        if (!stored || stored->Count() == 0 || !stored->HasKey(Variant(kHistoryMarker))) return;
        // A missing "CompVer" is accepted, as is 101; from 102 on the stored lists are ignored.
        if (stored->HasKey(Variant(QStringLiteral("CompVer"))) &&
            stored->Value(Variant(QStringLiteral("CompVer"))).Int32Value() > kHistoryVersion)
            return;
        const DictionaryPtr names = HistoryDictionaryOf(stored->Value(Variant(QStringLiteral("NameList"))));
        const DictionaryPtr paths = HistoryDictionaryOf(stored->Value(Variant(QStringLiteral("PathList"))));
        if (!names || !paths) throw NilObjectException(QStringLiteral("NameList/PathList"));
        const int32_t n = names->Count();
        for (int32_t i = 0; i < n; ++i) {
            // Both texts are read before either is appended, so a bad entry throws with the lists
            // still equally long. With 3 names and 2 paths, entries 0 and 1 stay and entry 2
            // throws.
            const QString name = HistoryEntryText(*names, i);
            const QString path = HistoryEntryText(*paths, i);
            h.NameList.append(name);
            h.PathList.append(path);
        }
        // Lists of unequal length: the entries both hold are kept, the rest is damage.
        if (paths->Count() != n) throw OutOfBoundsException(QStringLiteral("PathList"));
    } catch (const std::exception&) {
        // Set again for a failure that came before the assignment above. Entries read before the
        // failure remain in use.
        h.IsInitted = true;
        ErrMng::LogError(kHistorySearchSender, QStringLiteral("保存されていた履歴情報の読み込みに失敗しました"));
    }
}

void SaveHistorySearch() {
    HistoryState& h = History();
    // This does not load the history itself: a session that never touched it leaves the file as it
    // was.
    if (!h.PM) return;
    // Cut here as well: a user who never opens the Go window would see the file grow forever.
    CutHistory();
    const DictionaryPtr stored = NewDictionary();
    stored->SetValue(Variant(kHistoryMarker), Variant(true));
    stored->SetValue(Variant(QStringLiteral("Version")), Variant(kHistoryVersion));
    stored->SetValue(Variant(QStringLiteral("CompVer")), Variant(kHistoryVersion));
    const DictionaryPtr names = NewDictionary();
    const DictionaryPtr paths = NewDictionary();
    for (int32_t i = 0; i < h.NameList.size(); ++i) {
        // The keys are the integers from 0 up, the form HistoryEntryText looks for when the lists
        // are loaded.
        names->SetValue(Variant(i), Variant(h.NameList.at(i)));
        paths->SetValue(Variant(i), Variant(h.PathList.at(i)));
    }
    stored->SetValue(Variant(QStringLiteral("NameList")), Variant(names));
    stored->SetValue(Variant(QStringLiteral("PathList")), Variant(paths));
    h.PM->SetPref(kHistoryKey, Variant(stored));
    h.PM->SavePref();
}

void Add(const FolderItem& folder) {
    HistoryEnsureLoaded();
    if (folder.IsNull()) return;
    HistoryState& h = History();
    const QString path = folder.AbsolutePath();
    // A known folder moves to the front instead of appearing twice: adding B to A, B, C gives B,
    // A, C. Its name is taken anew, so a changed display name replaces the old one.
    const qsizetype old = h.PathList.indexOf(path);  // paths compare case-sensitively
    if (old >= 0) {
        h.PathList.removeAt(old);
        h.NameList.removeAt(old);
    }
    // The trash goes by its own name, also where its items are kept ("Trash/files").
    const bool trash = folder.Name().compare(QStringLiteral("Trash"), Qt::CaseInsensitive) == 0;
    h.PathList.prepend(path);
    h.NameList.prepend(trash ? TavraTrashFolder::TrashName() : TavraFolderMng::DisplayNameOf(folder));
}

QStringList Search(const QString& text) {
    HistoryEnsureLoaded();
    QStringList result;
    if (text.isEmpty()) return result;
    const HistoryState& h = History();
    // The name pass: a prefix of the name's own characters, letter case ignored.
    std::vector<qsizetype> named;
    // Walks from the end, so the results run from the oldest visit to the newest.
    for (qsizetype n = h.NameList.size() - 1; n >= 0; --n)
        if (h.NameList.at(n).startsWith(text, Qt::CaseInsensitive)) named.push_back(n);
    // Slot i of the answer belongs to named[i], which is itself an index into the history lists;
    // the two must not be mixed up. Folders that are gone are logged and left out of the result,
    // but stay in the history.
    const std::vector<char> present = HistoryExisting(h.PathList, named);
    for (size_t i = 0; i < named.size(); ++i) {
        const QString& path = h.PathList.at(named[i]);
        if (present[i]) {
            result.append(path);
            LogMng::AddToLog(kHistorySearchSender, QStringLiteral("履歴にマッチしました to path : ") + path);
        } else {
            LogMng::AddToLog(kHistorySearchSender,
                             QStringLiteral("履歴にマッチしましたが、これはディスクに見当たりません to path : ") + path);
        }
    }
    // The path pass runs only if the name pass found no existing folder; a name match whose folder
    // is gone does not prevent it.
    if (!result.isEmpty()) return result;
    // The path pass: a piece of the path, letter case counting.
    std::vector<qsizetype> pathed;
    for (qsizetype n = h.PathList.size() - 1; n >= 0; --n)
        if (h.PathList.at(n).contains(text, Qt::CaseSensitive)) pathed.push_back(n);
    const std::vector<char> there = HistoryExisting(h.PathList, pathed);
    for (size_t i = 0; i < pathed.size(); ++i)
        if (there[i]) result.append(h.PathList.at(pathed[i]));
    return result;
}

int32_t Count() {
    HistoryEnsureLoaded();
    return int32_t(History().NameList.size());
}

QString GetPathAtIndex(int32_t index) {
    HistoryEnsureLoaded();
    const HistoryState& h = History();
    // A negative or too large index gives an empty string.
    return index >= 0 && index < h.PathList.size() ? h.PathList.at(index) : QString();
}

QString GetNameAtIndex(int32_t index) {
    HistoryEnsureLoaded();
    const HistoryState& h = History();
    return index >= 0 && index < h.NameList.size() ? h.NameList.at(index) : QString();
}

void CutHistory() {
    HistoryState& h = History();
    // The newest entries are at the front, so shortening drops the oldest. Both lists are cut to
    // the same length, which keeps their indexes in step; shorter lists are left alone.
    if (h.NameList.size() > kKeptEntries) h.NameList.resize(kKeptEntries);
    if (h.PathList.size() > kKeptEntries) h.PathList.resize(kKeptEntries);
}

FolderItem OpenSelector(const QString&, QWidget* parent) {
    // Loading comes before the cut, which would otherwise work on lists still empty and let the
    // window show more than the kept number.
    HistoryEnsureLoaded();
    CutHistory();
    std::unique_ptr<WinHisSearchBase> window;
    if (parent)
        window = std::make_unique<WinHisSearchSheet>(parent);
    else
        window = std::make_unique<WinHisSearch>();
    window->ShowModalAndWait();
    // Taken before the window closes, because the window object is destroyed when this function
    // returns.
    const FolderItem result = window->Result;
    window->close();
    return result;
}

void ReleaseHistorySearch() {
    HistoryState& h = History();
    // With the flag down, the next call that needs the history reads the file again; entries added
    // since the last save are lost.
    h.IsInitted = false;
    h.PM.reset();
    h.NameList.clear();
    h.PathList.clear();
}

// Tells that a load was tried, not that it succeeded: a failed one sets the flag too.
bool IsInitted() { return History().IsInitted; }

}  // namespace HistorySearch
