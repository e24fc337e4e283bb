/*
 * Keeps the process-wide tables of selectors and classes, sends messages through them, and carries
 * exceptions and autoreleased objects. A send finds the receiver's class, looks the method up by
 * the selector's address and runs it; a failed lookup or argument check leaves as ObjcThrown.
 * Class lookup and registration first make sure the system classes are loaded, and their loaders
 * come back through the same functions. Each table has its own mutex, while the pools belong to
 * one thread and need none.
 */
#include "platform/objc/ObjcRuntime.h"

#include <QHash>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/CFTypes.h"
#include "platform/objc/NSExceptionObject.h"
#include "platform/objc/ObjcClass.h"
#include "platform/objc/ObjcObject.h"
#include "platform/objc/ObjcSelector.h"
#include "platform/objc/SystemFrameworks.h"

namespace {

struct SelectorTable {
    std::mutex mutex;
    // Method tables are keyed by the selector's address, so a name must keep one object at one
    // address; the unique_ptr leaves it in place when the map grows.
    std::unordered_map<std::string, std::unique_ptr<ObjcSelector>> byName;
};

SelectorTable& selectors() {
    static SelectorTable* table = new SelectorTable;  // lives for the run, like the selectors
    return *table;
}

struct ClassTable {
    std::mutex mutex;
    QHash<QString, ObjcClass*> byName;
};

ClassTable& classes() {
    static ClassTable* table = new ClassTable;
    return *table;
}

// The classes of toll-free objects, set once the system frameworks are loaded.
struct TollFreeClasses {
    ObjcClass* object = nullptr;
    ObjcClass* string = nullptr;
    ObjcClass* number = nullptr;
    ObjcClass* array = nullptr;
    ObjcClass* url = nullptr;
};
// Written inside the call_once of ensureSystemFrameworks and read after passing it, so other
// threads see the finished pointers without a lock.
TollFreeClasses g_tollFree;

std::once_flag g_systemOnce;
thread_local bool t_loadingSystem = false;

ObjcClass* findRegistered(const QString& name) {
    ClassTable& table = classes();
    std::lock_guard lock(table.mutex);
    return table.byName.value(name, nullptr);
}

// Loads Foundation and Core Image once. The loaders register their classes through the same
// functions as everyone else; on the loading thread those calls must not wait for the load.
void ensureSystemFrameworks() {
    if (t_loadingSystem) return;
    std::call_once(g_systemOnce, [] {
        t_loadingSystem = true;
        SystemFrameworks::Load();
        g_tollFree.object = findRegistered(QStringLiteral("NSObject"));
        g_tollFree.string = findRegistered(QStringLiteral("NSString"));
        g_tollFree.number = findRegistered(QStringLiteral("NSNumber"));
        g_tollFree.array = findRegistered(QStringLiteral("NSArray"));
        g_tollFree.url = findRegistered(QStringLiteral("NSURL"));
        t_loadingSystem = false;
    });
}

// Leaves the bracket open for Send to complete, as in "-[NSString foo]". A receiver without a
// class shows as "?".
QString describeReceiver(ObjcRuntime::id receiver, ObjcClass* cls, bool isClass) {
    const QString name = cls ? cls->Name() : QStringLiteral("?");
    return (isClass ? QStringLiteral("+[") : QStringLiteral("-[")) + name;
}

[[noreturn]] void raiseArgument(ObjcRuntime::SEL cmd, size_t index, const char* wanted, const ObjcValue* got) {
    ObjcRuntime::RaiseException(
        QStringLiteral("NSInvalidArgumentException"),
        QStringLiteral("%1: argument %2 must be %3, not %4")
            .arg(QString::fromStdString(cmd ? cmd->Name() : std::string("?")))
            .arg(index)
            .arg(QLatin1String(wanted))
            .arg(QLatin1String(got ? ObjcValue::KindName(got->GetKind()) : "missing")));
}

// The bounds check must come first, since a span does not check its index. The answer refers into
// the caller's array and is valid only as long as that is.
const ObjcValue& argAt(ObjcRuntime::SEL cmd, ObjcRuntime::Args args, size_t index, ObjcValue::Kind kind,
                       const char* wanted) {
    if (index >= args.size()) raiseArgument(cmd, index, wanted, nullptr);
    if (args[index].GetKind() != kind) raiseArgument(cmd, index, wanted, &args[index]);
    return args[index];
}

// Autorelease pools: a stack per thread; the bottom entry collects what is autoreleased while
// no pool is open and is emptied when the thread ends.
struct PoolStack {
    // Starts with one entry, so back() in objc_autorelease has a vector to use even when no
    // ObjcAutoreleasePool is open.
    std::vector<std::vector<CFObject*>> pools{1};
    ~PoolStack() {
        while (!pools.empty()) {
            std::vector<CFObject*> last = std::move(pools.back());
            pools.pop_back();
            for (CFObject* object : last) object->Release();
        }
    }
};
thread_local PoolStack t_pools;

}  // namespace

