/*
 * Loads plug-in libraries from one folder and records what each registers. Load checks the name
 * and file, opens the library and calls its entry with Resolve, through which the plug-in asks for
 * host functions by name. Those functions have no host argument, so they find the plug-in being
 * loaded through the thread-local t_loading, which Load sets around the entry call. The finished
 * record joins m_plugins only after the entry returns, and Find and FindMethod search there.
 */
#include "framework/PluginHost.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <thread>

#include "framework/FrameworkLog.h"
#include "framework/Hook.h"

namespace {

const QString kSender = QStringLiteral("PluginHost");

// What the host functions act on: set on the loading thread while an entry runs.
struct Loading {
    PluginHost::Plugin* plugin = nullptr;
    const std::set<QByteArray>* offered = nullptr;
};
// Per thread, so a registration made after the entry returned, or from a thread the plug-in
// started, finds no plug-in here and is ignored.
thread_local Loading t_loading;

// One hook for the whole process, shared by all hosts and made on first use.
Hook<std::function<void()>>& YieldHook() {
    static Hook<std::function<void()>> hook;
    return hook;
}

void HostRegisterPluginVersion(int32_t version) {
    PluginHost::Plugin* plugin = t_loading.plugin;
    if (!plugin) return;
    // A repeated call overwrites the version, while calls keeps a line for each.
    plugin->version = version;
    plugin->calls.push_back(QByteArray(PluginHost::kRegisterPluginVersion) + ' ' + QByteArray::number(version));
}

void HostPluginRegisterMethod(const PluginMethodDefinition* definition) {
    PluginHost::Plugin* plugin = t_loading.plugin;
    if (!plugin) return;
    if (!definition || !definition->declaration || !definition->function) {
        FrameworkLog::LogError(kSender, QStringLiteral("a method without declaration or function from ") + plugin->fileName);
        return;
    }
    // A declaration is a short line; a runaway one is cut where the host stops reading.
    const QByteArray declaration(definition->declaration, qsizetype(strnlen(definition->declaration, 4096)));
    // The declaration is a copy, so the plug-in may reuse its buffer. The setter is stored
    // unchecked and may be null, unlike the function.
    PluginHost::Method method;
    method.declaration = declaration;
    method.name = PluginHost::MethodName(declaration);
    method.function = definition->function;
    method.setter = definition->setter;
    method.flags = definition->flags;
    // Recorded before the name check, so calls also shows a declaration that is then turned down.
    plugin->calls.push_back(QByteArray(PluginHost::kPluginRegisterMethod) + ' ' + declaration);
    if (method.name.isEmpty()) {
        FrameworkLog::LogError(kSender, QStringLiteral("a method without name from ") + plugin->fileName);
        return;
    }
    plugin->methods.push_back(std::move(method));
}

void HostPluginYield() {
    // Held in a local while it runs. It does not depend on t_loading, so it also works after
    // loading and on other threads.
    if (const std::function<void()> yield = YieldHook().Get()) {
        yield();
        return;
    }
    std::this_thread::yield();
}

void* Resolve(const char* name) {
    if (!name) return nullptr;
    const QByteArray key(name, qsizetype(strnlen(name, 256)));
    // Noted before the lookup, so calls also lists names the host does not offer.
    if (PluginHost::Plugin* plugin = t_loading.plugin) plugin->calls.push_back("resolve " + key);
    // A name outside the offered set gets the same answer as an unknown one.
    if (t_loading.offered && !t_loading.offered->count(key)) return nullptr;
    if (key == PluginHost::kRegisterPluginVersion) return reinterpret_cast<void*>(&HostRegisterPluginVersion);
    if (key == PluginHost::kPluginRegisterMethod) return reinterpret_cast<void*>(&HostPluginRegisterMethod);
    if (key == PluginHost::kPluginYield) return reinterpret_cast<void*>(&HostPluginYield);
    return nullptr;
}

}  // namespace

