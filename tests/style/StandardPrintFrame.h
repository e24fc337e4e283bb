#pragma once
// The standard theme's frame of printed pickup cells, read from the source tree.
#include <QString>

#include <memory>

#include "framework/FolderItem.h"
#include "style/ImageTemplate.h"

inline std::shared_ptr<ImageTemplate> StandardPrintFrame() {
    return std::make_shared<ImageTemplate>(
        FolderItem(QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/Theme/default/printFrame/template.ppref")));
}
