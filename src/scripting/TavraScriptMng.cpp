/*
 * Keeps the script settings in two dictionaries behind one mutex, and makes both on first use, a
 * null PrefDict being the sign that they are not made yet.
 */
#include "scripting/TavraScriptMng.h"

#include "framework/Dictionary.h"

#include <mutex>

namespace {
std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
DictionaryPtr& PrefDict() {
    static DictionaryPtr dict;
    return dict;
}
DictionaryPtr& PrefDictSys() {
    static DictionaryPtr dict;
    return dict;
}

// The caller must hold the mutex, which is not recursive, so this must not lock it again.
void InitLocked() {
    PrefDict() = std::make_shared<Dictionary>();
    PrefDictSys() = std::make_shared<Dictionary>();
    PrefDictSys()->SetValue(QStringLiteral("__System.Version"), QStringLiteral("0005"));
    PrefDictSys()->SetValue(QStringLiteral("__System.App"), QStringLiteral("name=tAvra3&ver=f101"));
}
}  // namespace

namespace TavraScriptMng {
void Init() {
    std::lock_guard lock(Mutex());
    InitLocked();
}

void SetPref(const QString& key, const Variant& value) {
    std::lock_guard lock(Mutex());
    if (!PrefDict()) InitLocked();
    PrefDict()->SetValue(key, value);
}

Variant GetPref(const QString& key) {
    std::lock_guard lock(Mutex());
    if (!PrefDict()) InitLocked();
    // The system values are asked first, so SetPref may store under one of their keys without
    // changing what is read.
    if (PrefDictSys()->HasKey(key)) return PrefDictSys()->Value(key);
    if (PrefDict()->HasKey(key)) return PrefDict()->Value(key);
    return Variant();
}

void ResetForTesting() {
    std::lock_guard lock(Mutex());
    PrefDict().reset();
    PrefDictSys().reset();
}
}  // namespace TavraScriptMng
