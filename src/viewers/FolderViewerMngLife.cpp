// The registry's start-up, quit and close, its settings and its tool bar store.
#include "viewers/FolderViewerMng.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Exceptions.h"
#include "model/TavraFolder.h"
#include "settings/AppPref.h"
#include "settings/DictionaryServices.h"
#include "settings/SpFolders.h"
#include "style/ToolBarDB.h"
#include "style/ToolBarStore.h"
#include "viewers/FolderViewerMngState.h"
#include "viewers/ViewerMenus.h"
#include "commands/Menu.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerStatusTable.h"

namespace FolderViewerMng {

namespace Detail {
// Null until the start-up finds saved defaults or ViewerMng_SetDefaultViewerStates fills it.
DictionaryPtr& DefaultStatesSlot() {
    static DictionaryPtr states;
    return states;
}
// Null means not made yet. Saving reads this slot directly instead of calling ToolBarDB(), so
// quitting does not build a store that was never used.
std::shared_ptr<::ToolBarDB>& ToolBarSlot() {
    static std::shared_ptr<::ToolBarDB> store;
    return store;
}
}  // namespace Detail

namespace {
// Used twice: as the name of the dictionary in the preferences, and as a marker entry inside it
// that tells a written dictionary from an empty one.
const QString& viewerMngSettingsKey() {
    static const QString key = QStringLiteral("Class:FolderViewerMng");
    return key;
}
const QString& viewerMngSender() {
    static const QString sender = QStringLiteral("ViewerMng");
    return sender;
}
// Version decides whether the tool bar folder is wiped: a stored 101 is wiped, 102 is kept.
// CompVer decides whether the settings are read at all: a stored 100 is read, 101 is ignored.
constexpr int32_t kViewerMngVersion = 102;
constexpr int32_t kViewerMngCompVer = 100;

// The framework's Val: the leading number of a text, 0 when there is none.
double viewerMngVal(const QString& text) {
    // Parsing stops at the first character that does not fit, so " 101b" gives 101, and an empty
    // text gives 0.
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

// Puts the starting values in place first, so each early return leaves usable settings. On those
// returns version keeps the caller's value; InitFolderViewerMng passes an empty text, which counts
// as 0 and so as outdated.
void viewerMngReadSettings(QString& version) {
    const DictionaryPtr d = AppPref::AppPref_GetDict(viewerMngSettingsKey());
    Detail::PrefsSlot().ShouldCreatePreviewResource = false;
    Detail::PrefsSlot().ShouldLoadPDF = true;
    Detail::PrefsSlot().ShouldLoadPreviewFromDataFork = true;
    Detail::PrefsSlot().ShouldSaveViewerStates = true;
    Detail::PrefsSlot().OpeningAnimationType = 0;
    if (!d || !d->HasKey(viewerMngSettingsKey())) return;
    // A dictionary without CompVer counts as 0 and is accepted.
    if (DictionaryServices::GetValue(d, QStringLiteral("CompVer"), 0).Int32Value() > kViewerMngCompVer) return;
    version = DictionaryServices::GetValue(d, QStringLiteral("Version"), QString()).StringValue();
    const auto read = [&](const char* key, bool& setting) {
        // The present value serves as the fallback, so a key missing from the dictionary leaves
        // its setting unchanged.
        setting = DictionaryServices::GetValue(d, QString::fromLatin1(key), setting).BooleanValue();
    };
    read("ShouldCreatePreviewResource", Detail::PrefsSlot().ShouldCreatePreviewResource);
    read("ShouldLoadPDF", Detail::PrefsSlot().ShouldLoadPDF);
    read("ShouldLoadPreviewFromDataFork", Detail::PrefsSlot().ShouldLoadPreviewFromDataFork);
    read("ShouldSaveViewerStates", Detail::PrefsSlot().ShouldSaveViewerStates);
    read("ShouldUseSpringFolder", Detail::PrefsSlot().ShouldUseSpringFolder);
    read("ShouldSkipViewNonImgThumb", Detail::PrefsSlot().ShouldSkipViewNonImgThumb);
}

}  // namespace

// Resolves the folder's path, opens it once and removes entries relative to that descriptor.
// Subfolders stay, with all they hold: three files, one link and one subfolder give 4 when each
// removal succeeds.
int32_t WipeToolBarFolder() {
    FolderItem folder;
    if (const std::shared_ptr<TavraFolder> bar = SpFolders::ToolBar()) folder = bar->GetFolderItem();
    // The folder the name leads to: a settings folder kept elsewhere through a link is still
    // the tool bar's; what lies inside is never followed.
    QByteArray resolved;
    if (!folder.IsNull()) {
        // With a null buffer realpath allocates the result, which must be released with free; it
        // gives null for a path that does not exist.
        char* real = ::realpath(folder.NativePathBytes().constData(), nullptr);
        if (real) {
            resolved = QByteArray(real);
            std::free(real);
        }
    }
    // An unresolved folder takes the same way out as one that cannot be opened. O_DIRECTORY makes
    // the open fail if the path leads to anything but a directory.
    const int dirFd = resolved.isEmpty() ? -1 : ::open(resolved.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        ErrMng::LogError(viewerMngSender(), QStringLiteral("ツールバーフォルダが見つからないため初期化しませんでした"));
        return 0;
    }
    // On success the stream owns the descriptor and closedir closes it, so it must not be closed
    // separately; on failure it is still ours to close.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        ErrMng::LogError(viewerMngSender(), QStringLiteral("ツールバーフォルダを読めません"));
        return 0;
    }
    int32_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st {};
        // Without AT_SYMLINK_NOFOLLOW a link to a directory would look like a directory and be
        // kept. As it is, the link itself is removed and its target is untouched.
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) continue;
        // One entry that cannot be removed is logged and not counted, and the loop goes on with
        // the rest.
        if (::unlinkat(dirFd, name, 0) == 0)
            ++removed;
        else
            ErrMng::LogError(viewerMngSender(), QStringLiteral("ツールバー項目を削除できません：") +
                                                    QFile::decodeName(name) + QStringLiteral("（") +
                                                    QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("）"));
    }
    ::closedir(dir);
    // The kept folder object lists itself again when next asked.
    SpFolders::ToolBar();
    return removed;
}

