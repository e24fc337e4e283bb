#pragma once
// OSLib::LaunchServices: the applications that can open a URL, from the freedesktop
// associations (DesktopApplications.h). An application is the file:// URL of its .desktop file;
// the caller reads its name and command line from that file.
// Threads: any.
#include <cstdint>
#include <memory>

#include "platform/CFTypes.h"

namespace CocoaLibMod {
class NSArray;
class NSURL;
}  // namespace CocoaLibMod

// The platform call: a new array (one reference for the caller) of the applications' URLs,
// default first; nullptr when none. A file URL is typed by the file's content and name, another
// URL as "x-scheme-handler/<scheme>". The roles are accepted as Launch Services takes them (2
// viewer, 4 editor); freedesktop associations do not tell roles apart, so every application
// qualifies for any of them. The types are named from the global scope: OSLib has a CFURL
// wrapper of its own.
::CFArray* LSCopyApplicationURLsForURL(::CFURL* url, int32_t roles);

namespace OSLib::LaunchServices {

// An array wrapper that holds the one reference of the copy; nullptr when there are none.
// A nil URL raises NilObjectException.
std::shared_ptr<CocoaLibMod::NSArray> LSCopyApplicationURLsForURL(const std::shared_ptr<CocoaLibMod::NSURL>& url,
                                                                  int32_t roles);

}  // namespace OSLib::LaunchServices
