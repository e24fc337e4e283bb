/*
 * Gives scripts their commands on a folder viewer. All of them share Target, the viewer chosen at
 * construction, which changes only when a script closes it or selects another by index. Target may
 * be null: commands that need a viewer then do nothing or answer an empty value, so a script runs
 * on without an error. Table publishes the methods to the script engine under their script names,
 * on top of those of TavraScriptGlobalContext.
 */
#include "scripting/TSFolderViewerContext.h"

#include "foundation/MainThread.h"
#include "framework/Exceptions.h"
#include "model/FileAction.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "settings/DictionaryServices.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {
// Archive bytes travel in a String one character per byte (U+0000 to U+00FF).
QString BytesAsText(const QByteArray& bytes) { return QString::fromLatin1(bytes); }
// Undoes BytesAsText by keeping the low eight bits of each character. U+00E9 gives the byte E9; a
// character above U+00FF loses its upper part, so U+0141 gives 41.
QByteArray TextAsBytes(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype k = 0; k < text.size(); ++k) out[k] = char(text[k].unicode() & 0xFF);
    return out;
}
}  // namespace

TSFolderViewerContext::TSFolderViewerContext() {
    // The front viewer is asked for on the main thread. The call blocks, so Target is set before
    // the constructor returns and the captured this stays valid.
    MainThread::RunBlocking([this] { Target = FolderViewerMng::GetFrontViewer(); });
}

// Answers a null item when there is no viewer, when the viewer has no folder, or when the folder
// is no longer on disk. A non-null answer therefore also proves that Target is set, which
// Func_CreateFolder relies on.
FolderItem TSFolderViewerContext::ExistingFolder() {
    if (!Target) return FolderItem();
    const TavraFolderPtr folder = Target->Folder();
    if (!folder) return FolderItem();
    const FolderItem item = folder->GetFolderItem();
    return !item.IsNull() && item.Exists() ? item : FolderItem();
}

void TSFolderViewerContext::Viewer_Close() {
    if (!Target) return;
    Target->Close();
    // Asked for after the close, so the script's next commands act on the viewer that is then in
    // front, or on none when no viewer is left.
    Target = FolderViewerMng::GetFrontViewer();
}

QString TSFolderViewerContext::Folder() {
    const FolderItem item = ExistingFolder();
    return item.IsNull() ? QString() : item.AbsolutePath();
}

// The archive bytes become one character each, in the form SetArchive turns back into bytes.
QString TSFolderViewerContext::Archive() {
    if (!Target) return QString();
    return BytesAsText(DictionaryServices::Dictionary_Description(Target->GetArchiveViewer(false)));
}

void TSFolderViewerContext::HistoryBack() {
    if (Target) Target->History_Back();
}

void TSFolderViewerContext::HistoryPrev() {
    if (Target) Target->History_Prev();
}

// History_Enable reports both directions at once through its reference arguments; this method and
// HistoryEnablePrev each pick one.
bool TSFolderViewerContext::HistoryEnableBack() {
    if (!Target) return false;
    bool back = false, prev = false;
    Target->History_Enable(back, prev);
    return back;
}

bool TSFolderViewerContext::HistoryEnablePrev() {
    if (!Target) return false;
    bool back = false, prev = false;
    Target->History_Enable(back, prev);
    return prev;
}

void TSFolderViewerContext::Open(const QString& path) {
    // An empty path is turned away before a FolderItem is made from it.
    if (!Target || path.isEmpty()) return;
    const FolderItem item(path);
    if (item.IsNull()) return;
    Target->Open(TavraFolderMng::NewTavraFolderForMainView(item));
}

int32_t TSFolderViewerContext::Count() {
    if (!Target) return 0;
    const TavraFolderPtr folder = Target->Folder();
    return folder ? folder->Count() : 0;
}

void TSFolderViewerContext::SelectAtNum(int32_t number, bool add) {
    if (!Target) return;
    Target->SelectAtNum(number, add, true);
    // The grid repaints its cells: the user sees the selection the next command acts on.
    Target->Redraw(true);
}

// Expects text as Archive produced it. Only a RuntimeException from the decoding is absorbed;
// other exceptions pass to the caller.
void TSFolderViewerContext::SetArchive(const QString& archive) {
    if (!Target) return;
    DictionaryPtr dict;
    try {
        dict = DictionaryServices::Dictionary_InitDictWithArchive(TextAsBytes(archive));
    } catch (const RuntimeException&) {
        // A damaged archive gives no dictionary: nothing changes but the redraw.
        dict.reset();
    }
    if (dict) Target->SetArchiveViewer(dict);
    Target->Redraw();
}

