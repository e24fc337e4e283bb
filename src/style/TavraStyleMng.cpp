/*
 * Answers typed property lookups against the theme in force. LoadStyle builds a complete snapshot
 * and swaps it in under a lock; GetProp copies the pointer and works on that snapshot, building
 * one key per package level and turning the stored text into a value with readValue. prepareImages
 * runs the same readValue ahead of time on a pool job and leaves its objects in the snapshot's own
 * store, which GetProp empties entry by entry before it decodes anything itself. A nil value means
 * "go on with the shorter package" throughout.
 */
#include "style/TavraStyleMng.h"

#include <QHash>
#include <QStringList>

#include <cmath>
#include <limits>
#include <mutex>

#include "foundation/ErrMng.h"
#include "framework/Color.h"
#include "framework/Exceptions.h"
#include "framework/Format.h"
#include "framework/Hook.h"
#include "framework/ParallelJobs.h"
#include "imaging/OSLibImages.h"
#include "settings/PlanePrefs.h"
#include "settings/SpFolders.h"
#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"

namespace {
const QString kStyleMngSender = QStringLiteral("TavraStyleMng");

struct StyleState {
    std::mutex mutex;
    // Starts as an empty snapshot, so readers test Document for null but never the snapshot
    // pointer.
    std::shared_ptr<const TavraStyleMng::StyleSnapshot> current = std::make_shared<TavraStyleMng::StyleSnapshot>();
    // Raised only by LoadStyle and not set back by ResetForTesting, so a number is not reused
    // within a run; 0 belongs to empty snapshots.
    uint64_t generation = 0;
    ParallelJobs::Group preparing;  // PrepareImagesInBackground's job on the program's pool; main thread only
};

StyleState& styleState() {
    static StyleState state;
    return state;
}

Hook<TavraStyleMng::ThemeRootsFn>& themeRootsHook() {
    static Hook<TavraStyleMng::ThemeRootsFn> hook;
    return hook;
}

bool sameText(const QString& a, const QLatin1String b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The number the text begins with, and whether a number type takes it: anything but 0, or a 0
// written as such ("0", "0.0"); "abc" and "-0" are refused.
bool acceptedNumber(const QString& text, double& value) {
    value = Val(text);
    // The raw first character decides for zero: "0abc" passes as 0, while ".0" or a zero after a
    // space is refused.
    return value != 0 || text.startsWith(QLatin1Char('0'));
}

// Converting an out-of-range double to int32_t is undefined in C++, so the value is clamped first:
// 3e9 gives 2147483647 and -2.9 gives -2. NaN needs its own test because both range comparisons
// are false for it.
int32_t toInt32(double value) {
    const double truncated = std::trunc(value);
    if (std::isnan(truncated)) return 0;
    if (truncated >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (truncated <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(truncated);
}

// "&cRRGGBB": each pair read as "&h" and the pair; a pair that is no hexadecimal number gives
// its leading digit's value. Fewer than eight characters raise inside the attempt.
Color colorFromText(const QString& text) {
    // The last pair sits at positions 6 and 7, hence eight characters; anything after them is
    // ignored. "&cFF8000" gives 255, 128, 0.
    if (text.size() < 8)
        throw OutOfBoundsException(QStringLiteral("colour text too short: ") + text);
    auto pair = [&text](int at) { return uint8_t(toInt32(Val(QStringLiteral("&h") + text.mid(at, 2))) & 0xFF); };
    return Color(pair(2), pair(4), pair(6));
}

// A folder of the theme that holds the named document; null otherwise.
FolderItem documentInFolder(const FolderItem& folder, const QString& documentName) {
    // Errors are not caught here, unlike in fileInFolder; they reach the try block of GetProp or
    // prepareImages.
    if (folder.IsNull() || !folder.Exists() || !folder.Directory()) return FolderItem();
    const FolderItem document = folder.Child(documentName);
    return document.Exists() ? document : FolderItem();
}

// The existing item of that name in the theme folder (GetFileForName's rules); null otherwise.
FolderItem fileInFolder(const FolderItem& folder, const QString& name) {
    try {
        if (name.isEmpty() || folder.IsNull() || !folder.Directory()) return FolderItem();
        // Child refuses what is not one plain component ("..", "a/b"), so a name never leaves
        // the theme folder.
        const FolderItem item = folder.Child(name);
        return item.Exists() ? item : FolderItem();
    } catch (...) {
        // A name that raises looks the same as a missing item, so GetProp moves to the shorter
        // package without logging it.
        return FolderItem();
    }
}

// One attempt: the stored text read by the type code, names resolved in the theme folder; nil
// when the type refuses it.
Variant readValue(const FolderItem& themeFolder, const QString& text, int32_t typeCode) {
    // Nil is the only refusal: an accepted 0 or false is a real value and ends the lookup in
    // GetProp. Both callers skip empty text beforehand, so TypeString can accept whatever it is
    // given.
    double number = 0;
    switch (typeCode) {
    case TavraStyleMng::TypeInteger:
        return acceptedNumber(text, number) ? Variant(toInt32(number)) : Variant();
    case TavraStyleMng::TypeDouble:
        return acceptedNumber(text, number) ? Variant(number) : Variant();
    case TavraStyleMng::TypeString:
        return Variant(text);
    case TavraStyleMng::TypeBoolean:
        if (sameText(text, QLatin1String("true"))) return Variant(true);
        if (sameText(text, QLatin1String("false"))) return Variant(false);
        return Variant();
    case TavraStyleMng::TypeColor:
        if (!text.startsWith(QLatin1String("&c"), Qt::CaseInsensitive)) return Variant();
        return Variant(colorFromText(text));
    case TavraStyleMng::TypePicture: {
        const FolderItem file = fileInFolder(themeFolder, text);
        if (file.IsNull() || file.Directory()) return Variant();
        PicturePtr picture = OSLib::OpenAsPictureByCoreGraphics(file);
        return picture ? Variant(std::move(picture)) : Variant();
    }
    case TavraStyleMng::TypePattern: {
        const FolderItem document = documentInFolder(fileInFolder(themeFolder, text), QStringLiteral("patt.ppref"));
        if (document.IsNull()) return Variant();
        auto pattern = std::make_shared<ImagePatt>(document);
        return pattern->IsInited() ? Variant(std::move(pattern)) : Variant();
    }
    case TavraStyleMng::TypeTemplate: {
        const FolderItem document = documentInFolder(fileInFolder(themeFolder, text), QStringLiteral("template.ppref"));
        if (document.IsNull()) return Variant();
        auto frame = std::make_shared<ImageTemplate>(document);
        // The constructor raises nothing, so IsInited is the only sign of failure; a template with
        // missing pictures would raise later, when drawn.
        return frame->IsInited() ? Variant(std::move(frame)) : Variant();
    }
    default:
        return Variant();
    }
}
}  // namespace

namespace TavraStyleMng {
struct PreparedImages {
    std::mutex mutex;
    QHash<QString, Variant> made;  // by preparedKey; an entry goes to the first that asks
};
}  // namespace TavraStyleMng

namespace {
// The type code is digits only, so the first line break always ends it and two different pairs
// cannot share a key. The type is part of the key so that an object is handed out only to a lookup
// of its own kind.
QString preparedKey(int32_t typeCode, const QString& text) { return QString::number(typeCode) + QLatin1Char('\n') + text; }

Variant takePrepared(const TavraStyleMng::StyleSnapshot& style, int32_t typeCode, const QString& text) {
    if (!style.Prepared) return Variant();
    std::lock_guard lock(style.Prepared->mutex);
    // take removes the entry and gives a nil Variant when there is none. Number, text and colour
    // lookups always miss here, since prepareImages stores only the three object types.
    return style.Prepared->made.take(preparedKey(typeCode, text));
}

// The kind of object the named item of the theme folder makes, by what it is: a folder holding a
// pattern or a template document, else a file (a picture); 0 for none.
int32_t preparedType(const FolderItem& item) {
    if (item.IsNull() || !item.Exists()) return 0;
    if (!item.Directory()) return TavraStyleMng::TypePicture;
    // A folder holding both documents is prepared as a pattern only; a template lookup for it
    // decodes its own.
    if (item.Child(QStringLiteral("patt.ppref")).Exists()) return TavraStyleMng::TypePattern;
    if (item.Child(QStringLiteral("template.ppref")).Exists()) return TavraStyleMng::TypeTemplate;
    return 0;
}

void prepareImages(const std::shared_ptr<const TavraStyleMng::StyleSnapshot>& style) {
    if (!style->Document || !style->Prepared || style->Folder.IsNull()) return;
    const PlanePrefs& document = *style->Document;
    for (int32_t i = 0; i < document.Count(); ++i) {
        // The try block is inside the loop so that one unreadable item does not stop the rest.
        try {
            const QString text = document.GetPrefForKey(document.GetKeyAtIndex(i));
            if (text.isEmpty() || !FolderItem::IsValidName(text)) continue;
            // The document does not record a value's type, so it is inferred from what the name
            // finds in the theme folder. Values such as "12" normally find nothing and are
            // skipped.
            const int32_t type = preparedType(fileInFolder(style->Folder, text));
            if (type == 0) continue;
            const QString key = preparedKey(type, text);
            {
                // The lock is released before decoding, so a GetProp on another thread never waits
                // for a picture to be read. An object already taken no longer counts as made, so a
                // later key with the same text decodes it again.
                std::lock_guard lock(style->Prepared->mutex);
                if (style->Prepared->made.contains(key)) continue;
            }
            Variant value = readValue(style->Folder, text, type);
            if (value.IsNull()) continue;
            std::lock_guard lock(style->Prepared->mutex);
            style->Prepared->made.insert(key, std::move(value));
        } catch (...) {
            // The lookup that needs it decodes it again and reports what fails.
        }
    }
}
}  // namespace

namespace TavraStyleMng {

bool LoadStyle(const FolderItem& file) {
    auto document = std::make_shared<PlanePrefs>(file);
    if (!sameText(document->Name, QLatin1String("Class:TavraStyle"))) return false;
    auto snapshot = std::make_shared<StyleSnapshot>();
    snapshot->Document = std::move(document);
    snapshot->Name = file.Parent().Name();
    // Found by name through the theme roots, not taken from the file's parent: if the overlay has
    // a usable theme of the same name, names resolve there even when the loaded file lies in the
    // shipped library. This reads files, so it happens before the lock.
    snapshot->Folder = ThemeFolderForName(snapshot->Name);
    snapshot->Prepared = std::make_shared<PreparedImages>();
    StyleState& state = styleState();
    std::lock_guard lock(state.mutex);
    // Numbered and swapped in under one lock, so the snapshot with the highest number is the one
    // left in force when two loads overlap.
    snapshot->Generation = ++state.generation;
    state.current = std::move(snapshot);
    return true;
}

std::shared_ptr<const StyleSnapshot> CurrentStyle() {
    StyleState& state = styleState();
    std::lock_guard lock(state.mutex);
    // The returned copy shares ownership, so a lookup keeps its snapshot alive after another style
    // replaces it.
    return state.current;
}

QString GetValueForKey(const QString& key) {
    const std::shared_ptr<const StyleSnapshot> style = CurrentStyle();
    return style->Document ? style->Document->GetPrefForKey(key) : QString();
}

QString GetStyleName() { return CurrentStyle()->Name; }

FolderItem GetFileForName(const QString& name) {
    if (name.isEmpty()) return FolderItem();
    return fileInFolder(CurrentStyle()->Folder, name);
}

Variant DefaultProp(const QString& property) {
    if (sameText(property, QLatin1String("fillColor"))) return Variant(RGB(0xEE, 0xEE, 0xEE));
    if (sameText(property, QLatin1String("lineColor"))) return Variant(RGB(0x80, 0x80, 0x80));
    if (sameText(property, QLatin1String("lineWidth"))) return Variant(int32_t(1));
    if (sameText(property, QLatin1String("textColor"))) return Variant(RGB(0, 0, 0));
    return Variant();
}

// For "app.folderView.tab" and "lineWidth" the keys are "app.folderView.tab.*lineWidth",
// "app.folderView.*lineWidth" and "app.*lineWidth", then DefaultProp answers 1. An empty package
// splits into one empty part, so ".*lineWidth" is tried once.
Variant GetProp(const QString& package, const QString& property, int32_t typeCode) {
    const std::shared_ptr<const StyleSnapshot> style = CurrentStyle();
    QStringList parts = package.split(QLatin1Char('.'));
    while (!parts.isEmpty()) {
        const QString key = parts.join(QLatin1Char('.')) + QStringLiteral(".*") + property;
        try {
            const QString text = style->Document ? style->Document->GetPrefForKey(key) : QString();
            if (!text.isEmpty()) {
                if (Variant prepared = takePrepared(*style, typeCode, text); !prepared.IsNull()) return prepared;
                Variant value = readValue(style->Folder, text, typeCode);
                if (!value.IsNull()) return value;
            }
        } catch (...) {
            ErrMng::LogError(kStyleMngSender, QStringLiteral("Exception at GetProp, key=") + key +
                                                  QStringLiteral(",type=") + QString::number(typeCode));
        }
        // Outside the try block, so a level that raised is dropped too; otherwise the loop would
        // repeat the same key forever.
        parts.removeLast();
    }
    // The type code is not applied to defaults: "lineWidth" asked as a double still comes back as
    // an integer.
    return DefaultProp(property);
}

ThemeRootsFn SetThemeRoots(ThemeRootsFn roots) { return themeRootsHook().Set(std::move(roots)); }

std::vector<FolderItem> ThemeRoots() {
    if (const ThemeRootsFn roots = themeRootsHook().Get()) return roots();
    std::vector<FolderItem> roots;
    // The order of the list is the precedence that ThemeFolderForName follows.
    const FolderItem overlay = SpFolders::Theme();
    if (!overlay.IsNull()) roots.push_back(overlay);
    const FolderItem library = SpFolders::ShippedLibraryFolder();
    if (!library.IsNull()) roots.push_back(library.Child(QStringLiteral("Theme")));
    return roots;
}

bool IsThemeStyleFile(const FolderItem& file) {
    if (file.IsNull() || !file.Exists() || file.Directory()) return false;
    const PlanePrefs document(file);
    return sameText(document.Name, QLatin1String("Class:TavraStyle")) && document.CompVersion <= 100;
}

FolderItem ThemeFolderForName(const QString& name) {
    if (!FolderItem::IsValidName(name)) return FolderItem();
    FolderItem fallback;
    for (const FolderItem& root : ThemeRoots()) {
        const FolderItem folder = root.Child(name);
        if (folder.IsNull() || !folder.Directory()) continue;
        if (IsThemeStyleFile(folder.Child(QStringLiteral("style.ppref")))) return folder;
        // Remembers only the first folder without a usable style document and keeps searching. An
        // overlay folder holding just a few pictures therefore does not hide a shipped theme of
        // the same name.
        if (fallback.IsNull()) fallback = folder;
    }
    return fallback;
}

void PrepareImagesInBackground() {
    WaitForPreparedImages();
    // The snapshot is captured here, before the job starts. A LoadStyle during the job leaves it
    // filling the old snapshot's store, so objects of one theme never reach another.
    styleState().preparing.Start([style = CurrentStyle()] { prepareImages(style); });
}

void WaitForPreparedImages() {
    StyleState& state = styleState();
    state.preparing.Wait();
}

void ResetForTesting() {
    // Waits before taking the lock, so lookups on other threads are not held up while the job
    // finishes.
    WaitForPreparedImages();
    StyleState& state = styleState();
    std::lock_guard lock(state.mutex);
    state.current = std::make_shared<StyleSnapshot>();
}

}  // namespace TavraStyleMng
