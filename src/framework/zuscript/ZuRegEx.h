#pragma once
// RegEx, the script's one class: a compiled pattern and the last match a search kept.
#include "framework/Object.h"

#include <QRegularExpression>

class ZuRegEx : public Object {
public:
    static constexpr int kMaxPattern = 4096;
    QString ClassName() const override { return QStringLiteral("RegEx"); }

    QRegularExpression expression;
    QRegularExpressionMatch match;
    bool matched = false;
};
