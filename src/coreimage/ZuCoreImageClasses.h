#pragma once
// The engine's archivable classes in the closed class registry (ArchiveService), each made by its
// constructor without arguments: "ZuCoreImage.ZuCIFilter", "ZuCoreImage.PointVector", "ZuCICustom",
// "ZuCustomCIHSVAdjust" and the 21 filter classes under their bare names. Once per process; any
// thread.
#include <QStringList>

namespace ZuCoreImageClasses {

void RegisterArchiveClasses();
// The names registered (the fuzz target limits what it makes to these).
QStringList ArchiveClassNames();

}  // namespace ZuCoreImageClasses
