#pragma once
// The framework's plug-in interface: loads shared libraries from one plug-ins folder and keeps
// what they register. A plug-in exports the entry "TavraPluginMain", which the host calls once
// with a resolver that answers host functions by name:
// - "RegisterPluginVersion" (void(int32_t)): the plug-in interface version it was written for;
// - "PluginRegisterMethod" (void(const PluginMethodDefinition*)): a global method, kept by its
//   name (the declaration's text before "(");
// - "PluginYield" (void()): lets the host's other work run while a plug-in waits; it calls the
//   yield the host sets (by default the thread yields).
// Any other name answers null. Registrations count only while the entry runs on the loading
// thread: the host knows which library they belong to from that alone.
//
// Libraries stay loaded for the run (their methods and threads may be in use anywhere), so a
// host may go while what it loaded stays. Load and the accessors: one thread at a time per host;
// the yield may be called from any thread.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

// A method as a plug-in hands it to the host: four pointer-sized fields.
struct PluginMethodDefinition {
    void* function;
    void* setter;
    const char* declaration;  // NUL-terminated: "name( params) As Type"
    uintptr_t flags;
};
static_assert(sizeof(PluginMethodDefinition) == 4 * sizeof(void*));

using PluginResolver = void* (*)(const char* name);
using PluginEntryPoint = void (*)(PluginResolver resolver);

class PluginHost {
public:
    struct Method {
        QByteArray name;
        QByteArray declaration;
        void* function = nullptr;
        void* setter = nullptr;
        uintptr_t flags = 0;
    };
    struct Plugin {
        QString fileName;
        int32_t version = 0;  // 0 until the plug-in registers one
        std::vector<Method> methods;  // in the order registered
        // Every host call the plug-in made while loading, in order: "resolve <name>",
        // "RegisterPluginVersion <n>", "PluginRegisterMethod <declaration>".
        std::vector<QByteArray> calls;
    };

    static const char* const kRegisterPluginVersion;
    static const char* const kPluginRegisterMethod;
    static const char* const kPluginYield;

    // folder: the plug-ins folder; libraries load only from there.
    explicit PluginHost(QString folder);
    // The same, offering only the named host functions (the others resolve to null): a host that
    // lacks some of them.
    PluginHost(QString folder, std::set<QByteArray> offered);

    // Loads the library of that name from the folder and runs its entry. Refused, with a log row
    // and false: a name that is not one path component, a name that is no regular file in the
    // folder, a library that does not load or has no entry, a second load of the same file.
    bool Load(const QString& fileName);
    // The loaded plug-ins in load order.
    const std::vector<Plugin>& Plugins() const { return m_plugins; }
    // The plug-in loaded from that file; nullptr when none.
    const Plugin* Find(const QString& fileName) const;
    // The method of that name (case ignored, as script names are) among the loaded plug-ins;
    // nullptr when none.
    const Method* FindMethod(const QByteArray& name) const;

    // The yield "PluginYield" runs; nullptr puts back the thread yield. Answers the previous one.
    // Shared by every host of the process (a plug-in keeps the function it resolved).
    static std::function<void()> SetYield(std::function<void()> yield);

    // The method name of a declaration: its text before "(", blanks trimmed.
    static QByteArray MethodName(const QByteArray& declaration);

private:
    QString m_folder;
    std::set<QByteArray> m_offered;
    std::vector<Plugin> m_plugins;
    std::vector<QByteArray> m_loadedPaths;
};
