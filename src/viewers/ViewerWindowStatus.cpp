/*
 * Computes a window's areas from a few stored sizes and visibility flags, and moves that state to
 * and from dictionaries. The area rectangles build on one another from the top down: tool bar, tab
 * bar, then the content top shared by side bar, panel and scroll bar. Archives and class defaults
 * are read by one field reader that converts, limits and logs the values. New windows copy the
 * static defaults, which ToDefault and SetDefaults change for windows made later.
 */
#include "viewers/ViewerWindowStatus.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "model/TavraFolder.h"
#include "settings/DictionaryServices.h"

int32_t ViewerWindowStatus::DefaultContainerWidth = 800;
int32_t ViewerWindowStatus::DefaultContainerHeight = 600;
int32_t ViewerWindowStatus::DefaultPreviwboxSize = 250;
bool ViewerWindowStatus::DefaultSidebarVisible = true;
int32_t ViewerWindowStatus::DefaultSidebarWidth = 200;
bool ViewerWindowStatus::DefaultTabbarVisible = true;
bool ViewerWindowStatus::DefaultToolbarVisible = true;

namespace {
const QString& windowStatusSender() {
    static const QString sender = QStringLiteral("ViewerWindowStatus");
    return sender;
}
const QString& windowStatusDefaultsSig() {
    static const QString sig = QStringLiteral("ViewerWindowStatus:Defaults");
    return sig;
}

// One stored value of the layout or the defaults: an Int32 held to [low, high] or a Boolean.
struct WindowStatusField {
    // Also the lookup key, so it must match the text used by the writing side, letter for letter.
    const char* key;
    // One of number and flag is set and the other null; a set flag decides the kind, and low and
    // high then go unused.
    int32_t* number;
    bool* flag;
    int32_t low;
    int32_t high;
};

// Numbers and texts convert; objects, nil and the kinds without a conversion do not.
bool windowStatusConvertible(const Variant& v) {
    switch (v.VarType()) {
    case Variant::TypeInt32:
    case Variant::TypeInt64:
    case Variant::TypeSingle:
    case Variant::TypeDouble:
    case Variant::TypeString:
    case Variant::TypeBoolean:
        return true;
    default:
        return false;
    }
}

// Reads the fields in order; the first missing or unconvertible key ends the reading.
void windowStatusReadFields(const DictionaryPtr& dict, const std::vector<WindowStatusField>& fields) {
    for (const WindowStatusField& f : fields) {
        const QString key = QString::fromLatin1(f.key);
        // Fields read before this point keep their new values and later ones their old values, so
        // the order of the list decides what a partial dictionary can change.
        if (!dict->HasKey(key)) return;
        const Variant v = dict->Value(key);
        if (!windowStatusConvertible(v)) return;
        if (f.flag) {
            *f.flag = v.BooleanValue();
            continue;
        }
        const int32_t n = v.Int32Value();
        // With the range 100 to 32000, a stored 50 becomes 100 and 40000 becomes 32000; both are
        // logged, while a value already in range passes silently.
        const int32_t held = std::clamp(n, f.low, f.high);
        if (held != n)
            ErrMng::LogError(windowStatusSender(),
                             QStringLiteral("%1の値%2を%3にしました").arg(key).arg(n).arg(held));
        *f.number = held;
    }
}

// Used as the upper limit, and as -max - 1 for the lower one, which is the smallest Int32;
// together they let any position through unchanged.
constexpr int32_t kWindowStatusAnyInt = std::numeric_limits<int32_t>::max();
}  // namespace

ViewerWindowStatus::ViewerWindowStatus()
    : ContainerWidth(DefaultContainerWidth),
      ContainerHeight(DefaultContainerHeight),
      ToolbarVisible(DefaultToolbarVisible),
      TabbarVisible(DefaultTabbarVisible),
      SidebarVisible(DefaultSidebarVisible),
      SidebarWidth(DefaultSidebarWidth),
      PreviewboxSize(DefaultPreviwboxSize),
      _StatusTable(ViewerStatusTable::New()) {}

ViewerStatusPtr ViewerWindowStatus::GetStatus() const {
    if (!_StatusTable) throw NilObjectException(QStringLiteral("タブ表がありません"));
    return _StatusTable->CrStatus();
}

TavraFolderPtr ViewerWindowStatus::GetFolder() const {
    try {
        // GetStatus raises without a tab table and may answer null without a current page; both
        // cases, like a page without a folder, end in the fresh folder below.
        if (const ViewerStatusPtr page = GetStatus(); page && page->Folder) return page->Folder;
    } catch (...) {
    }
    return TavraFolder::New();
}

// ---- Layout.

Coodinates::sRect ViewerWindowStatus::GetContainerRect() const {
    return {ContainerLeft, ContainerTop, ContainerWidth, ContainerHeight};
}

