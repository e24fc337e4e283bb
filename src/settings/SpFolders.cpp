/*
 * Builds the paths of the settings folder, the user's library overlay and the shipped library from
 * environment variables, the account entry and the executable's location. Path helpers compute a
 * place, and the public functions add the creation, the fallbacks and the choice between overlay
 * and shipped items. Settings items go through AppPrefFolder, so asking for one can create folders
 * or raise its error message. The file-level state is the folder factory and the two folders made
 * through it, read and written without a lock.
 */
#include "settings/SpFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "foundation/ErrMng.h"
#include "framework/FolderItem.h"
#include "framework/Hook.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef TAVRA_SOURCE_DIR
#define TAVRA_SOURCE_DIR ""
#endif

namespace {
std::shared_ptr<TavraPickUpFolder> g_favorite;
std::shared_ptr<TavraFolder> g_toolBar;
Hook<SpFolders::FolderFactory> g_factory;

// An unset or relative HOME fails the absolute-path test, so the account entry of the effective
// user decides. Empty means neither source gave an absolute path; callers must test for that
// before appending to it, or they would build a path from the root.
QString HomePath() {
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home)) return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return QFile::decodeName(entry->pw_dir);
    return QString();
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are ignored,
// as the XDG rules say), else the default below the home folder.
FolderItem XdgFolder(const char* variable, const QString& homeRelative) {
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value)) return FolderItem(value);
    const QString home = HomePath();
    if (home.isEmpty()) return FolderItem();
    return FolderItem(home + QLatin1Char('/') + homeRelative);
}

