/*
 * Turns values into texts and reads Booleans back. The size overloads all lead to the 64-bit one,
 * which divides by 1024 step by step and lets Format lay out the number.
 */
#include "foundation/TypeExchanger.h"

#include "foundation/ErrMng.h"
#include "framework/Format.h"

namespace TypeExchanger {
QString TCast_ChangeBoolToStr(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Nothing is trimmed and no other spelling counts: "1", "yes" and " true" with a leading blank all
// give false.
bool TCast_ChangeStrToBool(const QString& text) {
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString TCast_MakeSizeStr(int32_t bytes, const QString& pattern) {
    return TCast_MakeSizeStr(int64_t(bytes), pattern);
}

QString TCast_MakeSizeStr(int64_t bytes, const QString& pattern) {
    try {
        // 1024 itself stays in bytes, while 1536 goes on as 1.5 KB. Negative counts fail the test
        // as well and come out in bytes.
        if (bytes > 1024) {
            const double kb = double(bytes) / 1024.0;
            if (kb > 1024) {
                const double mb = kb / 1024.0;
                if (mb > 1024) return Format(mb / 1024.0, pattern) + QStringLiteral("GB");
                return Format(mb, pattern) + QStringLiteral("MB");
            }
            return Format(kb, pattern) + QStringLiteral("KB");
        }
        if (bytes == 0) return QStringLiteral("-");
        return Format(double(bytes), pattern) + QStringLiteral("Byte");
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("TCast"), QStringLiteral("MakeSizeStr"));
        return QString();
    }
}

QString TCast_MakeSizeStr(int32_t bytes) { return TCast_MakeSizeStr(bytes, QStringLiteral("####.0")); }

QString TCast_ChangeExToStr(const RuntimeException* exception) {
    return exception ? exception->Message() : QString();
}
}  // namespace TypeExchanger
