#pragma once
// ZuCocoaUtil::CocoaException: raised (with an empty message) by the class messages whose rule
// is to raise when the Objective-C class answers nil.
#include "framework/Exceptions.h"

namespace ZuCocoaUtil {

class CocoaException : public RuntimeException {
public:
    explicit CocoaException(QString message = QString()) : RuntimeException(std::move(message)) {}
    QString TypeName() const override { return QStringLiteral("ZuCocoaUtil.CocoaException"); }
};

}  // namespace ZuCocoaUtil
