#include "framework/DecoderWarnings.h"

#include <QSet>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "framework/FolderItem.h"

namespace DecoderWarnings {
namespace {

thread_local const FileScope* t_innermost = nullptr;

// More files than this and the record of those already told starts again (a long run through
// many folders must not grow it without bound).
constexpr qsizetype kMaxRemembered = 20000;

struct Route {
    std::mutex mutex;
    Sink sink;
    QtMessageHandler previous = nullptr;
    bool installed = false;
    QSet<QString> told;  // files (or texts without a file) already in the log
};

Route& route() {
    static Route r;
    return r;
}

bool IsImageIo(const char* category) { return category && std::strncmp(category, "qt.gui.imageio", 14) == 0; }

// A buffer's complaint while a reader seeks or reads past the data it was given.
bool IsReadersDevice(const QString& message) {
    return message.startsWith(QLatin1String("QBuffer::")) || message.startsWith(QLatin1String("QIODevice::"));
}

// To the sink, once a file (a text once where no scope names a file).
void ToSink(const QString& message) {
    Route& r = route();
    Sink sink;
    const QString file = CurrentFile();
    {
        std::lock_guard lock(r.mutex);
        const QString key = file.isEmpty() ? QStringLiteral("\n") + message : file;
        if (r.told.contains(key)) return;
        if (r.told.size() >= kMaxRemembered) r.told.clear();
        r.told.insert(key);
        sink = r.sink;
    }
    if (sink) sink(file, message);
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Route& r = route();
    if (type != QtFatalMsg && (IsImageIo(context.category) || (t_innermost && IsReadersDevice(message)))) {
        ToSink(message);
        return;
    }
    QtMessageHandler previous;
    {
        std::lock_guard lock(r.mutex);
        previous = r.previous;
    }
    if (previous) {
        previous(type, context, message);
        return;
    }
    // No handler before ours: Qt's own form on the terminal.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    std::fflush(stderr);
}

}  // namespace

FileScope::FileScope(const FolderItem& file) : m_outer(t_innermost), m_file(file.NativePath()) { t_innermost = this; }

FileScope::~FileScope() { t_innermost = m_outer; }

QString CurrentFile() { return t_innermost ? t_innermost->m_file : QString(); }

void Install(Sink sink) {
    Route& r = route();
    std::lock_guard lock(r.mutex);
    r.sink = std::move(sink);
    r.told.clear();
    if (r.installed) return;
    r.installed = true;
    r.previous = qInstallMessageHandler(Handle);
}

void Uninstall() {
    Route& r = route();
    std::lock_guard lock(r.mutex);
    if (!r.installed) return;
    qInstallMessageHandler(r.previous);
    r.previous = nullptr;
    r.installed = false;
    r.sink = nullptr;
    r.told.clear();
}

void Tell(const QString& message) {
    bool installed;
    {
        Route& r = route();
        std::lock_guard lock(r.mutex);
        installed = r.installed;
    }
    if (installed) {
        ToSink(message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
}

}  // namespace DecoderWarnings
