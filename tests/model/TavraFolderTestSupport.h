#pragma once
// Helpers of the folder tests: a folder that opens its protected side and counts its own
// Changed, an item that counts its releases, a loader that hides chosen names or fails, and the
// rows of the debug log.
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "foundation/LogMng.h"
#include "foundation/WinTavraLog.h"
#include "framework/FolderItem.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderLoader.h"
#include "model/TvFList.h"

// Modification times of the test files: a fixed base and whole seconds after it.
inline constexpr int64_t kBaseNs = 1'700'000'000'000'000'000;
inline constexpr int64_t kSecond = 1'000'000'000;

class ProbeFolder : public TavraFolder {
public:
    explicit ProbeFolder(const FolderItem& item = FolderItem()) : TavraFolder(item) {}
    ProbeFolder(const FolderItem& item, const TavraFolderLoaderPtr& loader) : TavraFolder(item, loader) {}

    void OnFolderChanged() override { ++folderChanged; }
    using TavraFolder::IsChild;
    using TavraFolder::OnChanged;

    bool Loaded() const {
        std::lock_guard lock(ContentsMutex);
        return IsItemLoaded;
    }
    int32_t ContentsUBoundForTest() const { return ContentsUBound(); }
    int32_t RawFocus() const {
        std::lock_guard lock(ContentsMutex);
        return FocusedNum;
    }
    // Puts a null entry at the position (what no public operation can do).
    void BreakAt(int32_t position) {
        std::lock_guard lock(ContentsMutex);
        Contents.Set(position, nullptr);
    }

    std::atomic<int> folderChanged{0};
};

class CountingFile : public TavraFile {
public:
    using TavraFile::TavraFile;
    void ReleaseImg() override { ++img; }
    void ReleaseView() override { ++view; }
    void ReleasePreview() override { ++preview; }
    int img = 0, view = 0, preview = 0;
};

// The default filters, then leaves out the names in Hidden; with Fail set, Load raises.
class ScriptedLoader : public TavraFolderLoader {
public:
    FolderItemList Load(const FolderItem& folder) override {
        ++loads;
        if (fail) throw std::runtime_error("listing failed");
        FolderItemList all = TavraFolderLoader::Load(folder);
        FolderItemList shown;
        for (const FolderItem& f : all)
            if (!hidden.contains(f.Name())) shown.Append(f);
        return shown;
    }
    QSet<QString> hidden;
    std::atomic<bool> fail{false};
    std::atomic<int> loads{0};
};

// The debug log switched on while it lives, its rows read back as "sender|message".
class LogRows {
public:
    LogRows() {
        LogMng::SetLogMng_ShouldShowLog(true);
        if (WinTavraLog* w = WinTavraLog::Take()) w->ClearRows();
    }
    ~LogRows() {
        LogMng::FlushPending();
        LogMng::SetLogMng_ShouldShowLog(false);
        if (WinTavraLog* w = WinTavraLog::Current()) w->ClearRows();
    }
    QStringList Rows() const {
        LogMng::FlushPending();
        QStringList rows;
        if (WinTavraLog* w = WinTavraLog::Current())
            for (int r = 0; r < w->RowCount(); ++r) rows << w->CellText(r, 1) + QLatin1Char('|') + w->CellText(r, 2);
        return rows;
    }
    int CountOf(const QString& row) const { return int(Rows().count(row)); }
};

// The paths of the folder's items in order ("<null>" for a missing entry).
inline QStringList ItemPaths(TavraFolder& folder) {
    QStringList paths;
    const int32_t n = folder.Count();
    for (int32_t i = 1; i <= n; ++i) {
        const TavraFilePtr f = folder.GetContentsAtNum(i);
        paths << (f ? f->TrueFolderItem().NativePath() : QStringLiteral("<null>"));
    }
    return paths;
}

// The names of the folder's items in order (no listing beyond the folder's own).
inline QStringList Names(TavraFolder& folder) {
    QStringList names;
    const int32_t n = folder.Count();
    for (int32_t i = 1; i <= n; ++i) {
        const TavraFilePtr f = folder.GetContentsAtNum(i);
        names << (f ? f->TrueFolderItem().Name() : QStringLiteral("<nil>"));
    }
    return names;
}

// A list of n plain items on no file.
inline TvFList PlainItems(int n) {
    TvFList list;
    for (int i = 0; i < n; ++i) list.AddFile(TavraFile::New());
    return list;
}

// A small PNG at the path (so that the item can cache a preview).
inline bool WritePng(const QString& path) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(0xff3366cc);
    return image.save(path, "PNG");
}
