#include "model/ModelRegistry.h"

#include "model/TavraFile.h"
#include "settings/DictionaryServices.h"

namespace ModelRegistry {

void RegisterArchiveClasses() {
    // The reader makes the object on no item and hands it the archived path (InitWithArchive).
    DictionaryServices::RegisterClassID(
        1006, [] { return std::static_pointer_cast<Object>(TavraFile::New()); },
        [](const Object& o) { return dynamic_cast<const TavraFile*>(&o) != nullptr; });
}

}  // namespace ModelRegistry
