#pragma once
// Our Objective-C runtime. Objective-C objects are CFObjects: a CFString is an NSString, a
// CFNumber an NSNumber, a CFArray an NSArray, a CFURL an NSURL (toll-free), and objects of our
// own classes derive from ObjcObject and carry their class. Classes are registered by name with
// the identifier of the bundle that holds them; a class answers class methods and instance
// methods by selector, and looks up its superclass for what it lacks. The Foundation and Core
// Image classes are loaded on the first class lookup.
//
// Messages: Send(receiver, selector, arguments) runs the method and answers its result. A nil
// receiver answers a void value (reads as 0, nil or a zeroed structure) and runs nothing. A
// selector names its arguments by its colons; a send with another argument count, or one that
// the receiver does not recognise, raises NSInvalidArgumentException. Exceptions are Objective-C
// exception objects (NSException, with a name and a reason) thrown as ObjcThrown; the message
// frame of the wrappers (CocoaLibMod::MessageFrame) turns them into the framework's
// ObjCException.
//
// Autorelease: answers that the caller does not own (the results of class messages) are put
// into the calling thread's innermost ObjcAutoreleasePool, which releases them when it ends.
// Without a pool they wait for the end of the thread.
//
// Threads: any thread may register selectors and classes and send messages; the registries
// are guarded by mutexes. An object used by several threads must be safe for that itself.
#include "platform/CFObject.h"
#include "platform/objc/ObjcValue.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <span>

class ObjcClass;
class ObjcSelector;

namespace ObjcRuntime {

using id = CFObject*;
using SEL = const ObjcSelector*;
using Args = std::span<const ObjcValue>;
// A method: the receiver (an instance or, for class methods, its class), the selector sent and
// the arguments, which the method reads with the Arg* helpers below.
using Method = std::function<ObjcValue(id self, SEL cmd, Args args)>;

// The selector of a name; the same name always gives the same selector.
SEL sel_registerName(const char* name);
const char* sel_getName(SEL selector);
// Colons in the selector's name: the number of arguments its messages carry.
int sel_getArgumentCount(SEL selector);

// Loads the Foundation and Core Image classes and constants if that has not happened yet
// (every class lookup does this first).
void LoadSystemFrameworks();
// A loaded class by name; nullptr when none is loaded under that name (also for "").
ObjcClass* objc_getClass(const QString& name);
// Registers a class in a bundle (the bundle is registered with CFTypes' bundle registry).
// Answers nullptr when the name is empty or already taken. Classes live for the run.
ObjcClass* RegisterClass(const QString& name, const QString& bundleIdentifier, ObjcClass* superclass);
// The class of an object; for a class object, the class itself. nullptr for nil.
ObjcClass* object_getClass(id object);
bool IsClassObject(id object);

ObjcValue Send(id receiver, SEL selector, Args args);
inline ObjcValue Send(id receiver, SEL selector, std::initializer_list<ObjcValue> args = {}) {
    return Send(receiver, selector, Args(args.begin(), args.size()));
}
inline ObjcValue Send(id receiver, const char* selector, std::initializer_list<ObjcValue> args = {}) {
    return Send(receiver, sel_registerName(selector), Args(args.begin(), args.size()));
}

// Throws the exception object the Objective-C way (as ObjcThrown, which holds a reference).
[[noreturn]] void objc_exception_throw(id exception);
// Makes an NSException with the name and reason and throws it.
[[noreturn]] void RaiseException(const QString& name, const QString& reason);

// Puts the object into the innermost autorelease pool of the calling thread; answers it.
id objc_autorelease(id object);

// Argument readers for methods. A missing argument or one of another kind raises
// NSInvalidArgumentException naming the selector; nothing is widened or converted.
int32_t ArgInt32(SEL cmd, Args args, size_t index);
float ArgFloat(SEL cmd, Args args, size_t index);
double ArgDouble(SEL cmd, Args args, size_t index);
// An object argument; nil allowed.
id ArgObject(SEL cmd, Args args, size_t index);
void* ArgPointer(SEL cmd, Args args, size_t index);
const ObjcValue& ArgStruct(SEL cmd, Args args, size_t index, size_t size);
template <class T>
T ArgStruct(SEL cmd, Args args, size_t index) {
    return ArgStruct(cmd, args, index, sizeof(T)).template ToStruct<T>();
}

}  // namespace ObjcRuntime

// What an Objective-C exception travels as through C++ code between the throw and the message
// frame. Copies share one reference to the exception object.
class ObjcThrown {
public:
    explicit ObjcThrown(ObjcRuntime::id exception);
    ObjcThrown(const ObjcThrown& other);
    ObjcThrown& operator=(const ObjcThrown&) = delete;
    ~ObjcThrown();
    ObjcRuntime::id Exception() const { return m_exception; }

private:
    ObjcRuntime::id m_exception;
};

// An autorelease pool of the calling thread, from construction to destruction. Pools nest;
// ending one releases everything put into it. Must end on the thread that made it.
class ObjcAutoreleasePool {
public:
    ObjcAutoreleasePool();
    ObjcAutoreleasePool(const ObjcAutoreleasePool&) = delete;
    ObjcAutoreleasePool& operator=(const ObjcAutoreleasePool&) = delete;
    ~ObjcAutoreleasePool();
    // Objects waiting in this pool.
    size_t Count() const;

private:
    size_t m_depth;
};
