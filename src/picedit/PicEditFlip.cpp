/*
 * Lets the archive make a PicEditFlip from its name, ignoring the values passed in.
 */
#include "picedit/PicEditFlip.h"

#include "settings/ArchiveService.h"

void PicEditFlip::RegisterArchiveClass() {
    ArchiveService::RegisterClass(
        QStringLiteral("PicEditFlip"),
        {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<PicEditFlip>(); }}});
}
