/*
 * Does the arithmetic of versions and dates for the update check. A version becomes a row of
 * digits, and HasUpdate compares such rows as plain numbers through VersionNumber. Nothing here
 * keeps state; the current time and the settings come in as arguments.
 */
#include "feedback/VerCheckRules.h"

#include "foundation/AppVersion.h"

namespace VerCheckRules {

Version RunningVersion() { return {AppVersion::MajorVersion(), AppVersion::MinorVersion(), AppVersion::BugVersion()}; }

QString RequestDigits(const Version& version) {
    return QString::number(version.major) + QString::number(version.minor) + QString::number(version.bug);
}

QString CompDigits(const Version& version) {
    return (version.major < 10 ? QStringLiteral("0") : QString()) + RequestDigits(version);
}

// Reading stops at the first character that is not 0 to 9: "0420 beta" gives 420, "v4" and empty
// text give 0. A double cannot overflow like an integer on long input, though it is exact only up
// to 2^53.
double VersionNumber(const QString& text) {
    double value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QString FormatVer(const QString& digits) {
    if (digits.size() == 4) {
        // Four digits hold a two-digit major version, padded with "0" if below 10: "0410" takes
        // "4", "1023" takes "10". Minor and bug are then the third and fourth characters.
        const QString major = digits[0] == QLatin1Char('0') ? digits.mid(1, 1) : digits.left(2);
        return major + QLatin1Char('.') + digits[2] + QLatin1Char('.') + digits[3];
    }
    if (digits.size() == 3) return QString(digits[0]) + QLatin1Char('.') + digits[1] + QLatin1Char('.') + digits[2];
    return digits;
}

bool HasUpdate(const QString& serverDigits, const Version& running, const QString& ignored) {
    const double server = VersionNumber(serverDigits);
    // Running 4.1.0 counts as 410, so "0410" announces nothing and "0411" does, unless the ignored
    // text is "0411" or higher.
    if (!(server > VersionNumber(CompDigits(running)))) return false;
    return ignored.isEmpty() || server > VersionNumber(ignored);
}

QString DottedVersion(const Version& version) {
    return QString::number(version.major) + QLatin1Char('.') + QString::number(version.minor) + QLatin1Char('.') +
           QString::number(version.bug);
}

bool IsDue(int32_t intervalDays, std::optional<double> lastCheckSeconds, double nowSeconds) {
    // Tested before the date, so an interval of 0 switches the check off even when no date is
    // known.
    if (intervalDays <= 0) return false;
    if (!lastCheckSeconds) return true;
    // With 7 days and a last date of 1000000, a check is due once now exceeds 1604800. The product
    // is formed in double, so a large interval cannot overflow int32_t.
    return double(intervalDays) * 86400.0 < nowSeconds - *lastCheckSeconds;
}

}  // namespace VerCheckRules
