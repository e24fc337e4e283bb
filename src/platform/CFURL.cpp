/*
 * Turns a file item's URL text into an owned URL object; the temporary CFString is released
 * whether or not the text parsed.
 */
#include "platform/CFURL.h"

#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "platform/OSLib.h"

namespace OSLib {

CFURL::CFURL(const FolderItem& file) {
    if (file.IsNull()) throw NilObjectException(QStringLiteral("OSLib.CFURL: no file"));
    auto* text = new CFString(FolderItemURLPath(file));
    Pointer = CFURLCreateWithString(text);
    OSLib::CFRelease(text);
}

CFURL::~CFURL() {
    if (Pointer) OSLib::CFRelease(Pointer);
}

}  // namespace OSLib
