#pragma once
// What the geometry steps (flip, quarter turn, rotation) share besides their row-band run
// (PicEditTask::RunBandEdit, under each step's cancel flag): the registration of a step class under
// its archive class number.
//
// Threads: registration on any thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include "picedit/PicEditServices.h"
#include "picedit/PicEditTask.h"
#include "settings/ArchiveService.h"
#include "settings/DictionaryServices.h"

namespace PicEditGeometrySteps {

// Registers T under its archive class number and under its class name (archives that stored it
// by name). Only T itself takes the number: a class derived from it with a name of its own keeps
// that name through copies (it registers its name itself).
template <class T>
void RegisterStep(int32_t classID) {
    const QString name = T().ClassName();
    DictionaryServices::RegisterClassID(
        classID, [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); },
        [name](const Object& object) { return dynamic_cast<const T*>(&object) && object.ClassName() == name; });
    ArchiveService::RegisterClass(
        name, {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<T>(); }}});
}

}  // namespace PicEditGeometrySteps
