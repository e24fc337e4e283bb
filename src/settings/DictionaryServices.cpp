// The class-number registry, signed dictionaries and GetValue. The writer and the reader live in
// DictionaryServicesWrite.cpp and DictionaryServicesRead.cpp.
#include "settings/DictionaryServices.h"

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"

#include <array>
#include <map>
#include <mutex>

namespace {

struct RegisteredClass {
    std::function<std::shared_ptr<Object>()> make;
    std::function<bool(const Object&)> isKindOf;
};
using ClassIDTable = std::map<int32_t, RegisteredClass>;

// The most derived classes come first: every folder kind derives from TavraFolder, which derives
// from TavraFile, so a folder kind must never match 1000 or 1006 before its own number.
constexpr std::array<int32_t, 14> kTestOrder = {1004, 1003, 1002, 1001, 1000, 1006, 2000,
                                                2001, 2002, 2003, 2005, 2006, 2007, 2008};
// Numbers that stand for no class: they read back as nothing, without a message.
constexpr std::array<int32_t, 4> kSilentNumbers = {1005, 1100, 1110, 32767};

std::mutex g_classIDsMutex;
// Copy on write: readers take the pointer under the lock and call the functions without it, so
// a make() that reads an archive of its own cannot deadlock.
std::shared_ptr<const ClassIDTable> g_classIDs = std::make_shared<ClassIDTable>();

std::shared_ptr<const ClassIDTable> classes() {
    std::lock_guard lock(g_classIDsMutex);
    return g_classIDs;
}

template <size_t N>
bool contains(const std::array<int32_t, N>& numbers, int32_t n) {
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

QString classKey(const Object& owner) { return QStringLiteral("class:") + owner.ClassName(); }
QString signatureKey(const QString& signature) { return QStringLiteral("sig:") + signature; }

}  // namespace

namespace DictionaryServices {

void RegisterClassID(int32_t classID, std::function<std::shared_ptr<Object>()> make,
                     std::function<bool(const Object&)> isKindOf) {
    if (!contains(kTestOrder, classID))
        throw InvalidArgumentException(QStringLiteral("クラス番号%1は登録できません").arg(classID));
    if (!make || !isKindOf)
        throw InvalidArgumentException(QStringLiteral("クラス番号%1の登録に関数がありません").arg(classID));
    std::lock_guard lock(g_classIDsMutex);
    auto table = std::make_shared<ClassIDTable>(*g_classIDs);
    (*table)[classID] = RegisteredClass{std::move(make), std::move(isKindOf)};
    g_classIDs = std::move(table);
}

void UnregisterClassID(int32_t classID) {
    std::lock_guard lock(g_classIDsMutex);
    if (!g_classIDs->count(classID)) return;
    auto table = std::make_shared<ClassIDTable>(*g_classIDs);
    table->erase(classID);
    g_classIDs = std::move(table);
}

std::shared_ptr<Object> GetObjectByClassID(int32_t classID) {
    const auto table = classes();
    const auto it = table->find(classID);
    if (it != table->end()) return it->second.make();
    if (!contains(kSilentNumbers, classID))
        ErrMng::LogError(QStringLiteral("DictServices"),
                         QStringLiteral("オブジェクトの生成に失敗しました：ID=") + QString::number(classID) +
                             QStringLiteral("に対応するクラスは登録されていません"));
    return nullptr;
}

int32_t GetClassIDByObject(const std::shared_ptr<Object>& object) {
    if (!object) return 0;
    const auto table = classes();
    for (const int32_t id : kTestOrder) {
        const auto it = table->find(id);
        if (it != table->end() && it->second.isKindOf(*object)) return id;
    }
    return 32767;
}

DictionaryPtr CreateSignedDict(const Object& owner) {
    auto dict = NewDictionary();
    dict->SetValue(classKey(owner), true);
    return dict;
}

DictionaryPtr CreateSignedDict(const QString& signature) {
    auto dict = NewDictionary();
    dict->SetValue(signatureKey(signature), true);
    return dict;
}

DictionaryPtr InitSignedDictWithArchive(const Object& owner, const QByteArray& archive) {
    auto dict = Dictionary_InitDictWithArchive(archive);
    if (!dict) return nullptr;
    if (!dict->HasKey(classKey(owner)))
        throw TypeMismatchException(QStringLiteral("アーカイブに") + classKey(owner) +
                                    QStringLiteral("の署名がありません"));
    return dict;
}

bool CheckSignedDict(const DictionaryPtr& dict, const Object& owner) {
    if (!dict) throw NilObjectException(QStringLiteral("CheckSignedDict: 辞書がありません"));
    return dict->HasKey(classKey(owner));
}

bool CheckSignedDict(const DictionaryPtr& dict, const QString& signature) {
    if (!dict) throw NilObjectException(QStringLiteral("CheckSignedDict: 辞書がありません"));
    return dict->HasKey(signatureKey(signature));
}

Variant GetValue(const DictionaryPtr& dict, const Variant& key, const Variant& defaultValue) {
    if (!dict) return defaultValue;
    try {
        return dict->Lookup(key, defaultValue);
    } catch (...) {
        return defaultValue;
    }
}

}  // namespace DictionaryServices