namespace ObjcRuntime {

// Find and insert happen under one lock, so two threads registering the same new name get the same
// pointer. A null name counts as the empty name.
SEL sel_registerName(const char* name) {
    SelectorTable& table = selectors();
    const std::string key(name ? name : "");
    std::lock_guard lock(table.mutex);
    auto it = table.byName.find(key);
    if (it == table.byName.end()) it = table.byName.emplace(key, std::make_unique<ObjcSelector>(key)).first;
    return it->second.get();
}

const char* sel_getName(SEL selector) { return selector ? selector->Name().c_str() : "<null selector>"; }

int sel_getArgumentCount(SEL selector) { return selector ? selector->ArgumentCount() : 0; }

void LoadSystemFrameworks() { ensureSystemFrameworks(); }

ObjcClass* objc_getClass(const QString& name) {
    if (name.isEmpty()) return nullptr;
    ensureSystemFrameworks();
    return findRegistered(name);
}

ObjcClass* RegisterClass(const QString& name, const QString& bundleIdentifier, ObjcClass* superclass) {
    if (name.isEmpty()) return nullptr;
    ensureSystemFrameworks();
    ClassTable& table = classes();
    // The lock covers both the check and the insert, so of two threads registering one name only
    // the first gets a class. It is dropped before RegisterBundle, which therefore never runs with
    // the class table locked.
    std::unique_lock lock(table.mutex);
    if (table.byName.contains(name)) return nullptr;
    auto* cls = new ObjcClass(name, bundleIdentifier, superclass);
    table.byName.insert(name, cls);
    lock.unlock();
    if (!bundleIdentifier.isEmpty()) RegisterBundle(bundleIdentifier);
    return cls;
}

bool IsClassObject(id object) { return dynamic_cast<ObjcClass*>(object) != nullptr; }

ObjcClass* object_getClass(id object) {
    if (!object) return nullptr;
    if (auto* cls = dynamic_cast<ObjcClass*>(object)) return cls;
    if (auto* own = dynamic_cast<ObjcObject*>(object)) return own->Isa();
    ensureSystemFrameworks();
    switch (CFGetTypeID(object)) {
    case kCFStringTypeID: return g_tollFree.string;
    // A boolean has its own type ID but shares the number class.
    case kCFNumberTypeID:
    case kCFBooleanTypeID: return g_tollFree.number;
    case kCFArrayTypeID: return g_tollFree.array;
    case kCFURLTypeID: return g_tollFree.url;
    default: return g_tollFree.object;
    }
}

// The nil check comes first, so a nil receiver answers void even with a null selector or a wrong
// argument count. A class is searched for class methods, any other object for the instance methods
// of its class.
ObjcValue Send(id receiver, SEL selector, Args args) {
    if (!receiver) return ObjcValue();
    auto* asClass = dynamic_cast<ObjcClass*>(receiver);
    ObjcClass* cls = asClass ? asClass : object_getClass(receiver);
    const Method* method = nullptr;
    if (cls && selector) {
        method = asClass ? asClass->FindClassMethod(selector) : cls->FindInstanceMethod(selector);
        // As on the platform, a class also answers the instance methods of its root class.
        if (!method && asClass) {
            // With classes A : B : NSObject, a message to class A that no class method answers is
            // looked up among NSObject's instance methods only; those of A and B are passed over.
            const ObjcClass* root = asClass;
            while (root->Superclass()) root = root->Superclass();
            method = root->FindInstanceMethod(selector);
        }
    }
    if (!method) {
        RaiseException(QStringLiteral("NSInvalidArgumentException"),
                       describeReceiver(receiver, cls, asClass != nullptr) + QLatin1Char(' ') +
                           QString::fromStdString(selector ? selector->Name() : std::string("(null)")) +
                           QStringLiteral("]: unrecognized selector sent to ") +
                           (asClass ? QStringLiteral("class 0x") : QStringLiteral("instance 0x")) +
                           QString::number(quintptr(receiver), 16));
    }
    // A null selector finds no method and has raised above, so it can be read here. The count must
    // match exactly: "setA:b:" with one argument raises.
    if (int(args.size()) != selector->ArgumentCount()) {
        RaiseException(QStringLiteral("NSInvalidArgumentException"),
                       QStringLiteral("%1: %2 arguments given, %3 expected")
                           .arg(QString::fromStdString(selector->Name()))
                           .arg(args.size())
                           .arg(selector->ArgumentCount()));
    }
    return (*method)(receiver, selector, args);
}

void objc_exception_throw(id exception) { throw ObjcThrown(exception); }

void RaiseException(const QString& name, const QString& reason) {
    auto* exception = new NSExceptionObject(name, reason);
    ObjcThrown thrown(exception);
    exception->Release();  // the thrown value holds the one reference now
    throw thrown;
}

// Takes over one reference from the caller: nothing is retained here, yet the pool releases the
// object once for each time it was put in.
id objc_autorelease(id object) {
    if (object) t_pools.pools.back().push_back(object);
    return object;
}

int32_t ArgInt32(SEL cmd, Args args, size_t index) {
    return argAt(cmd, args, index, ObjcValue::Kind::Int32, "int32").ToInt32();
}

float ArgFloat(SEL cmd, Args args, size_t index) {
    return argAt(cmd, args, index, ObjcValue::Kind::Float, "float").ToFloat();
}

double ArgDouble(SEL cmd, Args args, size_t index) {
    return argAt(cmd, args, index, ObjcValue::Kind::Double, "double").ToDouble();
}

// A nil object still has the kind object and passes, while a void value or a missing argument
// raises.
id ArgObject(SEL cmd, Args args, size_t index) {
    return argAt(cmd, args, index, ObjcValue::Kind::Object, "object").ToObject();
}

void* ArgPointer(SEL cmd, Args args, size_t index) {
    return argAt(cmd, args, index, ObjcValue::Kind::Pointer, "pointer").ToPointer();
}

const ObjcValue& ArgStruct(SEL cmd, Args args, size_t index, size_t size) {
    const ObjcValue& v = argAt(cmd, args, index, ObjcValue::Kind::Struct, "struct");
    // Only the byte count is compared: four floats and two doubles both take 16 bytes, so the
    // method must know which type its sender uses.
    if (v.StructSize() != size) raiseArgument(cmd, index, "struct of another size", &v);
    return v;
}

}  // namespace ObjcRuntime

