/*
 * Turns objects into "name:payload" bytes and back, using a table of constructors keyed by
 * case-folded class name. ArchiveObj writes the prefix and the object's own archive; ObjByArchive
 * splits them, gets a blank instance from NewObject and lets it restore itself. Reading therefore
 * needs the class registered beforehand with a constructor of zero parameters, while writing needs
 * no registration.
 */
#include "settings/ArchiveService.h"

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "settings/Archivable.h"

#include <QHash>
#include <atomic>
#include <mutex>

namespace {

using NamedClassTable = QHash<QString, std::shared_ptr<const std::vector<ArchiveService::Constructor>>>;

std::mutex g_namedClassesMutex;
NamedClassTable g_namedClasses;

// The returned pointer keeps the list alive after the lock is released. Constructors thus run
// unlocked: a Make that creates another object by name cannot deadlock, and replacing or removing
// the class meanwhile does not disturb a running NewObject.
std::shared_ptr<const std::vector<ArchiveService::Constructor>> lookupClass(const QString& fullName) {
    std::lock_guard lock(g_namedClassesMutex);
    return g_namedClasses.value(fullName.toCaseFolded());
}

// The class lookup by name is the registry above, which always exists. The flag keeps the
// one-time message of a failed lookup in place should the lookup ever become fallible.
std::atomic<bool> IgnoreLookupFotFoundError{false};

bool lookupAvailable() { return true; }

bool validClassName(const QString& name) { return !name.isEmpty() && !name.contains(QLatin1Char(':')); }

}  // namespace

namespace ArchiveService {

void RegisterClass(const QString& fullName, std::vector<Constructor> constructors) {
    if (!validClassName(fullName))
        throw InvalidArgumentException(QStringLiteral("登録できないクラス名です：") + fullName);
    auto list = std::make_shared<const std::vector<Constructor>>(std::move(constructors));
    std::lock_guard lock(g_namedClassesMutex);
    g_namedClasses.insert(fullName.toCaseFolded(), std::move(list));
}

void UnregisterClass(const QString& fullName) {
    std::lock_guard lock(g_namedClassesMutex);
    g_namedClasses.remove(fullName.toCaseFolded());
}

std::shared_ptr<Object> NewObject(const QString& fullName, const std::vector<Variant>& args) {
    if (!lookupAvailable()) {
        if (!IgnoreLookupFotFoundError.exchange(true))
            ErrMng::Error(QStringLiteral(
                "Lookupメソッドの初期化に失敗しました。対応が必要な不具合です。このエラーを作者に報告して下さい。"
                "続行も可能ですが一部の機能が正常に動作しない可能性があります。"));
        return nullptr;
    }
    const auto constructors = lookupClass(fullName);
    if (!constructors) return nullptr;
    // Later entries win: with parameter counts 0, 1, 1 and one argument, the third is tried first,
    // then the second if the third rejects the argument.
    for (auto it = constructors->rbegin(); it != constructors->rend(); ++it) {
        if (it->ParameterCount != int(args.size()) || !it->Make) continue;
        // Only the two rejection exceptions move on to the next candidate, so they are caught
        // ahead of RuntimeException, which ends the search. A null returned by Make is also final.
        try {
            return it->Make(args);
        } catch (const TypeMismatchException&) {
            continue;
        } catch (const OutOfBoundsException&) {
            continue;
        } catch (const RuntimeException&) {
            return nullptr;
        }
    }
    return nullptr;
}

QByteArray ArchiveObj(const std::shared_ptr<Object>& object) {
    if (!object) throw NilObjectException(QStringLiteral("ArchiveObj: オブジェクトがありません"));
    // Object and Archivable are separate bases, so crossing from one to the other needs a run-time
    // cast.
    auto* archivable = dynamic_cast<Archivable*>(object.get());
    if (!archivable) throw IllegalCastException(object->ClassName() + QStringLiteral("はArchivableではありません"));
    const QString name = object->ClassName();
    // The first ":" ends the name when reading, so a name holding one would come back as another class.
    if (!validClassName(name))
        throw InvalidArgumentException(QStringLiteral("クラス名で保存できない名前です：") + name);
    return name.toUtf8() + ':' + archivable->Archive();
}

std::shared_ptr<Object> ObjByArchive(const QByteArray& text) {
    // Only the first colon separates, so the payload may hold more: "A.B:x:y" gives the name "A.B"
    // and the payload "x:y". A leading colon gives an empty name, which RegisterClass refuses, so
    // the result is null.
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) return nullptr;
    auto object = NewObject(QString::fromUtf8(text.constData(), colon), {});
    if (!object) return nullptr;
    auto* archivable = dynamic_cast<Archivable*>(object.get());
    if (!archivable) throw IllegalCastException(object->ClassName() + QStringLiteral("はArchivableではありません"));
    archivable->InitWithArchive(text.mid(colon + 1));
    return object;
}

}  // namespace ArchiveService
