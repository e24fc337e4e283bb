#include "model/ModelRegistry.h"

#include "model/TavraComputerFolder.h"
#include "model/TavraDesktopFolder.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraTrashFolder.h"
#include "settings/DictionaryServices.h"
#include "settings/SpFolders.h"

#include <array>

namespace {

// Registers a number for class T: made by `make`, matching T and its subclasses.
template <class T, class Make>
void Register(int32_t classID, Make make) {
    DictionaryServices::RegisterClassID(
        classID, [make] { return std::static_pointer_cast<Object>(make()); },
        [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; });
}

constexpr std::array<int32_t, 6> kNumbers = {1004, 1003, 1002, 1001, 1000, 1006};

}  // namespace

namespace ModelRegistry {

void RegisterArchiveClasses() {
    // The writer tests the numbers in DictionaryServices' fixed order (most derived first); the
    // reader hands the made object the archived path through InitWithArchive.
    Register<TavraComputerFolder>(1004, [] { return std::make_shared<TavraComputerFolder>(); });
    Register<TavraTrashFolder>(1003, [] { return TavraTrashFolder::New(); });
    Register<TavraPickUpFolder>(1002, [] { return std::make_shared<TavraPickUpFolder>(FolderItem()); });
    Register<TavraDesktopFolder>(1001, [] { return std::make_shared<TavraDesktopFolder>(); });
    Register<TavraFolder>(1000, [] { return TavraFolder::New(FolderItem()); });
    Register<TavraFile>(1006, [] { return TavraFile::New(FolderItem()); });
}

void UnregisterArchiveClasses() {
    for (const int32_t number : kNumbers) DictionaryServices::UnregisterClassID(number);
}

void InstallFolderFactory() {
    SpFolders::FolderFactory factory;
    factory.MakeFolder = [](const FolderItem& item) -> std::shared_ptr<TavraFolder> { return TavraFolder::New(item); };
    factory.MakePickUpFolder = [](const FolderItem& file) -> std::shared_ptr<TavraPickUpFolder> {
        return TavraPickUpFolder::ForFile(file);
    };
    factory.RefreshFolder = [](TavraFolder& folder) { folder.Update(); };
    SpFolders::SetFolderFactory(std::move(factory));
}

}  // namespace ModelRegistry
