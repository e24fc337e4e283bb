/*
 * Keeps a fixed set of named file types, filled once from a constant table, and uses them to test
 * items and to build file dialog filters. The accessors with a p prefix fill the set on first use
 * through declared(). Find does not: until _Initialize or one of those accessors has run, it knows
 * no name, so Matches answers false and DialogFilter an empty text. After that the set is only
 * read.
 */
#include "model/FileTypes.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Volumes.h"
#include "model/BasicFileInfo.h"

QStringList FileType::ExtensionList() const {
    QStringList list;
    // For ".jpeg;.jpg;.jpe" this gives "jpeg", "jpg" and "jpe": lower case and without the dot,
    // the form Matches compares with. A part that is only a dot ends up empty and is dropped.
    for (const QString& part : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString extension = part.trimmed().toLower();
        if (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
        if (!extension.isEmpty()) list << extension;
    }
    return list;
}

namespace FileTypes {
namespace {

// Each value is the row of its type in kDeclared and its place in g_types, so the order here and
// the order of the rows must change together. kTypeCount stays last because it sizes both arrays.
enum Index {
    kFolder,
    kImageJpeg,
    kAll,
    kAliasFile,
    kVolume,
    kPickup,
    kApplication,
    kPlanePref,
    kImageGif,
    kImageJpeg2000,
    kImagePict,
    kImagePng,
    kImageXQuicktime,
    kImageTiff,
    kTypeCount
};

// Name, extensions, Mac type, Mac creator, in the order the types are made.
constexpr std::array<std::array<const char*, 4>, kTypeCount> kDeclared = {{
    {"Folder", "", "fold", "MACS"},
    {"image/jpeg", ".jpeg;.jpg;.jpe", "JPEG", "ogle"},
    {"All", "", "????", "????"},
    {"AliasFile", "", "????", "adrp"},
    {"Volume", "", "disk", "????"},
    {"Pickup", ".pickup", "", ""},
    {"Application", ".app", "????", "APPL"},
    {"PlanePref", ".ppref", "", ""},
    {"image/gif", ".gif", "GIFf", "prvw"},
    {"image/jpeg2000", ".jp2", "jp2 ", "????"},
    {"image/pict", ".pict;.pic;.pct", "PICT", "ttxt"},
    {"image/png", ".png", "PNGf", "ogle"},
    {"image/x-quicktime", ".qtif;.qti", "qtif", "ogle"},
    {"image/tiff", ".jfx;.tif;.tiff", "TIFF", "????"},
}};

std::once_flag g_fileTypesOnce;
std::array<FileType, kTypeCount> g_types;
// Lets Find ask whether the set is filled without filling it, which a once_flag cannot tell.
std::atomic<bool> g_registered{false};

const FileType& declared(Index index) {
    _Initialize();
    return g_types[index];
}

// Asks for the volume list on each call, so Matches comes here only for an item already known to
// be a folder.
bool isMountPoint(const FolderItem& item) {
    for (const VolumeInfo& volume : Volumes::List()) {
        if (volume.root == item) return true;
    }
    return false;
}

}  // namespace

void _Initialize() {
    std::call_once(g_fileTypesOnce, [] {
        for (int i = 0; i < kTypeCount; ++i) {
            FileType& type = g_types[i];
            type.Name = QString::fromLatin1(kDeclared[i][0]);
            type.Extensions = QString::fromLatin1(kDeclared[i][1]);
            type.MacType = QString::fromLatin1(kDeclared[i][2]);
            type.MacCreator = QString::fromLatin1(kDeclared[i][3]);
        }
        // Set after the last row is filled; the release here pairs with the acquire in Find, so a
        // thread that sees true also sees the complete types.
        g_registered.store(true, std::memory_order_release);
    });
}

const FileType& pFolder() { return declared(kFolder); }
const FileType& pImageJpeg() { return declared(kImageJpeg); }
const FileType& pAll() { return declared(kAll); }
const FileType& pAliasFile() { return declared(kAliasFile); }
const FileType& pVolume() { return declared(kVolume); }
const FileType& pPickup() { return declared(kPickup); }
const FileType& pApplication() { return declared(kApplication); }
const FileType& pPlanePref() { return declared(kPlanePref); }
const FileType& pImageGif() { return declared(kImageGif); }
const FileType& pImageJpeg2000() { return declared(kImageJpeg2000); }
const FileType& pImagePict() { return declared(kImagePict); }
const FileType& pImagePng() { return declared(kImagePng); }
const FileType& pImageXQuicktime() { return declared(kImageXQuicktime); }
const FileType& pImageTiff() { return declared(kImageTiff); }

// The pointer leads into g_types itself and stays valid; Matches relies on this when it compares
// addresses to recognise the special types.
const FileType* Find(const QString& name) {
    if (!g_registered.load(std::memory_order_acquire)) return nullptr;
    for (const FileType& type : g_types) {
        if (type.Name.compare(name, Qt::CaseInsensitive) == 0) return &type;
    }
    return nullptr;
}

bool Matches(const QString& name, const FolderItem& item) {
    const FileType* type = Find(name);
    if (!type) return false;
    const std::optional<FolderItem::Stat> info = item.Info();
    if (!info) return false;
    // "All" takes whatever exists, folders included, so it must be answered before folders are
    // turned away below.
    if (type == &g_types[kAll]) return true;
    if (type == &g_types[kFolder]) return info->directory;
    if (type == &g_types[kAliasFile]) return info->alias;
    if (type == &g_types[kVolume]) return info->directory && isMountPoint(item);
    // The types left are decided by Mac type or extension, which count for files only.
    if (info->directory) return false;
    if (!type->MacType.isEmpty()) {
        const QString own = item.MacType();
        // A differing type does not reject the file, it only leaves the decision to the extension:
        // a.png carrying "TEXT" still matches "image/png". Types declared without a Mac type, such
        // as "Pickup", go by extension alone.
        if (!own.isEmpty()) {
            if (type->MacType == QLatin1String("????")) return true;
            if (own.compare(type->MacType, Qt::CaseInsensitive) == 0) return true;
        }
    }
    const QString extension = BasicFileInfo::FInfo_GetNameExtension(item.Name()).toLower();
    return !extension.isEmpty() && type->ExtensionList().contains(extension);
}

// "image/tiff" becomes "image/tiff (*.jfx *.tif *.tiff)", and a type without extensions, such as
// "Folder", becomes "Folder (*)". The name appears as declared, whatever letter case the caller
// used.
QString DialogFilter(const QString& name) {
    const FileType* type = Find(name);
    if (!type) return QString();
    const QStringList extensions = type->ExtensionList();
    if (extensions.isEmpty()) return type->Name + QStringLiteral(" (*)");
    QStringList patterns;
    for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
    return type->Name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace FileTypes