std::shared_ptr<::ToolBarDB> ToolBarDB() {
    std::shared_ptr<::ToolBarDB>& store = Detail::ToolBarSlot();
    // Made on demand, and again if asked for after TerminateFolderViewerMng has emptied the slot.
    // The start-up wipes an outdated folder before it opens viewers, so a store first made by them
    // does not list entries about to vanish.
    if (!store) store = ToolBarStore::MakeStore(SpFolders::ToolBar());
    return store;
}

// The order counts: settings and the wipe come first, then the defaults, and viewers last, because
// new windows start from those defaults.
void InitFolderViewerMng(bool openHomeWhenNoneSaved) {
    Menu::WhenFilled([] { TavraViewersMng::InstallMenuRebuilds(); });
    QString version;
    viewerMngReadSettings(version);
    // A first start has no version and counts as 0, so it wipes too. SaveFolderViewerMng writes
    // 102, after which the test is false.
    if (viewerMngVal(version) < kViewerMngVersion) WipeToolBarFolder();

    DictionaryPtr& defaults = Detail::DefaultStatesSlot();
    defaults = AppPref::AppPref_GetDict(ViewerMng_PrefDirKey() + QStringLiteral("DefaultViewerStates"));
    // The slot takes whatever was read, but an empty dictionary is not applied as defaults.
    if (defaults && defaults->Count() > 0) {
        ViewerWindowStatus::SetDefaults(defaults);
        LogMng::AddToLog(viewerMngSender(), QStringLiteral("標準のビューア状態を読み込みました"));
    }

    const DictionaryPtr saved = AppPref::AppPref_GetDict(ViewerMng_PrefDirKey() + QStringLiteral("SavedViewers"));
    if (!saved || saved->Count() == 0) {
        if (openHomeWhenNoneSaved) OpenNewFolderViewer(ViewerMng_HomeFolder());
        return;
    }
    Detail::RestoreSavedViewers(saved);
}

