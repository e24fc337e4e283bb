/*
 * Registers the archive classes, then installs a picture factory that captures nothing, so it
 * keeps no object alive while installed.
 */
#include "tasks/TasksInstall.h"

#include "model/ModelPictures.h"
#include "tasks/MPicMng.h"
#include "tasks/TaskClasses.h"

namespace tasks {

QString InstallServices() {
    TaskClasses::RegisterArchiveClasses();
    ModelPictures::SetPictureFactory([](int32_t width, int32_t height, int32_t depth) -> PicturePtr {
        return MPicMng::NewMPicture(width, height, depth);
    });
    return {};
}

}  // namespace tasks
