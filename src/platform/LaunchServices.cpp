/*
 * Looks up the desktop files able to open a URL: the global function chooses the lookup by scheme
 * and builds the array, and the namespaced one unwraps its argument, calls it and wraps the
 * result.
 */
#include "platform/LaunchServices.h"

#include <QUrl>

#include "framework/Exceptions.h"
#include "platform/DesktopApplications.h"
#include "platform/cocoa/NSArray.h"
#include "platform/cocoa/NSURL.h"

::CFArray* LSCopyApplicationURLsForURL(::CFURL* url, int32_t roles) {
    if (!url) return nullptr;
    const QUrl parsed(url->Text());
    QStringList apps;
    if (parsed.isLocalFile())
        apps = DesktopApplications::ApplicationsForFile(parsed.toLocalFile());
    else if (!parsed.scheme().isEmpty())
        apps = DesktopApplications::ApplicationsForMimeType(QStringLiteral("x-scheme-handler/") + parsed.scheme().toLower());
    // A URL without a scheme skips both lookups and ends here too.
    if (apps.isEmpty()) return nullptr;
    auto* array = new CFArray;
    for (const QString& path : apps) {
        auto* text = new CFString(QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded)));
        if (::CFURL* app = CFURLCreateWithString(text)) {
            // Append has to take its own reference, as the creation reference is dropped next.
            array->Append(app);
            app->Release();
        }
        text->Release();
    }
    // Callers get nullptr, never an empty array.
    if (array->Count() == 0) {
        array->Release();
        return nullptr;
    }
    return array;
}

namespace OSLib::LaunchServices {

std::shared_ptr<CocoaLibMod::NSArray> LSCopyApplicationURLsForURL(const std::shared_ptr<CocoaLibMod::NSURL>& url,
                                                                  int32_t roles) {
    if (!url) throw NilObjectException(QStringLiteral("OSLib.LaunchServices.LSCopyApplicationURLsForURL: no URL"));
    ::CFArray* copied = ::LSCopyApplicationURLsForURL(dynamic_cast<::CFURL*>(url->Ref()), roles);
    // Also reached when the wrapped reference is no CFURL, since the cast then passes null.
    if (!copied) return nullptr;
    // Adopt the copy: the wrapper retains it, and one release hands it the copy's reference.
    auto array = std::make_shared<CocoaLibMod::NSArray>(copied, true);
    array->release();
    return array;
}

}  // namespace OSLib::LaunchServices
