/*
 * Reads, rewrites and sets aside whole files on behalf of the settings stores. A save collects the
 * old file's user attributes, lets AtomicSave put a new file in its place, then sets the
 * attributes again; the order matters because the new file starts without them. When a store
 * cannot make sense of what it read, KeepDamagedFile renames the file and tells the user which of
 * the two outcomes applies. No state is kept between calls.
 */
#include "settings/SettingsFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "foundation/AtomicSave.h"
#include "foundation/ModMessage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
QByteArray Native(const QString& path) { return QFile::encodeName(path); }
}  // namespace

namespace SettingsFile {

std::optional<QByteArray> ReadAll(const QString& path, qint64 maxBytes) {
    QFile file(path);
    QFileInfo info(path);
    // Tested before the open, since opening a FIFO would block until a writer came.
    if (!info.isFile()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    if (file.size() > maxBytes) return std::nullopt;
    // readAll grows with the data; read(maxBytes) would reserve the whole limit up front.
    QByteArray bytes = file.readAll();
    // Tests the size again because the file may have grown since the first test. A read error also
    // discards the bytes, so a caller never takes a part of the file for the whole.
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

bool IsRegularFile(const QString& path) { return AtomicSave::Resolve(Native(path)).exists; }

bool WriteAll(const QString& path, const QByteArray& bytes, QString* error, int* errorCode) {
    const auto kept = UserAttributes(path);
    const AtomicSave::Result saved = AtomicSave::WriteFile(Native(path), bytes);
    // Set on success too, so a caller's variable never keeps an older code.
    if (errorCode) *errorCode = saved.error;
    if (!saved.Ok()) {
        if (error) *error = saved.message;
        return false;
    }
    // Set through the path: for a link they land on the file it leads to, where they were read.
    for (const auto& [name, value] : kept) SetAttribute(path, name.constData(), value);
    return true;
}

QByteArray Attribute(const QString& path, const char* name) {
    const QByteArray native = Native(path);
    // The first call only asks for the size, the second fetches the value. If the value grew in
    // between, the second call fails and the answer is empty; if it shrank, the truncate below
    // drops the unused tail.
    ssize_t size = ::getxattr(native.constData(), name, nullptr, 0);
    if (size <= 0) return {};
    QByteArray value(size, '\0');
    size = ::getxattr(native.constData(), name, value.data(), size_t(value.size()));
    if (size < 0) return {};
    value.truncate(size);
    return value;
}

bool SetAttribute(const QString& path, const char* name, const QByteArray& value) {
    return ::setxattr(Native(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

std::vector<std::pair<QByteArray, QByteArray>> UserAttributes(const QString& path) {
    std::vector<std::pair<QByteArray, QByteArray>> result;
    const QByteArray native = Native(path);
    ssize_t size = ::listxattr(native.constData(), nullptr, 0);
    if (size <= 0) return result;
    QByteArray names(size, '\0');
    size = ::listxattr(native.constData(), names.data(), size_t(names.size()));
    if (size <= 0) return result;
    // The list is one buffer of names each ended by a NUL: "user.a\0user.b\0" splits into
    // "user.a", "user.b" and an empty piece, which the prefix test drops along with names outside
    // "user.".
    for (const QByteArray& name : names.left(size).split('\0')) {
        if (!name.startsWith("user.")) continue;
        result.emplace_back(name, Attribute(path, name.constData()));
    }
    return result;
}

QString MoveAside(const QString& path) {
    const QString base =
        path + QStringLiteral(".bad-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        const QString target = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        const int error = AtomicSave::RenameNoReplace(Native(path), Native(target));
        if (error == 0) return target;
        // Only a taken name is worth another try, with "-2" up to "-100"; any other error would
        // meet the next name as well.
        if (error != EEXIST) return {};
    }
    return {};
}

QString KeepDamagedFile(const QString& path, const QString& messageAside, const QString& messageKept) {
    const QString aside = MoveAside(path);
    const QString name = QFileInfo(path).fileName();
    // One-pass substitution: a name holding "%2" stays as it is.
    const QString message = aside.isEmpty() ? QString(messageKept).arg(name)
                                            : QString(messageAside).arg(name, QFileInfo(aside).fileName());
    ModMessage::Msg_ShowMessage(message, QString(), QStringLiteral("OK"), QString(), 2);
    return aside;
}

}  // namespace SettingsFile
