#pragma once
// The version check's rules over plain values: the version texts of the request and of the
// comparison, the display form of the server's version, whether a reply announces an update and
// whether the automatic check is due. Pure: any thread.
#include <cstdint>
#include <optional>

#include <QString>

namespace VerCheckRules {
struct Version {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t bug = 0;
};

// The running program's version (the build's project version).
Version RunningVersion();
// "4.1.0" → "410", "10.2.3" → "1023": the numbers joined, as the request sends them.
QString RequestDigits(const Version& version);
// "0" before a major version below 10, then the numbers joined: "0410", "1023".
QString CompDigits(const Version& version);
// The leading decimal number of a version text (leading zeros do not count); 0 without one.
double VersionNumber(const QString& text);
// The display form of the server's digits: "0410" → "4.1.0", "1023" → "10.2.3", "410" → "4.1.0";
// any other length unchanged.
QString FormatVer(const QString& digits);
// True when the server's version is newer than the running one and than the given text (an
// empty given text sets no bound).
bool HasUpdate(const QString& serverDigits, const Version& running, const QString& ignored);
// "4.0.2": the numbers with dots.
QString DottedVersion(const Version& version);
// Whether the automatic check is due at now (seconds): never for an interval of 0 days or less;
// always without a last date; else when more than the interval lies between the last date and
// now (exactly the interval is not enough; a date in the future waits until it has passed).
bool IsDue(int32_t intervalDays, std::optional<double> lastCheckSeconds, double nowSeconds);
}  // namespace VerCheckRules