// Needs no Target and leaves it as it is: the script keeps acting on its former viewer until it
// selects the new one with Viewer_SelectAtIndex.
void TSFolderViewerContext::Viewer_OpenNewViewer(const QString& path) {
    if (path.isEmpty()) return;
    const FolderItem item(path);
    if (!item.IsNull()) FolderViewerMng::OpenNewFolderViewer(item);
}

int32_t TSFolderViewerContext::Viewer_Count() { return FolderViewerMng::ViewerMng_CountViewer(); }

void TSFolderViewerContext::Viewer_SelectAtIndex(int32_t index) {
    // Replaces Target even when the answer is null, after which the commands that need a viewer do
    // nothing until a valid index is selected.
    Target = FolderViewerMng::ViewerMng_GetViewerAtIndex(index);
    if (Target) Target->Show();
}

// Answers the name FindName gave, not the one asked for, so a script should go on with the result.
// An empty result means that no folder was available or no name was found, and nothing was
// created.
QString TSFolderViewerContext::Func_CreateFolder(const QString& name) {
    const FolderItem folder = ExistingFolder();
    if (folder.IsNull()) return QString();
    const QString free = FileAction::FindName(folder, name, QString());
    if (free.isEmpty()) return QString();
    ViewerOptionalFuncsInterface::ViewerOFI_CreateFolder(Target, free);
    // No check of Target is needed, because ExistingFolder answers null without one.
    Target->Redraw();
    return free;
}

// This command and those for the pickup, image type, label and trash redraw the viewer afterwards
// so that it shows their effect.
void TSFolderViewerContext::Func_CreatePreview() {
    if (!Target) return;
    ViewerOptionalFuncsInterface::ViewerOFI_CreatePreview(Target);
    Target->Redraw();
}

void TSFolderViewerContext::Func_RemoveSelectionFromPickup() {
    if (!Target) return;
    ViewerOptionalFuncsInterface::ViewerOFI_DelFromPickup(Target);
    Target->Redraw();
}

void TSFolderViewerContext::Func_ExchangeSelectionImgType(const QString& macType) {
    if (!Target) return;
    ViewerOptionalFuncsInterface::ViewerOFI_ExchangeTo(Target, macType);
    Target->Redraw();
}

// Exporting, printing, the slide show and opening the selection are handed on without a redraw
// here.
void TSFolderViewerContext::Func_ExportSelection() {
    if (Target) ViewerOptionalFuncsInterface::ViewerOFI_ExportPicture(Target);
}

void TSFolderViewerContext::Func_PrintSelection() {
    if (Target) ViewerOptionalFuncsInterface::ViewerOFI_PrintSelection(Target);
}

void TSFolderViewerContext::Func_PrintFolder() {
    if (Target) ViewerOptionalFuncsInterface::ViewerOFI_PrintTavraFolder(Target);
}

void TSFolderViewerContext::Func_SetSelectionLabel(int32_t label) {
    if (!Target) return;
    ViewerOptionalFuncsInterface::ViewerOFI_SetLabel(Target, label);
    Target->Redraw();
}

void TSFolderViewerContext::Func_SlideShow() {
    if (Target) ViewerOptionalFuncsInterface::ViewerOFI_SlideShow(Target);
}

void TSFolderViewerContext::Func_TrashSelection() {
    if (!Target) return;
    ViewerOptionalFuncsInterface::ViewerOFI_TrashAll(Target);
    Target->Redraw();
}

void TSFolderViewerContext::Func_OpenSelection() {
    if (Target) ViewerOptionalFuncsInterface::ViewerOFI_Open(Target);
}

