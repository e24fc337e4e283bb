#pragma once
// Objects stored by class name: the payload of the archive's block type 32767 is the object's full
// class name (Object::ClassName, for example "ZuCoreImage.ZuCIFilter"), ":", then its own Archive.
// Making an object by name works only for classes in this closed registry, each listed with its
// constructors; nothing else can be made. The registry is guarded: any thread may call.
#include "framework/Object.h"
#include "framework/Variant.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ArchiveService {

// One constructor of a registered class. Make receives exactly ParameterCount arguments and may
// raise TypeMismatchException or OutOfBoundsException to reject their kinds.
struct Constructor {
    int ParameterCount = 0;
    std::function<std::shared_ptr<Object>(const std::vector<Variant>& args)> Make;
};

// Registers (or replaces) a class by its full name, compared without regard to letter case.
// A name that is empty or holds ":" raises InvalidArgumentException.
void RegisterClass(const QString& fullName, std::vector<Constructor> constructors);
void UnregisterClass(const QString& fullName);

// A new object of the named class, made by the last registered constructor with as many
// parameters as there are arguments that accepts them. nullptr for an unknown name, when no
// constructor takes that many arguments or accepts them, or when making it fails with any other
// RuntimeException (swallowed).
std::shared_ptr<Object> NewObject(const QString& fullName, const std::vector<Variant>& args);

// The object's text stored by class name. NilObjectException for null, IllegalCastException for an
// object that is not Archivable, InvalidArgumentException for a class name holding ":"; a failing
// Archive reaches the caller.
QByteArray ArchiveObj(const std::shared_ptr<Object>& object);

// The object that such a text describes, made without arguments and restored; nullptr when the
// text has no ":" or its class cannot be made. IllegalCastException when the object made is not
// Archivable; a failing InitWithArchive reaches the caller.
std::shared_ptr<Object> ObjByArchive(const QByteArray& text);

}  // namespace ArchiveService
