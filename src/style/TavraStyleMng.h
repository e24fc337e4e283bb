#pragma once
// The current style: the style document ("style.ppref", document name "Class:TavraStyle") of the
// applied theme and the name of the theme folder it came from, and the one question asked of it:
// what is a property of a package, read as a given type. A package is a dotted name
// ("app.folderView.tab.active"); the lookup tries the whole name, then drops trailing parts one at
// a time, and ends at the built-in defaults of "fillColor", "lineColor", "lineWidth" and
// "textColor" (every other property: nil).
//
// Keys in the document: package + ".*" + property, value between brackets; an empty value counts
// as absent. Type codes: 2 integer, 5 double, 8 text, 11 boolean, 16 colour ("&cRRGGBB"),
// 1000 picture file, 1002 pattern folder (ImagePatt), 1003 frame template folder
// (ImageTemplate). Names in the document resolve inside the theme folder of the current style
// name, and must be one path component there.
//
// Themes live in two roots: the user overlay's "Theme" (wins) and the shipped library's.
//
// Threads: any thread. The current style is one immutable snapshot swapped under a lock; a
// lookup works on the snapshot it started with, without holding the lock. Failures: an error
// while reading one key is logged ("Exception at GetProp, key=...,type=N", sender
// "TavraStyleMng") and the lookup goes on with the next shorter package.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Variant.h"

class PlanePrefs;

namespace TavraStyleMng {
enum TypeCode : int32_t {
    TypeInteger = 2,
    TypeDouble = 5,
    TypeString = 8,
    TypeBoolean = 11,
    TypeColor = 16,
    TypePicture = 1000,
    TypePattern = 1002,
    TypeTemplate = 1003,
};

// Pictures, patterns and templates decoded ahead for a style (PrepareImages); guarded inside.
struct PreparedImages;

// The style in force: never changed after it is made (but for its store of prepared images).
struct StyleSnapshot {
    std::shared_ptr<const PlanePrefs> Document;
    QString Name;
    // The theme folder that names in the document resolve in (null when there is none).
    FolderItem Folder;
    // Counts successful loads: a style loaded again under the same name gets a new number.
    uint64_t Generation = 0;
    std::shared_ptr<PreparedImages> Prepared;
};

// Makes the document in the file the current style when it is a style document ("Class:TavraStyle",
// letter case ignored); the style name becomes the name of the file's folder. False (nothing
// changed) otherwise.
bool LoadStyle(const FolderItem& file);
// The raw value under the key in the current style; "" when there is none or no style is loaded.
QString GetValueForKey(const QString& key);
// The current style name; "" until a style loads.
QString GetStyleName();
// The current snapshot (never null; empty before the first load).
std::shared_ptr<const StyleSnapshot> CurrentStyle();
// The existing item of that name in the current theme folder; null for an empty name, a name
// that is not one path component, or a missing item. Never throws, logs nothing.
FolderItem GetFileForName(const QString& name);
// The typed value of the property for the package, a built-in default, or nil.
Variant GetProp(const QString& package, const QString& property, int32_t typeCode);

// Decodes the pictures, patterns and templates that the current style's values name, on a thread
// of its own, beside whatever the caller goes on with (the program's theme start, so that the
// first window's tool bar, tabs and grid do not decode them): the first GetProp of each of that
// type takes the decoded object, and every later one decodes its own. A GetProp that
// comes before its object is ready decodes its own too. A later call, and ResetForTesting, wait
// for the thread. Main thread.
void PrepareImagesInBackground();
// Waits for that thread (main thread; at once when none runs).
void WaitForPreparedImages();

// The built-in value of a property that no package sets (nil for names without one).
Variant DefaultProp(const QString& property);

// The folders that hold themes, the one that wins first: the overlay's "Theme", then the shipped
// library's. Tests put their own in; an empty function restores the program's.
using ThemeRootsFn = std::function<std::vector<FolderItem>()>;
ThemeRootsFn SetThemeRoots(ThemeRootsFn roots);
std::vector<FolderItem> ThemeRoots();
// The theme folder of that name: the first root whose folder of the name holds a style document
// that a theme may use (IsThemeStyleFile); else the first root that has such a folder at all;
// else null.
FolderItem ThemeFolderForName(const QString& name);
// True for an existing "style.ppref" document named "Class:TavraStyle" whose compatibility
// version is at most 100.
bool IsThemeStyleFile(const FolderItem& file);

// Forgets the current style (tests, and the end of the program).
void ResetForTesting();
}  // namespace TavraStyleMng