// A folder that exists (a link to a folder counts, as users link their settings).
bool IsFolder(const FolderItem& item) {
    // stat follows links, which lets a linked settings folder pass; RuntimeSettingsFolder uses
    // lstat because there a link must be refused.
    struct stat st {};
    return !item.IsNull() && ::stat(item.NativePathBytes().constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the folder and its missing parents with the given mode; false when it is no folder after.
bool MakeFolderPath(const FolderItem& folder, mode_t mode) {
    if (folder.IsNull()) return false;
    if (IsFolder(folder)) return true;
    const FolderItem parent = folder.Parent();
    // Recursion climbs to the nearest existing folder and creates downwards from it. With /home/u
    // present but .config missing, a call for /home/u/.config/x makes .config first, then x, both
    // with the given mode less the umask.
    if (!parent.IsNull() && !IsFolder(parent) && !MakeFolderPath(parent, mode)) return false;
    ::mkdir(folder.NativePathBytes().constData(), mode);
    // The result of mkdir is not consulted: it also fails when another process has just made the
    // folder, which is a success here.
    return IsFolder(folder);
}

// The fallback settings folder: our own folder (no link, owned by us) with mode 0700.
FolderItem RuntimeSettingsFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(runtime)) return FolderItem();
    const FolderItem folder = FolderItem(runtime).Child(QStringLiteral("tavra4tmpSettings"));
    if (folder.IsNull()) return FolderItem();
    ::mkdir(folder.NativePathBytes().constData(), 0700);
    struct stat st {};
    // Tested after mkdir, which leaves an existing item as it is. The type and owner must be
    // settled before the chmod below, since chmod follows links.
    if (::lstat(folder.NativePathBytes().constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return FolderItem();
    // A folder found with 0755, for example, is narrowed to 0700. The mask 07777 also compares the
    // set-id and sticky bits, so a folder carrying one of them is reset too.
    if ((st.st_mode & 07777) != 0700 && ::chmod(folder.NativePathBytes().constData(), 0700) != 0) return FolderItem();
    return folder;
}

// A child of a folder, made as a folder when missing (the outcome is not tested).
FolderItem CreatedChild(const FolderItem& parent, const QString& name) {
    if (parent.IsNull()) return FolderItem();
    // An existing item of that name is answered as it stands, even when it is no folder.
    FolderItem child = parent.Child(name);
    if (!child.Exists()) child.CreateAsFolder();
    return child;
}

FolderItem ExecutableFile() {
    if (QCoreApplication::instance()) return FolderItem(QCoreApplication::applicationFilePath());
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return FolderItem();
    // readlink writes no terminating zero, so the length has to be passed along.
    return FolderItem::FromNativeBytes(QByteArray(buffer, length));
}

// Where the settings folder belongs, whether or not it is there yet.
FolderItem PrefFolderPlace() {
    return XdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")).Child(QStringLiteral("com.korvane.tavra4"));
}

QString PrefFileName() { return QStringLiteral("tavra4.pref"); }

FolderItem ItemBelow(FolderItem folder, const QString& relativePath) {
    for (const QString& part : relativePath.split(QLatin1Char('/'))) folder = folder.Child(part);
    return folder;
}
}  // namespace

namespace SpFolders {

FolderItem AppPrefFolder() {
    const FolderItem folder = PrefFolderPlace();
    // Something that exists here but is no folder is left alone; the test below then leads to the
    // fallback, as it does for a null place or a failed creation.
    if (!folder.IsNull() && !folder.Exists()) MakeFolderPath(folder, 0700);
    if (IsFolder(folder)) return folder;

    const FolderItem fallback = RuntimeSettingsFolder();
    if (!fallback.IsNull()) return fallback;

    ErrMng::Error(QStringLiteral("設定フォルダを作成できません。PreferencesフォルダおよびTemporaryフォルダが書込み禁止状態です"));
    return FolderItem();
}

FolderItem AppPrefFile() { return AppPrefFolder().Child(PrefFileName()); }

bool AppPrefFileFound() {
    // Starts from PrefFolderPlace because AppPrefFolder would create the folder. A file in the
    // fallback folder is therefore not found, and a link to nothing counts as missing.
    const FolderItem file = PrefFolderPlace().Child(PrefFileName());
    struct stat st {};
    return !file.IsNull() && ::stat(file.NativePathBytes().constData(), &st) == 0;
}

FolderItem Pickups() { return CreatedChild(AppPrefFolder(), QStringLiteral("作業中のピックアップ")); }

std::shared_ptr<TavraPickUpFolder> Favorite() {
    if (g_favorite) return g_favorite;
    const FolderFactory factory = g_factory.Get();
    // Tested before AppPrefFolder, so a call without a factory creates nothing on disk.
    if (!factory.MakePickUpFolder) return nullptr;
    const FolderItem settings = AppPrefFolder();
    if (settings.IsNull()) return nullptr;
    g_favorite = factory.MakePickUpFolder(settings.Child(QStringLiteral("お気に入り.pickup")));
    return g_favorite;
}

std::shared_ptr<TavraFolder> ToolBar() {
    const FolderFactory factory = g_factory.Get();
    if (g_toolBar) {
        // Only a kept folder is refreshed; the call that makes it hands it out directly.
        if (factory.RefreshFolder) factory.RefreshFolder(*g_toolBar);
        return g_toolBar;
    }
    if (!factory.MakeFolder) return nullptr;
    const FolderItem settings = AppPrefFolder();
    // Not stored in g_toolBar, so the next call tries the settings folder again.
    if (settings.IsNull()) return factory.MakeFolder(FolderItem());
    g_toolBar = factory.MakeFolder(CreatedChild(settings, QStringLiteral("FolderViewerToolBar")));
    return g_toolBar;
}

FolderItem Search() {
    const FolderItem settings = AppPrefFolder();
    if (!settings.Exists()) return settings;
    return CreatedChild(settings, QStringLiteral("Search"));
}

FolderItem AppDataFolder() {
    const FolderItem data = XdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
    if (data.IsNull()) return FolderItem();
    const FolderItem library = data.Child(QStringLiteral("tavra")).Child(QStringLiteral("TavraLibrary"));
    // The outcome is not tested: callers get the overlay's path even where it could not be
    // created.
    MakeFolderPath(library, 0755);
    return library;
}

FolderItem Theme() { return CreatedChild(AppDataFolder(), QStringLiteral("Theme")); }

FolderItem ToolBarScripts() { return CreatedChild(AppDataFolder(), QStringLiteral("ToolBarItems")); }

FolderItem HomeFolder() {
    const QString home = HomePath();
    const FolderItem folder = home.isEmpty() ? FolderItem() : FolderItem(QDir::cleanPath(home));
    return folder.IsNull() ? FolderItem(QStringLiteral("/")) : folder;
}

FolderItem PackageOfExecutable(const FolderItem& executable) {
    FolderItem current = executable;
    while (!current.IsNull()) {
        if (current.Name().endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) return current;
        const FolderItem parent = current.Parent();
        // For /usr/bin/tavra the loop tests tavra, bin and usr, then stops because the next
        // parent, the root, has no parent itself.
        if (parent.IsNull() || parent.Parent().IsNull()) return FolderItem();  // the root is never tested
        current = parent;
    }
    return FolderItem();
}

FolderItem AppPackage() {
    const FolderItem executable = ExecutableFile();
    const FolderItem package = PackageOfExecutable(executable);
    if (!package.IsNull()) return package;
    const FolderItem folder = executable.Parent();
    const FolderItem prefix = folder.Parent();
    // An executable /usr/bin/tavra answers /usr when /usr/share/tavra is a folder, else /usr/bin.
    if (IsFolder(prefix.Child(QStringLiteral("share")).Child(QStringLiteral("tavra")))) return prefix;
    return folder;
}

FolderItem ShippedLibraryFolder() {
    const FolderItem installed = ItemBelow(ExecutableFile().Parent().Parent(), QStringLiteral("share/tavra/TavraLibrary"));
    if (IsFolder(installed)) return installed;
    const QString sourceDir = QStringLiteral(TAVRA_SOURCE_DIR);
    if (QDir::isAbsolutePath(sourceDir)) {
        const FolderItem inSource = ItemBelow(FolderItem(sourceDir), QStringLiteral("resources/TavraLibrary"));
        if (IsFolder(inSource)) return inSource;
    }
    return FolderItem();
}

FolderItem LibraryItem(const QString& relativePath) {
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    // Checked before anything is joined, so a path cannot climb out of the library. "/Theme"
    // splits into an empty part and "Theme" and is refused.
    for (const QString& part : parts)
        if (!FolderItem::IsValidName(part)) return FolderItem();
    const FolderItem overlay = ItemBelow(AppDataFolder(), relativePath);
    if (overlay.Exists()) return overlay;
    const FolderItem shipped = ShippedLibraryFolder();
    if (!shipped.IsNull()) {
        const FolderItem item = ItemBelow(shipped, relativePath);
        if (item.Exists()) return item;
    }
    return overlay;
}

// Folders already kept from the previous factory stay; a kept tool-bar folder is then refreshed by
// the new factory's function.
FolderFactory SetFolderFactory(FolderFactory factory) { return g_factory.Set(std::move(factory)); }

void ReleaseKeptFolders() {
    // Drops only the references held here; a caller's shared pointer keeps its folder alive, and
    // the next Favorite or ToolBar call makes a new one.
    g_favorite.reset();
    g_toolBar.reset();
}

}  // namespace SpFolders
