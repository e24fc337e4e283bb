#pragma once
// OSLib::CFType: names Core Foundation objects by type and turns a CFDictionary tree into a
// framework Dictionary. Conversion of an entry: strings stay text, numbers keep their value
// (Int32 when whole and within its range, else Double), booleans become Booleans (never keys),
// nested dictionaries are converted with the same flags only when recursive (otherwise left out,
// never a failure), and so are arrays, as dictionaries keyed by the Int32 indices 0..n-1.
// Every other kind is left out; with strict, any key or value that has no conversion makes the
// whole conversion answer nullptr. A nested dictionary whose own conversion answers nullptr is
// left out, also when strict. Any exception while the entries are converted answers nullptr.
// Threads: any; the objects converted must not change meanwhile.
#include <QString>

#include "framework/Dictionary.h"
#include "platform/CFTypes.h"

namespace OSLib::CFType {

// "CFString", "CFNumber", "CFBoolean", "CFDate", "CFArray", "CFDictionary", or "" for any other
// object and for nullptr.
QString GetType(CFObject* object);
// The text of a string; "" when the object is no string.
QString CFStringPtrToString(CFObject* object);
// The number as a float; 0 when the object is no number.
float CFNumberPtrToSingle(CFObject* object);
// The boolean's value; false when the object is no boolean.
bool CFBooleanPtrToBoolean(CFObject* object);
// nullptr for a nullptr (or a non-dictionary) argument; otherwise the conversion above.
DictionaryPtr CFDictionaryRefToDictionary(CFObject* dictionary, bool recursive, bool strict);
// The same for a dictionary the caller knows to be valid: a nullptr or a non-dictionary raises
// NilObjectException / IllegalCastException.
DictionaryPtr CFDictionaryPtrToDictionary(CFObject* dictionary, bool recursive, bool strict);

}  // namespace OSLib::CFType