ObjcThrown::ObjcThrown(ObjcRuntime::id exception) : m_exception(exception) {
    if (m_exception) m_exception->Retain();
}

ObjcThrown::ObjcThrown(const ObjcThrown& other) : m_exception(other.m_exception) {
    if (m_exception) m_exception->Retain();
}

ObjcThrown::~ObjcThrown() {
    if (m_exception) m_exception->Release();
}

// The depth is taken before the new entry is added, so it is also that entry's index. A thread's
// first pool gets 1, above the bottom entry 0.
ObjcAutoreleasePool::ObjcAutoreleasePool() : m_depth(t_pools.pools.size()) { t_pools.pools.emplace_back(); }

ObjcAutoreleasePool::~ObjcAutoreleasePool() {
    // Pools end in the reverse order of their making; an inner one left open ends here too.
    while (t_pools.pools.size() > m_depth) {
        // Moved out and popped before the releases, because a release may autorelease more
        // objects: those then go to the enclosing entry instead of changing the vector being
        // walked.
        std::vector<CFObject*> objects = std::move(t_pools.pools.back());
        t_pools.pools.pop_back();
        for (CFObject* object : objects) object->Release();
    }
}

size_t ObjcAutoreleasePool::Count() const {
    // Answers 0 once the end of an outer pool has removed this entry.
    return m_depth < t_pools.pools.size() ? t_pools.pools[m_depth].size() : 0;
}
