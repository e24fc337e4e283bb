/*
 * Runs a name search and keeps its results as the items of a virtual folder. SetKeyword leads to
 * UpdateQuery, which drops the old query, empties the folder and starts a new query; that query's
 * events come back through Update, which merges one change, and OnComplete, which ends the search.
 * FullpathDic maps the native path of each item found to its file, so that paths are not added
 * twice and removed ones can be found again. Each merge that alters items, and the completion,
 * moves LastUpdate forward through Touch.
 */
#include "search/TavraSpotlightFolder.h"

#include <QDateTime>

#include "foundation/LogMng.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/FileTypeMng.h"
#include "model/ProjectPictures.h"
#include "model/TavraFileView.h"
#include "model/TvFList.h"
#include "search/TavraSpotlightQuery.h"
#include "settings/ArchiveService.h"
#include "settings/SpFolders.h"

#include <algorithm>
#include <chrono>

namespace {

const QString kSpotlightFolderSender = QStringLiteral("TavraSpotlightFolder");

// Takes the text after the last dot as the extension: "a.b.png" is looked up as "png". A name with
// its only dot in front (".png") or with a dot at its end ("cat.") has no extension and is
// refused.
bool SpotlightIsPictureName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1) return false;
    return FileTypeMng::GetRvExList()->HasKey(Variant(name.mid(dot + 1)));
}

}  // namespace

std::shared_ptr<TavraSpotlightFolder> TavraSpotlightFolder::New(const QString& keyword) {
    auto folder = std::make_shared<TavraSpotlightFolder>();
    // The search can start only once make_shared has returned: UpdateQuery calls shared_from_this,
    // which throws while no shared_ptr owns the folder, as in the constructor.
    if (!keyword.isEmpty()) folder->SetKeyword(keyword);
    return folder;
}

TavraSpotlightFolder::TavraSpotlightFolder() : TavraFolder(SpFolders::Search()) {}

TavraSpotlightFolder::~TavraSpotlightFolder() {
    if (SPQuery) {
        // The callbacks go before the query does, so an event raised while the query is torn down
        // finds nothing to call.
        SPQuery->OnChange = nullptr;
        SPQuery->OnComplete = nullptr;
    }
}

void TavraSpotlightFolder::RegisterArchiveClass() {
    // Made without a keyword, so restoring a folder starts no search by itself.
    const ArchiveService::Constructor make{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> {
                                               return TavraSpotlightFolder::New();
                                           }};
    ArchiveService::RegisterClass(QStringLiteral("TavraSpotlightFolderMng.TavraSpotlightFolder"), {make});
    // Settings written under the short name read too.
    ArchiveService::RegisterClass(QStringLiteral("TavraSpotlightFolder"), {make});
}

void TavraSpotlightFolder::SetKeyword(const QString& keyword) {
    if (keyword.isEmpty()) return;
    OrgKeyword = keyword;
    UpdateQuery();
}

void TavraSpotlightFolder::UpdateQuery() {
    if (SPQuery) {
        // The old query loses its callbacks before it is stopped; otherwise an event raised by
        // Stop could still merge old results into this folder.
        SPQuery->OnChange = nullptr;
        SPQuery->OnComplete = nullptr;
        SPQuery->Stop();
        SPQuery.reset();
    }
    SPQuery = std::make_unique<TavraSpotlightQuery>();
    // The callbacks hold the folder weakly: the folder owns the query, so a shared pointer here
    // would form a cycle and neither would ever be freed.
    const std::weak_ptr<TavraSpotlightFolder> weak =
        std::static_pointer_cast<TavraSpotlightFolder>(shared_from_this());
    SPQuery->OnChange = [weak] {
        if (const auto folder = weak.lock()) folder->Update();
    };
    SPQuery->OnComplete = [weak] {
        if (const auto folder = weak.lock()) folder->OnComplete();
    };
    FullpathDic.clear();
    // A new query also counts its changes from 0, so Update finds nothing to merge until the first
    // change arrives. A number left from the old query could equal one of the new query's and hide
    // that change.
    MergedChange = 0;
    IsSearchComplited = false;
    FoundMore = false;
    {
        const std::lock_guard<std::mutex> lock(ContentsMutex);
        Contents = TavraFileList();
        FocusedNum = 0;
    }
    // Only the logs read this text: the keyword reaches the engines as a value of its own.
    SPQuery->Query = QStringLiteral("(kMDItemContentTypeTree=='*image*'||kMDItemContentType=='*folder*')"
                                    "&&kMDItemDisplayName=='*") +
                     OrgKeyword + QStringLiteral("*'c");
    SPQuery->Synchronous = false;
    SPQuery->Request.Keyword = OrgKeyword;
    SPQuery->Request.IsPicture = SpotlightIsPictureName;
    // One more than the folder holds, so that a full folder can tell whether there were more.
    SPQuery->Request.MaxResults = MaxResultCount + 1;
    FileTypeMng::Init();  // the walk's threads read the format table
    if (!SPQuery->Run()) {
        LogMng::AddToLog(kSpotlightFolderSender, QStringLiteral("Run failed:") + OrgKeyword);
        // No search is running, so the name must not keep the dots that stand for one in progress.
        IsSearchComplited = true;
        return;
    }
    LogMng::AddToLog(kSpotlightFolderSender, QStringLiteral("UpdateQ:") + OrgKeyword);
}

