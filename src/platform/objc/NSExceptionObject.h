#pragma once
// An Objective-C exception object of our runtime (class "NSException"): a name such as
// "NSRangeException" and a reason. Both are immutable; any thread may read them.
#include <QString>

#include "platform/CFTypes.h"
#include "platform/objc/ObjcObject.h"

class NSExceptionObject final : public ObjcObject {
public:
    // One reference for the caller.
    NSExceptionObject(const QString& name, const QString& reason);
    // Borrowed strings, valid while the exception lives.
    CFString* Name() const { return m_name; }
    CFString* Reason() const { return m_reason; }

private:
    ~NSExceptionObject() override;
    CFString* m_name;
    CFString* m_reason;
};
