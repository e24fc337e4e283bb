#include "foundation/AppVersion.h"

// The build passes the project version; a build that does not (the fuzz build's readers) reads 0.
#ifndef TAVRA_VERSION_MAJOR
#define TAVRA_VERSION_MAJOR 0
#endif
#ifndef TAVRA_VERSION_MINOR
#define TAVRA_VERSION_MINOR 0
#endif
#ifndef TAVRA_VERSION_PATCH
#define TAVRA_VERSION_PATCH 0
#endif

namespace AppVersion {

int32_t MajorVersion() { return TAVRA_VERSION_MAJOR; }

int32_t MinorVersion() { return TAVRA_VERSION_MINOR; }

int32_t BugVersion() { return TAVRA_VERSION_PATCH; }

QString ShortVersion() {
    return QString::number(MajorVersion()) + QLatin1Char('.') + QString::number(MinorVersion()) + QLatin1Char('.') +
           QString::number(BugVersion());
}

QString LongVersion() {
    return QStringLiteral("Tavra ") + ShortVersion() + QStringLiteral(" for Linux, Copyright (C) Korvane");
}

QString PackageInfo() { return QStringLiteral("タヴラ ") + ShortVersion() + QStringLiteral(" 画像ビューア"); }

}  // namespace AppVersion