// Removals are merged before additions, so the places they free can be filled by the same change.
// Only the query's last change is read, which is enough because the query calls back for each
// change as it passes it on.
bool TavraSpotlightFolder::Update() {
    // A folder with no query has no changes to take.
    if (!SPQuery) return false;
    // Each change is merged once. Merged again (the contents updater polls between changes), a
    // path both removed and added by it would be taken out and put back as a new item each time.
    if (SPQuery->LastChangeNumber() == MergedChange) return false;
    MergedChange = SPQuery->LastChangeNumber();
    bool changed = false;
    for (const SpotlightItem& item : SPQuery->ItemLastRemove()) {
        const auto found = FullpathDic.find(item.File.NativePathBytes());
        if (found == FullpathDic.end()) continue;
        const int32_t index = GetItemNum(found->second);
        // Only an item still in the folder has a position to remove; its path leaves FullpathDic
        // in either case, so that a later change can add it again.
        if (index > 0) RemoveItem(index);
        FullpathDic.erase(found);
        changed = true;
    }
    // Count covers all items in the folder, not just those found by the search. With
    // MaxResultCount 1000 and 998 items there is room for 2: the third new path sets FoundMore and
    // stops the query.
    int32_t room = MaxResultCount - Count();
    TvFList list;
    for (const SpotlightItem& item : SPQuery->ItemLastAdd()) {
        const QByteArray path = item.File.NativePathBytes();
        // Known paths are skipped before the room is checked, so a repeated path in a full folder
        // does not count as having found more.
        if (FullpathDic.count(path)) continue;
        if (room <= 0) {
            if (!FoundMore) {
                FoundMore = true;
                LogMng::AddToLog(kSpotlightFolderSender, QStringLiteral("%1項目を超えて見つかったので検索を打ち切りました：").arg(MaxResultCount) + OrgKeyword);
            }
            SPQuery->Stop();
            break;
        }
        const TavraFilePtr file = TavraFile::New(item.File);
        list.AddFile(file);
        FullpathDic.emplace(path, file);
        --room;
        changed = true;
    }
    // The new files go in together by one AddItem call.
    if (list.Count() > 0) AddItem(list);
    if (changed) Touch();
    return changed;
}

void TavraSpotlightFolder::OnComplete() {
    IsSearchComplited = true;
    Touch();
}

void TavraSpotlightFolder::Touch() {
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const std::lock_guard<TavraFileLock> lock(ItemMutex);
    // Strictly later than before: the contents updater compares the times for equality.
    LastUpdate = std::max(now, LastUpdate + 1);
}

QString TavraSpotlightFolder::DisplayName() {
    if (OrgKeyword.isEmpty()) return QStringLiteral("検索");
    return OrgKeyword + QLatin1Char('(') + QString::number(Count()) +
           (IsSearchComplited && !FoundMore ? QStringLiteral("項目)") : QStringLiteral("項目...)"));
}

FolderItem TavraSpotlightFolder::GetFolderItem() {
    // A stable place that normally does not exist.
    return FolderItem(QStringLiteral("/Volumes/Spotlight"));
}

PicturePtr TavraSpotlightFolder::Icon() { return ProjectPictures::TavraFilePicSearch(); }

// A positive size scales the whole icon into a square of that size; zero or less draws it at its
// own size. Answers true even when there is no icon to draw.
bool TavraSpotlightFolder::PlotIcon(Graphics& g, int32_t x, int32_t y, int32_t size) {
    const PicturePtr icon = Icon();
    if (!icon) return true;
    if (size > 0)
        g.DrawPicture(*icon, x, y, size, size, 0, 0, icon->Width(), icon->Height());
    else
        g.DrawPicture(*icon, x, y);
    return true;
}

TavraFilePtr TavraSpotlightFolder::GetContentsAtNum(int32_t index) {
    TavraFilePtr item = TavraFolder::GetContentsAtNum(index);
    if (item) {
        // The flags are set each time an item is fetched, so items reached through this method
        // have them whichever way they entered the folder.
        if (const std::shared_ptr<TavraFileView> cell = item->FileView()) {
            cell->ShouldUseMask = true;
            cell->ShouldDrawAsPickup = true;
        }
    }
    return item;
}

int32_t TavraSpotlightFolder::MoveFInto(const std::vector<FolderItem>&) { return 6; }
