#pragma once
// A search folder: a virtual folder whose items are the pictures and folders a live name search
// (TavraSpotlightQuery over SpotlightQuery: Tracker 3, else our walk of the home folder) finds
// for its keyword, at most MaxResultCount (1000) of them, after the items of its own location
// (the "Search" folder in the settings folder). Every non-empty Keyword write starts the search
// over with a new query and no items; the name reads "検索" without a keyword, "cat(12項目...)"
// while the search runs and "cat(12項目)" once it has completed. A search stopped because more
// than MaxResultCount were found (the query asks for one more) keeps "cat(1000項目...)" and says so
// (FoundMoreThanHeld, a log line).
//
// The query's changes reach the folder through callbacks that hold it weakly: a change that comes
// after the folder is gone runs nothing. Update merges the last change once (removed paths out, new
// paths in, the query stopped when the folder is full) and answers whether items changed; the
// folder window's contents updater also calls it when it polls. Nothing is ever moved into the
// folder (MoveFInto answers 6).
//
// Archived as "TavraSpotlightFolderMng.TavraSpotlightFolder" (TavraFolder's archive, the path of
// its location); the name "TavraSpotlightFolder" still reads.
// Ownership: std::shared_ptr only (New); owns its query.
// Threads: main thread only (the query's events come there).
#include "framework/Runtime.h"
#include <QString>

#include <map>
#include <memory>

#include "model/TavraFolder.h"

class TavraSpotlightQuery;

class TavraSpotlightFolder : public TavraFolder, public RuntimeCounted<TavraSpotlightFolder> {
public:
    // The folder, searching at once for a non-empty keyword.
    static std::shared_ptr<TavraSpotlightFolder> New(const QString& keyword = QString());
    // Use New: the search needs the folder's shared owner.
    TavraSpotlightFolder();
    ~TavraSpotlightFolder() override;

    QString ClassName() const override { return QStringLiteral("TavraSpotlightFolderMng.TavraSpotlightFolder"); }
    // Registers the archive names; idempotent.
    static void RegisterArchiveClass();

    QString Keyword() const { return OrgKeyword; }
    // An empty text is ignored; any other restarts the search, the same keyword again included.
    void SetKeyword(const QString& keyword);

    // ---- TavraFolder operations replaced here.
    PicturePtr Icon() override;
    bool Update() override;
    bool Exists() override { return true; }
    FolderItem GetFolderItem() override;
    QString DisplayName() override;
    bool PlotIcon(Graphics& g, int32_t x, int32_t y, int32_t size) override;
    TavraFilePtr GetContentsAtNum(int32_t index) override;
    int32_t MoveFInto(const std::vector<FolderItem>& items) override;

    // The most items the folder holds.
    int32_t MaxResultCount = 1000;
    // The current query; null until a non-empty keyword is set. For the tests and the logs.
    TavraSpotlightQuery* Query() const { return SPQuery.get(); }
    bool IsSearchComplete() const { return IsSearchComplited; }
    // Whether the search found more than the folder holds and was stopped at MaxResultCount.
    bool FoundMoreThanHeld() const { return FoundMore; }

protected:
    void UpdateQuery();
    void OnComplete();

private:
    void Touch();

    QString OrgKeyword;
    std::unique_ptr<TavraSpotlightQuery> SPQuery;
    bool IsSearchComplited = true;
    bool FoundMore = false;
    std::map<QByteArray, TavraFilePtr> FullpathDic;
    // The query's change last merged (TavraSpotlightQuery::LastChangeNumber).
    uint64_t MergedChange = 0;
};