const char* const PluginHost::kRegisterPluginVersion = "RegisterPluginVersion";
const char* const PluginHost::kPluginRegisterMethod = "PluginRegisterMethod";
const char* const PluginHost::kPluginYield = "PluginYield";

PluginHost::PluginHost(QString folder)
    : PluginHost(std::move(folder), {kRegisterPluginVersion, kPluginRegisterMethod, kPluginYield}) {}

PluginHost::PluginHost(QString folder, std::set<QByteArray> offered)
    : m_folder(std::move(folder)), m_offered(std::move(offered)) {}

bool PluginHost::Load(const QString& fileName) {
    auto refuse = [&](const QString& why) {
        FrameworkLog::LogError(kSender, why + QStringLiteral(": ") + fileName);
        return false;
    };
    // One path component: no separator, nothing that leaves the folder.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QChar(0)) ||
        fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return refuse(QStringLiteral("not a plug-in name"));
    if (m_folder.isEmpty() || !QDir::isAbsolutePath(m_folder)) return refuse(QStringLiteral("no plug-ins folder"));
    // cleanPath drops a trailing slash and doubled ones, so differently written folders give the
    // same bytes for the comparison with m_loadedPaths.
    const QByteArray path = QFile::encodeName(QDir::cleanPath(m_folder) + QLatin1Char('/') + fileName);
    struct stat info {};
    // stat follows links, so a link to a regular file passes while a folder does not.
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return refuse(QStringLiteral("no such plug-in file"));
    if (std::find(m_loadedPaths.begin(), m_loadedPaths.end(), path) != m_loadedPaths.end())
        return refuse(QStringLiteral("already loaded"));

    // RTLD_NOW makes an unresolved symbol fail here rather than in a later call; RTLD_LOCAL keeps
    // the plug-in's symbols from serving libraries loaded afterwards.
    void* handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        return refuse(QStringLiteral("cannot load (") + QString::fromLocal8Bit(error ? error : "") + QLatin1Char(')'));
    }
    auto entry = reinterpret_cast<PluginEntryPoint>(::dlsym(handle, "TavraPluginMain"));
    if (!entry) {
        ::dlclose(handle);
        return refuse(QStringLiteral("no entry TavraPluginMain"));
    }
    // Kept loaded from here on: the entry may start threads or hand out functions.
    m_loadedPaths.push_back(path);
    Plugin plugin;
    plugin.fileName = fileName;
    // Saved rather than cleared afterwards, so that a Load nested inside an entry on this thread
    // gives the outer one its plug-in back.
    const Loading previous = t_loading;
    t_loading = {&plugin, &m_offered};
    try {
        entry(&Resolve);
    } catch (...) {
        // Restored on this way out too, since t_loading points at the local plugin. The record is
        // dropped, but the path stays listed, so a second try is refused as already loaded.
        t_loading = previous;
        return refuse(QStringLiteral("the entry raised"));
    }
    t_loading = previous;
    m_plugins.push_back(std::move(plugin));
    return true;
}

const PluginHost::Plugin* PluginHost::Find(const QString& fileName) const {
    for (const Plugin& plugin : m_plugins)
        if (plugin.fileName == fileName) return &plugin;
    return nullptr;
}

// Names match without regard to case, and the plug-in loaded first wins when two register the same
// one.
const PluginHost::Method* PluginHost::FindMethod(const QByteArray& name) const {
    for (const Plugin& plugin : m_plugins)
        for (const Method& method : plugin.methods)
            if (method.name.compare(name, Qt::CaseInsensitive) == 0) return &method;
    return nullptr;
}

std::function<void()> PluginHost::SetYield(std::function<void()> yield) { return YieldHook().Set(std::move(yield)); }

QByteArray PluginHost::MethodName(const QByteArray& declaration) {
    // Everything before the first parenthesis is the name: "Foo(x)" gives "Foo", and a declaration
    // without one is taken whole. "(x)" gives an empty name, which HostPluginRegisterMethod
    // rejects.
    const qsizetype open = declaration.indexOf('(');
    return (open < 0 ? declaration : declaration.left(open)).trimmed();
}
