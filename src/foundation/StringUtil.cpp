/*
 * Fills numbered placeholders in a single pass over the template, and compares and normalises
 * texts through Qt.
 */
#include "foundation/StringUtil.h"

#include <vector>

QString FillString(const QString& templ, const QStringList& texts) {
    if (texts.isEmpty()) return templ;
    QString result;
    result.reserve(templ.size());
    std::vector<bool> used(size_t(texts.size()), false);
    const qsizetype n = templ.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = templ[i];
        if (c != u'%') {
            result += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && templ[end] >= u'0' && templ[end] <= u'9') ++end;
        const qsizetype digits = end - i - 1;
        // No leading zero ("%01" is not "%1") and at most as many digits as any list could need.
        if (digits > 0 && digits <= 9 && templ[i + 1] != u'0') {
            // At most nine digits get here, so the number cannot overflow, and the nonzero first
            // digit keeps k - 1 from going below zero.
            const qsizetype k = templ.mid(i + 1, digits).toLongLong();
            if (k <= texts.size() && !used[size_t(k - 1)]) {
                used[size_t(k - 1)] = true;
                result += texts[k - 1];
                i = end;
                continue;
            }
        }
        // Whatever was not filled is copied whole, digits included. A lone "%" has end = i + 1, so
        // the loop moves on even without digits.
        result += templ.mid(i, end - i);
        i = end;
    }
    return result;
}

bool Equals(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

namespace StringUtil {
QString NormalizeUTF8String(const QString& text) { return text.normalized(QString::NormalizationForm_C); }
}  // namespace StringUtil