// Built once, at the first call, by a lambda run on the spot; later calls share the same constant
// table.
const ZuHostClass& TSFolderViewerContext::Table() {
    static const ZuHostClass table = [] {
        using C = TSFolderViewerContext;
        const ZuParam S{ZuType::String};
        const ZuParam I{ZuType::Integer};
        const ZuParam B{ZuType::Boolean};
        // An unchecked cast: the table may only be used with objects that really are a
        // TSFolderViewerContext.
        auto self = [](Object* o) { return static_cast<C*>(o); };
        // Starts from a copy of the base context's table, so its methods stay available to scripts
        // and the base table itself is not changed.
        ZuHostClass t(TavraScriptGlobalContext::Table());
        // The helpers below each cover one method signature. The lambdas they store capture self
        // and fn by value, because they live on in the table after these locals are gone.
        auto action = [&](const char* name, void (C::*fn)()) {
            t.Method(QString::fromLatin1(name), {}, ZuType::None, [self, fn](Object* o, ZuCallFrame&) { (self(o)->*fn)(); }, true);
        };
        // The result goes into the frame's field for the declared type: s for String here, b for
        // Boolean and i for Integer in the next two helpers. The declared type and the field must
        // change together.
        auto text = [&](const char* name, QString (C::*fn)()) {
            t.Method(QString::fromLatin1(name), {}, ZuType::String,
                     [self, fn](Object* o, ZuCallFrame& f) { f.result.s = (self(o)->*fn)(); }, true);
        };
        auto flag = [&](const char* name, bool (C::*fn)()) {
            t.Method(QString::fromLatin1(name), {}, ZuType::Boolean,
                     [self, fn](Object* o, ZuCallFrame& f) { f.result.b = (self(o)->*fn)(); }, true);
        };
        auto number = [&](const char* name, int32_t (C::*fn)()) {
            t.Method(QString::fromLatin1(name), {}, ZuType::Integer,
                     [self, fn](Object* o, ZuCallFrame& f) { f.result.i = (self(o)->*fn)(); }, true);
        };
        auto withText = [&](const char* name, void (C::*fn)(const QString&)) {
            t.Method(QString::fromLatin1(name), {S}, ZuType::None,
                     [self, fn](Object* o, ZuCallFrame& f) { (self(o)->*fn)(f.args[0].s); }, true);
        };
        auto withNumber = [&](const char* name, void (C::*fn)(int32_t)) {
            t.Method(QString::fromLatin1(name), {I}, ZuType::None,
                     [self, fn](Object* o, ZuCallFrame& f) { (self(o)->*fn)(f.args[0].i); }, true);
        };
        // The quoted names are what scripts call; renaming one breaks the scripts that use it,
        // while the C++ name can change freely.
        action("Viewer_Close", &C::Viewer_Close);
        text("Folder", &C::Folder);
        // Registered by hand because it also charges the call by the length of its result: an
        // archive of 3000 bytes is 3000 characters and charges 3000 units.
        t.Method(QStringLiteral("Archive"), {}, ZuType::String, [self](Object* o, ZuCallFrame& f) {
            f.result.s = self(o)->Archive();
            f.ChargeUnits(f.result.s.size());
        }, true);
        action("HistoryBack", &C::HistoryBack);
        action("HistoryPrev", &C::HistoryPrev);
        flag("HistoryEnableBack", &C::HistoryEnableBack);
        flag("HistoryEnablePrev", &C::HistoryEnablePrev);
        withText("Open", &C::Open);
        number("Count", &C::Count);
        // Takes two arguments, which no helper above covers.
        t.Method(QStringLiteral("SelectAtNum"), {I, B}, ZuType::None,
                 [self](Object* o, ZuCallFrame& f) { self(o)->SelectAtNum(f.args[0].i, f.args[1].b); }, true);
        withText("SetArchive", &C::SetArchive);
        withText("Viewer_OpenNewViewer", &C::Viewer_OpenNewViewer);
        number("Viewer_Count", &C::Viewer_Count);
        withNumber("Viewer_SelectAtIndex", &C::Viewer_SelectAtIndex);
        // Written out because it both takes and returns a String, a signature without a helper.
        t.Method(QStringLiteral("Func_CreateFolder"), {S}, ZuType::String,
                 [self](Object* o, ZuCallFrame& f) { f.result.s = self(o)->Func_CreateFolder(f.args[0].s); }, true);
        action("Func_CreatePreview", &C::Func_CreatePreview);
        action("Func_RemoveSelectionFromPickup", &C::Func_RemoveSelectionFromPickup);
        withText("Func_ExchangeSelectionImgType", &C::Func_ExchangeSelectionImgType);
        action("Func_ExportSelection", &C::Func_ExportSelection);
        action("Func_PrintSelection", &C::Func_PrintSelection);
        action("Func_PrintFolder", &C::Func_PrintFolder);
        withNumber("Func_SetSelectionLabel", &C::Func_SetSelectionLabel);
        action("Func_SlideShow", &C::Func_SlideShow);
        action("Func_TrashSelection", &C::Func_TrashSelection);
        action("Func_OpenSelection", &C::Func_OpenSelection);
        return t;
    }();
    return table;
}
