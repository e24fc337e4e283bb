#include "foundation/MacSysInfoMng.h"

#include "foundation/ErrMng.h"
#include "framework/Format.h"
#include "platform/FinderLabels.h"
#include "platform/SystemInfo.h"

#include <exception>
#include <limits>
#include <mutex>

namespace {
std::mutex g_sysInfoMutex;
// 0 not yet known, 1 Mac OS X, -1 an older system.
int32_t g_prIsOSX = 0;
QString g_osVer;

// Labels beyond the 16-bit range of the label service are labels the set lacks.
FinderLabel labelAt(int32_t label) {
    if (label < std::numeric_limits<int16_t>::min() || label > std::numeric_limits<int16_t>::max()) return {};
    return FinderLabels::Current().GetLabel(int16_t(label));
}

QString hexText(int32_t value) { return QString::number(uint32_t(value), 16).toUpper(); }
}  // namespace

namespace MacSysInfoMng {
Color MacSys_GetLabelColorAtIndex(int32_t label) {
    try {
        const FinderLabel l = labelAt(label);
        return Color(uint8_t(l.Red / 257), uint8_t(l.Green / 257), uint8_t(l.Blue / 257));
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("MacSys"), QStringLiteral("GetLabelColor"));
        return Color();
    }
}

QString MacSys_GetLabelStrAtIndex(int32_t label) {
    try {
        return labelAt(label).Name;
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("MacSys"), QStringLiteral("GetLabelString"));
        return QString();
    }
}

bool MacSys_IsRunningOnMacOSX() {
    bool failed = false;
    bool answer = false;
    {
        std::lock_guard lock(g_sysInfoMutex);
        try {
            if (g_prIsOSX == 0) {
                // Set first: when Gestalt does not know the selector, the system counts as Mac OS X.
                g_prIsOSX = 1;
                int32_t version = 0;
                if (SystemInfo::Current().Gestalt(QStringLiteral("sysv"), version)) {
                    const QString hex = hexText(version);
                    // "1049" → "10": the major version in front of the minor and patch digits.
                    if (Val(hex.left(std::max(qsizetype(0), hex.size() - 2))) < 10) g_prIsOSX = -1;
                }
            }
            answer = g_prIsOSX != -1;
        } catch (const std::exception&) {
            failed = true;
        }
    }
    if (failed) ErrMng::LogError(QStringLiteral("MacSys"), QStringLiteral("RunningOnMacOSX"));
    return answer;
}

bool MacSys_IsSysMemShort() {
    if (MacSys_IsRunningOnMacOSX()) return false;
    return SystemInfo::Current().FreeMem() < 2'000'000;
}

QString MacSys_GetSysVersion() {
    std::lock_guard lock(g_sysInfoMutex);
    if (g_osVer.isEmpty()) {
        int32_t version = 0;
        if (SystemInfo::Current().Gestalt(QStringLiteral("sysv"), version)) g_osVer = hexText(version);
    }
    return g_osVer;
}

void MacSys_ForgetCache() {
    std::lock_guard lock(g_sysInfoMutex);
    g_prIsOSX = 0;
    g_osVer.clear();
}
}  // namespace MacSysInfoMng
