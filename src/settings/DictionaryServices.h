#pragma once
// The archive format: typed, length-prefixed big-endian blocks holding one Dictionary with its
// nested dictionaries and archivable objects; the registry of class numbers; signed dictionaries.
// Stateless apart from the class registry, which owners fill at start-up; the registry is guarded,
// so any thread may read or write archives of its own dictionaries.
// Readers of outside bytes fail with a RuntimeException to their caller on a damaged archive.
#include "framework/Dictionary.h"
#include "framework/Object.h"
#include "framework/Variant.h"
#include "settings/Archivable.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace DictionaryServices {

// The archive of a dictionary (one type-900 block); empty bytes for a null dictionary. Entries
// whose key or value has no block are left out and logged. A failing Archive of a value reaches
// the caller; so does ArchiveFormatException for nesting deeper than 64 dictionaries.
QByteArray Dictionary_Description(const DictionaryPtr& dict);
// The block of one key or value; empty for a value that has no block.
QByteArray ArchiveAParm(const Variant& value);
// The dictionary of an archive: empty bytes give a new empty dictionary, a first block that is
// not a dictionary gives nullptr. A damaged archive raises a RuntimeException.
DictionaryPtr Dictionary_InitDictWithArchive(const QByteArray& archive);
// Reads the entries of a dictionary block's payload into a new dictionary (in a Variant); empty
// bytes give a new empty dictionary. A damaged payload raises a RuntimeException.
Variant InitAParmWithArchive(const QByteArray& payload);

// A new, uninitialised object of the class registered under the number; nullptr otherwise
// (1005, 1100, 1110 and 32767 silently, any other number with an error logged).
std::shared_ptr<Object> GetObjectByClassID(int32_t classID);
// 0 for null, the number of the first registered class (in the fixed test order) that the object
// is a kind of, else 32767.
int32_t GetClassIDByObject(const std::shared_ptr<Object>& object);

// Registration hook for the archivable classes that own a class number (1000-1004, 1006,
// 2000-2003, 2005-2008; any other number raises InvalidArgumentException, as do empty functions).
// make: a new object made without arguments, which must also be Archivable. isKindOf: whether an
// object is of that class or a subclass. Registering a number again replaces the earlier
// registration. Any thread; the functions are called without the registry's lock held.
void RegisterClassID(int32_t classID, std::function<std::shared_ptr<Object>()> make,
                     std::function<bool(const Object&)> isKindOf);
// Forgets the class of a number (tests, and owners that go away).
void UnregisterClassID(int32_t classID);

DictionaryPtr CreateSignedDict(const Object& owner);
DictionaryPtr CreateSignedDict(const QString& signature);
// nullptr when the archive gives no dictionary; TypeMismatchException without the owner's marker.
DictionaryPtr InitSignedDictWithArchive(const Object& owner, const QByteArray& archive);
// NilObjectException for a null dictionary.
bool CheckSignedDict(const DictionaryPtr& dict, const Object& owner);
bool CheckSignedDict(const DictionaryPtr& dict, const QString& signature);
// Never fails: the default on any failure.
Variant GetValue(const DictionaryPtr& dict, const Variant& key, const Variant& defaultValue);

}  // namespace DictionaryServices