// Pending viewers are dealt with before the list is copied, as one restored later would be missing
// from the saved set.
void SaveFolderViewerMng() {
    try {
        DictionaryPtr d = NewDictionary();
        d->SetValue(viewerMngSettingsKey(), true);
        d->SetValue(QStringLiteral("Version"), kViewerMngVersion);
        d->SetValue(QStringLiteral("CompVer"), kViewerMngCompVer);
        d->SetValue(QStringLiteral("ShouldCreatePreviewResource"), Detail::PrefsSlot().ShouldCreatePreviewResource);
        d->SetValue(QStringLiteral("ShouldLoadPDF"), Detail::PrefsSlot().ShouldLoadPDF);
        d->SetValue(QStringLiteral("ShouldLoadPreviewFromDataFork"), Detail::PrefsSlot().ShouldLoadPreviewFromDataFork);
        d->SetValue(QStringLiteral("ShouldSaveViewerStates"), Detail::PrefsSlot().ShouldSaveViewerStates);
        d->SetValue(QStringLiteral("OpeningAnimationType"), Detail::PrefsSlot().OpeningAnimationType);
        d->SetValue(QStringLiteral("ShouldUseSpringFolder"), Detail::PrefsSlot().ShouldUseSpringFolder);
        d->SetValue(QStringLiteral("ShouldSkipViewNonImgThumb"), Detail::PrefsSlot().ShouldSkipViewNonImgThumb);
        AppPref::AppPref_SetDict(viewerMngSettingsKey(), d);

        // Viewers the start-up has not restored yet are saved too; unsaved, they are not made.
        if (Detail::PrefsSlot().ShouldSaveViewerStates)
            FinishRestoringSavedViewers();
        else
            Detail::DropPendingRestore();
        if (Detail::PrefsSlot().ShouldSaveViewerStates) {
            DictionaryPtr saved = NewDictionary();
            const std::vector<ViewerPtr> list = Detail::ViewerList();
            for (int32_t i = 0; i < int32_t(list.size()); ++i) {
                const DictionaryPtr archive = list[size_t(i)]->GetArchiveViewer(true);
                if (!archive) continue;
                // The key is the registry position, and a viewer without an archive leaves a gap:
                // of three viewers with the second skipped, keys 0 and 2 are written. The order
                // must be kept, since the next start takes the last usable entry as the front
                // window.
                saved->SetValue(i, ViewerStatusTable::ArchiveText(DictionaryServices::Dictionary_Description(archive)));
            }
            AppPref::AppPref_SetDict(ViewerMng_PrefDirKey() + QStringLiteral("SavedViewers"), saved);
            LogMng::AddToLog(viewerMngSender(), QStringLiteral("ビューア状態を保存しました"));
        }
        AppPref::AppPref_SetDict(ViewerMng_PrefDirKey() + QStringLiteral("DefaultViewerStates"),
                                 Detail::DefaultStatesSlot());
        // The items' order, while the windows still show it.
        if (const std::shared_ptr<::ToolBarDB>& store = Detail::ToolBarSlot()) store->Save();
    } catch (...) {
        // Nothing thrown above leaves this function, so quitting can go on. Preferences set before
        // the failure stay set; the steps after it are skipped.
        ErrMng::Error(QStringLiteral("ViewerMng_ERROR@Terminate"));
    }
}

void TerminateFolderViewerMng() {
    // Dropped first, so a restore step already posted finds its object gone and adds no viewer to
    // the emptied list.
    Detail::DropPendingRestore();
    Detail::ViewerList().clear();
    Detail::DefaultStatesSlot().reset();
    Detail::ToolBarSlot().reset();
}

void ResetForTesting() {
    // Termination leaves the home folder, the settings and the tool bar keeper alone, so they are
    // reset here one by one.
    TerminateFolderViewerMng();
    ToolBarStore::SetKeeper(nullptr);
    Detail::HomeFolderSlot() = FolderItem();
    Detail::PrefsSlot() = Detail::Prefs();
}

}  // namespace FolderViewerMng