Coodinates::sRect ViewerWindowStatus::GetToolbarRect() const {
    // The zero height matters as well as the zero width: GetTabbarRect adds it to find its own
    // top, so the tab bar moves up to 0.
    if (!ToolbarVisible) return {0, 0, 0, 0};
    return {0, 0, ContainerWidth, kToolbarHeight};
}

Coodinates::sRect ViewerWindowStatus::GetTabbarRect() const {
    const Coodinates::sRect tool = GetToolbarRect();
    const int32_t top = tool.Top + tool.Height;
    // Hidden below a shown tool bar: an empty rectangle where the tab bar would start, so the
    // content begins right under the tool bar.
    if (!TabbarVisible) return {0, top, 0, 0};
    return {0, top, ContainerWidth, kTabbarHeight};
}

namespace {
int32_t windowStatusContentTop(const ViewerWindowStatus& s) {
    const Coodinates::sRect tab = s.GetTabbarRect();
    // With both bars shown this is 58 + 23 = 81; with the tool bar alone 58, with the tab bar
    // alone 23, and with neither 0.
    return tab.Top + tab.Height;
}
}  // namespace

Coodinates::sRect ViewerWindowStatus::GetSidebarRect() const {
    const int32_t c = windowStatusContentTop(*this);
    // A hidden side bar keeps its top and height and loses just its width, so GetPanelRect can add
    // Left and Width without asking whether it is shown.
    return {0, c, SidebarVisible ? SidebarWidth : 0, ContainerHeight - c};
}

Coodinates::sRect ViewerWindowStatus::GetPanelRect() const {
    const Coodinates::sRect side = GetSidebarRect();
    const int32_t c = windowStatusContentTop(*this);
    // The separator's width is kept even when the side bar is hidden, so the panel then starts at
    // 12 instead of 0.
    const int32_t left = side.Left + side.Width + kSeparatorWidth;
    // For a window 800 wide with a side bar of 200, left is 212 and the width 800 - 212 - 16 - 1 =
    // 571. The panel ends at 783, one pixel before the scroll bar at 784. A side bar nearly as
    // wide as the window makes the width negative, which counts as hidden.
    return {left, c, ContainerWidth - left - kScrollWidth - 1, ContainerHeight - c};
}

Coodinates::sRect ViewerWindowStatus::GetScrollYRect() const {
    const int32_t c = windowStatusContentTop(*this);
    // Stops one scroll bar's width above the bottom edge: at height 600 with both bars shown, 600
    // - 16 - 81 = 503.
    return {ContainerWidth - kScrollWidth, c, kScrollWidth, ContainerHeight - kScrollWidth - c};
}

// ---- Archive.

DictionaryPtr ViewerWindowStatus::ArchiveAsDict(bool withTable) {
    DictionaryPtr dict = DictionaryServices::CreateSignedDict(*this);
    dict->SetValue(QStringLiteral("ContainerLeft"), ContainerLeft);
    dict->SetValue(QStringLiteral("ContainerTop"), ContainerTop);
    dict->SetValue(QStringLiteral("ContainerWidth"), ContainerWidth);
    dict->SetValue(QStringLiteral("ContainerHeight"), ContainerHeight);
    dict->SetValue(QStringLiteral("SidebarVisible"), SidebarVisible);
    dict->SetValue(QStringLiteral("SidebarWidth"), SidebarWidth);
    dict->SetValue(QStringLiteral("TabbarVisible"), TabbarVisible);
    dict->SetValue(QStringLiteral("ToolbarVisible"), ToolbarVisible);
    dict->SetValue(QStringLiteral("PreviewboxSize"), PreviewboxSize);
    // The table's archive is bytes, so it is stored in its text form; InitWithArchiveDict turns it
    // back with ArchiveBytes.
    if (withTable && _StatusTable)
        dict->SetValue(QStringLiteral("StatusTable"), ViewerStatusTable::ArchiveText(_StatusTable->Archive()));
    return dict;
}

void ViewerWindowStatus::InitWithArchiveDict(const DictionaryPtr& dict) {
    if (!dict) return;
    // Layout and tab table are read in separate try blocks, so a layout that ends early or raises
    // still lets the table load.
    try {
        windowStatusReadFields(dict, {
                                         {"ContainerLeft", &ContainerLeft, nullptr, -kWindowStatusAnyInt - 1, kWindowStatusAnyInt},
                                         {"ContainerTop", &ContainerTop, nullptr, -kWindowStatusAnyInt - 1, kWindowStatusAnyInt},
                                         {"ContainerWidth", &ContainerWidth, nullptr, kMinContainerSize, kMaxSize},
                                         {"ContainerHeight", &ContainerHeight, nullptr, kMinContainerSize, kMaxSize},
                                         {"SidebarVisible", nullptr, &SidebarVisible, 0, 0},
                                         {"SidebarWidth", &SidebarWidth, nullptr, 0, kMaxSize},
                                         {"TabbarVisible", nullptr, &TabbarVisible, 0, 0},
                                         {"ToolbarVisible", nullptr, &ToolbarVisible, 0, 0},
                                         {"PreviewboxSize", &PreviewboxSize, nullptr, 0, kMaxSize},
                                     });
    } catch (const RuntimeException&) {
    }
    try {
        if (!dict->HasKey(QStringLiteral("StatusTable"))) return;
        // Filled apart from the window's own table: when the reading raises halfway, the partly
        // filled table is dropped and the present tabs stay.
        ViewerStatusTablePtr table = ViewerStatusTable::New();
        table->InitWithArchive(ViewerStatusTable::ArchiveBytes(dict->Value(QStringLiteral("StatusTable")).StringValue()));
        // A table whose tab entries were all empty has no page to show: the window keeps its own.
        if (table->StackCount() > 0) _StatusTable = std::move(table);
    } catch (const RuntimeException&) {
    }
}

