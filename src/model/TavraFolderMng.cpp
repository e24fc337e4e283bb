#include "model/TavraFolderMng.h"

#include "framework/Dictionary.h"
#include "framework/Volumes.h"
#include "model/TavraComputerFolder.h"
#include "model/TavraDesktopFolder.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraTrashFolder.h"
#include "settings/AppPref.h"
#include "settings/DictionaryServices.h"

namespace {

constexpr int32_t kStartPreviewSize = 128;
constexpr int32_t kStartGCDMinSize = 3072 * 1024;
constexpr int32_t kWrittenVersion = 100;
// A stored dictionary is read only when the oldest version able to read it is below this.
constexpr int32_t kFirstUnreadableVersion = 101;

const QString kDictName = QStringLiteral("Class:TavraFolder");

bool SameText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// The "Volumes" folder at the top of the boot volume, where the volumes of a Mac are mounted.
// Nothing mounts there on Linux, so in practice only a path written by a Mac reaches this.
bool IsVolumesFolder(const FolderItem& item) {
    const FolderItem boot = FolderItem::Volume(0);
    if (boot.IsNull()) return false;
    return item.AbsolutePath() == boot.Child(QStringLiteral("Volumes")).AbsolutePath();
}

bool IsDesktopItem(const FolderItem& item) {
    const FolderItem desktop = SpecialFolder::Desktop();
    return !desktop.IsNull() && item.AbsolutePath() == desktop.AbsolutePath();
}

// The last 7 bytes of the name; only ASCII letters fold, as ".pickup" holds nothing else.
bool IsPickupName(const QString& name) { return name.toUtf8().right(7).toLower() == QByteArrayLiteral(".pickup"); }

TavraFolderPtr PlainFolder(const FolderItem& item, const TavraFolderLoaderPtr& loader) {
    if (loader) return std::make_shared<TavraFolder>(item, loader);
    return TavraFolder::New(item);
}

// The settings behind the module's accessors, with their values before the preferences are read.
struct TavraFolderMngPrefs {
    int32_t PICTResourcePreviewSize = kStartPreviewSize;
    bool ShouldCreatePICTResouce = false;
    bool ShouldCreateResourceForkAutomaticaly = false;
    QString LoaderType;
    bool LoadPreviewWithGCD = true;
    int32_t LoadPreviewWithGCDMinSize = kStartGCDMinSize;
};

TavraFolderMngPrefs& tavraFolderMngPrefs() {
    static TavraFolderMngPrefs prefs;
    return prefs;
}

}  // namespace

