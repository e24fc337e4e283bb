/*
 * Passes dictionary archiving and folder lookups on to the settings services, adding a copy made
 * by archive round trip and a replaceable shipped library folder.
 */
#include "picedit/PicEditOutLink.h"

#include <utility>

#include "framework/FolderItem.h"
#include "settings/DictionaryServices.h"
#include "settings/SpFolders.h"

namespace {
// Starts as the null item, meaning no override; returned by reference so the setter can replace
// the one shared item.
FolderItem& OutLinkShippedOverride() {
    static FolderItem folder;
    return folder;
}
}  // namespace

namespace PicEditOutLink {

QByteArray ArchiveDict(const DictionaryPtr& dict) { return DictionaryServices::Dictionary_Description(dict); }

DictionaryPtr InitDict(const QByteArray& archive) { return DictionaryServices::Dictionary_InitDictWithArchive(archive); }

DictionaryPtr CopyDict(const DictionaryPtr& dict) {
    // A null archives to empty bytes, which InitDict would turn into a new empty dictionary.
    if (!dict) return nullptr;
    return InitDict(ArchiveDict(dict));
}

FolderItem PrefFolder() { return SpFolders::AppPrefFolder(); }

FolderItem LibFolder() { return SpFolders::AppDataFolder(); }

FolderItem ShippedLibFolder() {
    const FolderItem& override = OutLinkShippedOverride();
    return override.IsNull() ? SpFolders::ShippedLibraryFolder() : override;
}

FolderItem SetShippedLibFolderForTesting(const FolderItem& folder) {
    return std::exchange(OutLinkShippedOverride(), folder);
}

}  // namespace PicEditOutLink
