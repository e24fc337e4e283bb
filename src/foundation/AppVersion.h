#pragma once
// The running program's version, from the build's project version (CMake's project()): the
// three numbers, the short and long version texts and the one-line package information.
// Any thread.
#include <cstdint>

#include <QString>

namespace AppVersion {
int32_t MajorVersion();
int32_t MinorVersion();
int32_t BugVersion();
// "4.0.0".
QString ShortVersion();
// The long version: comma-separated items (name and version, system, copyright).
QString LongVersion();
// One line naming the program and its version.
QString PackageInfo();
}  // namespace AppVersion