namespace TavraFolderMng {

int32_t PICTResourcePreviewSize() { return tavraFolderMngPrefs().PICTResourcePreviewSize; }
void SetPICTResourcePreviewSize(int32_t value) { tavraFolderMngPrefs().PICTResourcePreviewSize = value; }
bool ShouldCreatePICTResouce() { return tavraFolderMngPrefs().ShouldCreatePICTResouce; }
void SetShouldCreatePICTResouce(bool value) { tavraFolderMngPrefs().ShouldCreatePICTResouce = value; }
bool ShouldCreateResourceForkAutomaticaly() { return tavraFolderMngPrefs().ShouldCreateResourceForkAutomaticaly; }
void SetShouldCreateResourceForkAutomaticaly(bool value) { tavraFolderMngPrefs().ShouldCreateResourceForkAutomaticaly = value; }
QString LoaderType() { return tavraFolderMngPrefs().LoaderType; }
void SetLoaderType(const QString& value) { tavraFolderMngPrefs().LoaderType = value; }
bool LoadPreviewWithGCD() { return tavraFolderMngPrefs().LoadPreviewWithGCD; }
void SetLoadPreviewWithGCD(bool value) { tavraFolderMngPrefs().LoadPreviewWithGCD = value; }
int32_t LoadPreviewWithGCDMinSize() { return tavraFolderMngPrefs().LoadPreviewWithGCDMinSize; }
void SetLoadPreviewWithGCDMinSize(int32_t value) { tavraFolderMngPrefs().LoadPreviewWithGCDMinSize = value; }

bool IsTrashItem(const FolderItem& item) {
    if (SameText(item.Name(), QStringLiteral(".Trash"))) return true;
    // The freedesktop trash carries other names: its own folder and the "files" folder in it.
    const FolderItem files = SpecialFolder::Trash();
    if (files.IsNull()) return false;
    return item.AbsolutePath() == files.AbsolutePath() || item.AbsolutePath() == files.Parent().AbsolutePath();
}

QString DisplayNameOf(const FolderItem& item) {
    if (!item.IsNull() && IsTrashItem(item)) return TavraTrashFolder::TrashName();
    return item.DisplayName();
}

TavraFolderPtr NewTavraFolder(const FolderItem& item, const TavraFolderLoaderPtr& loader) {
    if (item.IsNull()) return PlainFolder(item, loader);
    if (IsTrashItem(item)) return TavraTrashFolder::New();
    if (IsVolumesFolder(item)) return std::make_shared<TavraComputerFolder>();
    if (IsDesktopItem(item)) {
        if (loader) return TavraDesktopFolder::New(loader);
        return std::make_shared<TavraDesktopFolder>();
    }
    // A link stands for its original, as an alias does: the folder is the original's, under its
    // own path, so that its listing, its kind and what is saved of it are the original's. The
    // real path holds no link, so this goes one step deep.
    if (item.IsAlias()) {
        const FolderItem original = item.Original();
        if (!original.IsNull()) return NewTavraFolder(original, loader);
    }
    if (IsPickupName(item.Name())) return TavraPickUpFolder::ForFile(item);
    return PlainFolder(item, loader);
}

TavraFolderLoaderPtr NewLoaderForType(const QString& loaderType) {
    auto loader = std::make_shared<TavraFolderLoader>();
    if (SameText(loaderType, QStringLiteral("recursive"))) {
        loader->IsRecursive = true;
        loader->IsRidFolder = true;
        loader->IsRidNoImgFile = true;
    } else if (SameText(loaderType, QStringLiteral("img"))) {
        loader->IsRidFolder = true;
        loader->IsRidNoImgFile = true;
    } else if (SameText(loaderType, QStringLiteral("file"))) {
        loader->IsRidFolder = true;
    } else if (SameText(loaderType, QStringLiteral("imgAndFolder"))) {
        loader->IsRidNoImgFile = true;
    } else if (SameText(loaderType, QStringLiteral("invisible"))) {
        loader->IsRidDotFile = false;
        loader->IsRidInvisible = false;
    }
    return loader;
}

TavraFolderPtr NewTavraFolderForMainView(const FolderItem& item) {
    return NewTavraFolder(item, NewLoaderForType(tavraFolderMngPrefs().LoaderType));
}

void InitTavraFolderMng() {
    tavraFolderMngPrefs().PICTResourcePreviewSize = kStartPreviewSize;
    tavraFolderMngPrefs().ShouldCreatePICTResouce = true;
    tavraFolderMngPrefs().ShouldCreateResourceForkAutomaticaly = true;

    const DictionaryPtr dict = AppPref::AppPref_GetDict(kDictName);
    if (!dict || !dict->HasKey(kDictName)) return;
    if (dict->Value(QStringLiteral("Info:LeastVer")).Int32Value() >= kFirstUnreadableVersion) return;

    // Each value is taken the moment it is read: a missing required key leaves the earlier ones
    // in place.
    tavraFolderMngPrefs().PICTResourcePreviewSize = dict->Value(QStringLiteral("PICTResourcePreviewSize")).Int32Value();
    tavraFolderMngPrefs().ShouldCreatePICTResouce = dict->Value(QStringLiteral("ShouldCreatePICTResouce")).BooleanValue();
    tavraFolderMngPrefs().ShouldCreateResourceForkAutomaticaly = dict->Value(QStringLiteral("ShouldCreateResourceForkAutomaticaly")).BooleanValue();
    tavraFolderMngPrefs().LoaderType = DictionaryServices::GetValue(dict, QStringLiteral("LoaderType"), QString()).StringValue();
    tavraFolderMngPrefs().LoadPreviewWithGCD = DictionaryServices::GetValue(dict, QStringLiteral("LoadPreviewWithGCD"), true).BooleanValue();
    tavraFolderMngPrefs().LoadPreviewWithGCDMinSize =
        DictionaryServices::GetValue(dict, QStringLiteral("LoadPreviewWithGCDMinSize"), kStartGCDMinSize).Int32Value();
}

void SaveTavraFolderMng() {
    auto dict = NewDictionary();
    dict->SetValue(kDictName, true);
    dict->SetValue(QStringLiteral("Info:LeastVer"), kWrittenVersion);
    dict->SetValue(QStringLiteral("Info:Version"), kWrittenVersion);
    dict->SetValue(QStringLiteral("PICTResourcePreviewSize"), tavraFolderMngPrefs().PICTResourcePreviewSize);
    dict->SetValue(QStringLiteral("ShouldCreatePICTResouce"), tavraFolderMngPrefs().ShouldCreatePICTResouce);
    dict->SetValue(QStringLiteral("ShouldCreateResourceForkAutomaticaly"), tavraFolderMngPrefs().ShouldCreateResourceForkAutomaticaly);
    dict->SetValue(QStringLiteral("LoaderType"), tavraFolderMngPrefs().LoaderType);
    dict->SetValue(QStringLiteral("LoadPreviewWithGCD"), tavraFolderMngPrefs().LoadPreviewWithGCD);
    dict->SetValue(QStringLiteral("LoadPreviewWithGCDMinSize"), tavraFolderMngPrefs().LoadPreviewWithGCDMinSize);
    AppPref::AppPref_SetDict(kDictName, dict);
}

void ResetTavraFolderMng() {
    tavraFolderMngPrefs().PICTResourcePreviewSize = kStartPreviewSize;
    tavraFolderMngPrefs().ShouldCreatePICTResouce = false;
    tavraFolderMngPrefs().ShouldCreateResourceForkAutomaticaly = false;
    tavraFolderMngPrefs().LoaderType.clear();
    tavraFolderMngPrefs().LoadPreviewWithGCD = true;
    tavraFolderMngPrefs().LoadPreviewWithGCDMinSize = kStartGCDMinSize;
}

}  // namespace TavraFolderMng
