/*
 * Loads shared objects on first use and hands out their entries. Entry finds the part's record
 * under a mutex, loads the object if that was never tried, and looks the symbol up after
 * unlocking. The record keeps failure as well as success, so the folders are searched once per
 * part name. Loaded asks the system's loader instead of these records.
 */
#include "platform/OnDemandLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>
#include <string>

#include "platform/PlatformLog.h"

namespace {

const QString kOnDemandSender = QStringLiteral("OnDemandLibrary");

struct OnDemandPart {
    void* handle = nullptr;
    // Tells a part that failed to load from one never asked for; the handle is null in both cases.
    bool tried = false;
};

std::mutex& OnDemandPartsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, OnDemandPart>& OnDemandParts() {
    static std::map<std::string, OnDemandPart> parts;
    return parts;
}

QString OnDemandProgramFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the returned length bounds the name. On failure the
    // empty folder makes SearchFolders answer an empty list.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return QString();
    return QFileInfo(QFile::decodeName(QByteArray(buffer, int(length)))).absolutePath();
}

QString OnDemandFileName(const char* name) { return QStringLiteral("libtavra-") + QString::fromLatin1(name) + QStringLiteral(".so"); }

// The first object found along the folders, loaded; the reasons of the failed ones in `why`.
void* LoadOnDemandPart(const char* name, QString* why) {
    const QString file = OnDemandFileName(name);
    for (const QString& folder : OnDemandLibrary::SearchFolders()) {
        const QString path = folder + QLatin1Char('/') + file;
        // An absent file is passed over without a reason; one that exists but fails to load adds
        // its reason, and the search goes on.
        if (!QFileInfo(path).isFile()) continue;
        // Every symbol bound now: a part that does not fit this program fails here, not at a call.
        if (void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL)) return handle;
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* error = ::dlerror();
        *why += QStringLiteral(" ") + (error ? QString::fromLocal8Bit(error) : path);
    }
    if (why->isEmpty()) *why = QStringLiteral(" not found beside the program");
    return nullptr;
}

}  // namespace

namespace OnDemandLibrary {

QStringList SearchFolders() {
    const QString program = OnDemandProgramFolder();
    if (program.isEmpty()) return {};
    // For a program in /opt/x/bin this gives /opt/x/lib/tavra, /opt/x/bin/modules and
    // /opt/x/modules.
    return {QDir::cleanPath(program + QStringLiteral("/../lib/tavra")), program + QStringLiteral("/modules"),
            QDir::cleanPath(program + QStringLiteral("/../modules"))};
}

void* Entry(const char* name, const char* symbol) {
    void* handle = nullptr;
    {
        // Held during the load, so a second thread asking for the same part waits for the result.
        // Static initialisers of a part run inside this lock and must not call Entry.
        const std::lock_guard<std::mutex> lock(OnDemandPartsMutex());
        OnDemandPart& part = OnDemandParts()[name];
        if (!part.tried) {
            part.tried = true;
            QString why;
            part.handle = LoadOnDemandPart(name, &why);
            if (!part.handle) PlatformLog::LogError(kOnDemandSender, OnDemandFileName(name) + QStringLiteral(":") + why);
        }
        handle = part.handle;
    }
    if (!handle) return nullptr;
    void* entry = ::dlsym(handle, symbol);
    if (!entry)
        PlatformLog::LogError(kOnDemandSender, OnDemandFileName(name) + QStringLiteral(": no entry ") + QString::fromLatin1(symbol));
    return entry;
}

bool Loaded(const char* name) {
    // RTLD_NOLOAD answers an object already in the process without loading it.
    for (const QString& folder : SearchFolders()) {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + OnDemandFileName(name));
        // Even with RTLD_NOLOAD a found object gains a reference, which dlclose gives back.
        if (void* handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD)) {
            ::dlclose(handle);
            return true;
        }
    }
    return false;
}

}  // namespace OnDemandLibrary