QByteArray ViewerWindowStatus::Archive() { return DictionaryServices::Dictionary_Description(ArchiveAsDict(true)); }

void ViewerWindowStatus::InitWithArchive(const QByteArray& archive) {
    // The archive is opened outside the try blocks of InitWithArchiveDict, so an exception for a
    // wrong marker reaches the caller.
    InitWithArchiveDict(DictionaryServices::InitSignedDictWithArchive(*this, archive));
}

// ---- Defaults.

void ViewerWindowStatus::ToDefault(bool withPage) {
    DefaultContainerHeight = ContainerHeight;
    DefaultContainerWidth = ContainerWidth;
    DefaultPreviwboxSize = PreviewboxSize;
    DefaultSidebarVisible = SidebarVisible;
    DefaultSidebarWidth = SidebarWidth;
    DefaultTabbarVisible = TabbarVisible;
    DefaultToolbarVisible = ToolbarVisible;
    if (!withPage) return;
    // The window defaults are already changed here, so they stay changed when GetStatus raises or
    // there is no current page.
    const ViewerStatusPtr page = GetStatus();
    if (!page) throw NilObjectException(QStringLiteral("現在のページがありません"));
    page->ToDefault();
}

DictionaryPtr ViewerWindowStatus::GetDefaults(bool withPage) {
    // Signed with the same text that SetDefaults checks; changing it makes dictionaries stored
    // earlier be ignored.
    DictionaryPtr dict = DictionaryServices::CreateSignedDict(windowStatusDefaultsSig());
    dict->SetValue(QStringLiteral("DefaultContainerHeight"), DefaultContainerHeight);
    dict->SetValue(QStringLiteral("DefaultContainerWidth"), DefaultContainerWidth);
    dict->SetValue(QStringLiteral("DefaultPreviwboxSize"), DefaultPreviwboxSize);
    dict->SetValue(QStringLiteral("DefaultSidebarVisible"), DefaultSidebarVisible);
    dict->SetValue(QStringLiteral("DefaultSidebarWidth"), DefaultSidebarWidth);
    dict->SetValue(QStringLiteral("DefaultTabbarVisible"), DefaultTabbarVisible);
    dict->SetValue(QStringLiteral("DefaultToolbarVisible"), DefaultToolbarVisible);
    // Nested as a dictionary object, not as text like the tab table; SetDefaults casts it back to
    // a Dictionary.
    if (withPage) dict->SetValue(QStringLiteral("ViewerStatus"), Variant(ViewerStatus::GetDefaults()));
    return dict;
}

void ViewerWindowStatus::SetDefaults(const DictionaryPtr& defaults) {
    if (!defaults || !DictionaryServices::CheckSignedDict(defaults, windowStatusDefaultsSig())) return;
    try {
        // The values go straight into the static defaults, in this list's order: without
        // "DefaultContainerHeight" none of the seven is taken.
        windowStatusReadFields(defaults, {
                                             {"DefaultContainerHeight", &DefaultContainerHeight, nullptr, kMinContainerSize, kMaxSize},
                                             {"DefaultContainerWidth", &DefaultContainerWidth, nullptr, kMinContainerSize, kMaxSize},
                                             {"DefaultPreviwboxSize", &DefaultPreviwboxSize, nullptr, 0, kMaxSize},
                                             {"DefaultSidebarVisible", nullptr, &DefaultSidebarVisible, 0, 0},
                                             {"DefaultSidebarWidth", &DefaultSidebarWidth, nullptr, 0, kMaxSize},
                                             {"DefaultTabbarVisible", nullptr, &DefaultTabbarVisible, 0, 0},
                                             {"DefaultToolbarVisible", nullptr, &DefaultToolbarVisible, 0, 0},
                                         });
    } catch (const RuntimeException&) {
    }
    // Reached even when the window fields ended early, so the page defaults do not depend on them.
    if (!defaults->HasKey(QStringLiteral("ViewerStatus"))) return;
    const DictionaryPtr page = defaults->Value(QStringLiteral("ViewerStatus")).ObjectAs<Dictionary>();
    if (!page) throw IllegalCastException(QStringLiteral("ViewerStatusが辞書ではありません"));
    ViewerStatus::SetDefaults(page);
}
