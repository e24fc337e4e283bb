#include "picturewindow/PVTItem.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <exception>
#include <utility>

#include "controls/ImgViewerStatus.h"
#include "controls/KiriImgView.h"
#include "controls/KiriImgViewScaledCache.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/MainThread.h"
#include "foundation/ModMessage.h"
#include "framework/Hook.h"
#include "model/FileTypeMng.h"
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditTask.h"
#include "picedit/TCopyPicture.h"
#include "picedit/TOpenImage.h"
#include "platform/GraphicsExporter.h"
#include "picedit/PicEditSave.h"
#include "picedit/TSavePicture.h"
#include "picturewindow/PVTItemRelease.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTStrip.h"
#include "picturewindow/TGetImgFromPVTItem.h"
#include "picturewindow/TPVTPicEditTaskGroup.h"
#include "picturewindow/TSetImgToPVTItem.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskMng.h"

namespace {
const QString kItemSender = QStringLiteral("PVTItem");
constexpr int32_t kReloadedUndoCount = 5;

using LoadState = PVTItem::LoadState;

// The full picture was asked for and its stack is not made yet.
bool IsAskedFor(LoadState state) { return state == LoadState::Loading || state == LoadState::Reloading; }
// A stack was made before: the next one is a picture read again.
bool HadStack(LoadState state) {
    return state == LoadState::Full || state == LoadState::Released || state == LoadState::Reloading;
}

Hook<PVTItem::IconWindowHook> g_iconWindowHook;

// The main thread of a running application: the one thread that must never wait for a decode.
bool OnUiThread() { return QCoreApplication::instance() != nullptr && MainThread::IsMainThread(); }

// The save group: tells its owner how it ended, on the main thread.
class PVTSaveGroup : public TaskGroup {
public:
    using Ended = std::function<void(int32_t code)>;
    explicit PVTSaveGroup(Ended ended) : m_ended(std::move(ended)) {}

protected:
    void Finish() override {
        TaskGroup::Finish();
        const int32_t code = ErrorCode();
        MainThread::Post([ended = std::move(m_ended), code] {
            if (ended) ended(code);
        });
    }

private:
    Ended m_ended;  // moved out once, by Finish on the running thread
};
}  // namespace

PVTItem::IconWindowHook PVTItem::SetIconWindowHook(IconWindowHook hook) {
    return g_iconWindowHook.Set(std::move(hook));
}

PVTItem::PVTItem(const ::FolderItem& file, const PicturePtr& picture)
    : ViewerStatus(std::make_shared<ImgViewerStatus>()) {
    if (file.IsNull() && !picture) return;
    OrgF = file;
    if (!file.IsNull()) m_macType = FileTypeMng::GetImgFileMacType(file);
    const int32_t undoCount = PVTPref::MaxUndoCount();
    PicturePtr first = picture;
    if (!first && !file.IsNull()) first = OpenPicture(file);
    // Empty: without a source nothing reads the file later.
    if (!first) return;
    if (!file.IsNull()) m_source = std::make_unique<PVTPictureSource>(file);
    Img = std::make_shared<StackablePicture>(first, undoCount);
    m_state = LoadState::Full;
    // The first state is the file's picture (read here, or by the opener).
    if (!file.IsNull()) Img->MarkClean();
    if (!picture) markFileState(Img);
    m_fullSize = QSize(first->Width(), first->Height());
    Left = -150;
}

PVTItemPtr PVTItem::MakeWithReduced(const ::FolderItem& file, const PVTPictureSource::ReducedPicture& reduced) {
    if (file.IsNull()) return nullptr;
    auto item = std::make_shared<PVTItem>(::FolderItem(), nullptr);
    {
        std::lock_guard lock(item->m_mutex);
        item->OrgF = file;
        item->m_macType = FileTypeMng::GetImgFileMacType(file);
        item->m_source = std::make_unique<PVTPictureSource>(file);
        if (reduced.status == PVTPictureSource::Status::Ok && !reduced.image.isNull())
            item->m_reduced = ::Picture::FromQImage(reduced.image);
        item->m_fullSize = reduced.fullSize;
        // Made for the default window: it also stands in whenever the full picture is away.
        item->m_viewCopy.picture = item->m_reduced;
        item->m_viewCopy.size = reduced.fullSize;
        item->m_state = LoadState::Reduced;
    }
    item->startFull();
    return item;
}

PVTItem::~PVTItem() {
    LogMng::AddToLog(kItemSender, QStringLiteral("Close"));
    std::shared_ptr<TaskMng> manager;
    std::vector<std::unique_ptr<PVTPictureSource>> sources;
    {
        std::lock_guard lock(m_mutex);
        manager = std::move(TM);
        sources = std::move(m_oldSources);
        if (m_source) sources.push_back(std::move(m_source));
    }
    // A source belongs to the main thread (its callbacks are read there).
    for (const auto& source : sources) source->Cancel();
    if (!sources.empty() && !MainThread::IsMainThread()) {
        auto held = std::make_shared<std::vector<std::unique_ptr<PVTPictureSource>>>(std::move(sources));
        MainThread::Post([held]() mutable { held.reset(); });
    }
    if (!manager) return;
    manager->CancelAllTask();
    // The last task of the queue may be what let the item go: a manager must not end on its
    // own worker, so the main thread lets it go.
    if (!MainThread::IsMainThread()) MainThread::Post([manager = std::move(manager)]() mutable { manager.reset(); });
}

bool PVTItem::LockToPanel(PVTStrip* strip) {
    std::lock_guard lock(m_mutex);
    if (CrPanel) return true;
    CrPanel = strip;
    return false;
}

void PVTItem::ReleaseFromPanel(PVTStrip* strip) {
    std::lock_guard lock(m_mutex);
    if (strip == CrPanel) CrPanel = nullptr;
}

PVTStrip* PVTItem::Panel() const {
    std::lock_guard lock(m_mutex);
    return CrPanel;
}

StackablePicturePtr PVTItem::PictureStack() const {
    std::lock_guard lock(m_mutex);
    return Img;
}

::FolderItem PVTItem::FolderItem() const {
    std::lock_guard lock(m_mutex);
    return OrgF;
}

PVTPictureSource* PVTItem::source() const {
    std::lock_guard lock(m_mutex);
    return m_source.get();
}

void PVTItem::ReleaseImg() {
    StackablePicturePtr dropped;
    const bool edited = IsEditted();
    {
        std::lock_guard lock(m_mutex);
        if (!Img) return;
        if (!edited) {
            dropped = std::move(Img);
            Img.reset();
            m_state = LoadState::Released;
        } else {
            dropped = Img;  // kept; released below without the item's lock
        }
    }
    if (edited) {
        dropped->Release();
        return;
    }
    // The stand-in for the next visit, unless the one kept since opening still shows this picture.
    if (!dropped->IsLocked()) keepViewReduced(dropped->Picture());
    // Held while the stack leaves the registry, so that the budget counts the kept picture once.
    const PicturePtr held = dropped->Picture();
    dropped.reset();
    // The unedited picture is the file's: the source keeps the picture it gave while the budget
    // has room, and the next visit builds the stack from it without decoding.
    if (PVTPictureSource* src = source()) src->ReleaseFull();
}

PicturePtr PVTItem::Picture() {
    if (StackablePicturePtr stack = PictureStack()) {
        if (PicturePtr picture = stack->Picture()) return picture;
        // The registry dropped the file's picture (it is never written to the disk cache).
        if (!forgetDroppedStack(stack)) return restoreDroppedState(stack);
    }
    PVTPictureSource* src = source();
    if (!src) return nullptr;
    if (OnUiThread()) {
        // Never a wait here: a picture the source already has becomes the stack, else the
        // decode starts and the strip is redrawn when it is in.
        if (src->IsFullReady())
            if (PicturePtr full = src->Full()) return adoptFull(full);  // else the registry dropped it
        startFull();
        return nullptr;
    }
    if (src->FullStatus() == PVTPictureSource::Status::Pending && !src->IsLocked() && !src->File().Exists())
        return nullptr;
    return adoptFull(src->WaitFull());
}

PicturePtr PVTItem::adoptFull(const PicturePtr& full) {
    if (!full) return nullptr;
    StackablePicturePtr stack;
    std::vector<std::weak_ptr<TSetImgToPVTItem>> waiting;
    int32_t handedKey = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!Img) {
            // The stack registers its states with the picture registry, so the budget counts
            // the picture from here on.
            Img = std::make_shared<StackablePicture>(full, HadStack(m_state) ? kReloadedUndoCount
                                                                             : PVTPref::MaxUndoCount());
            // The file's own picture: what "edited" is measured against.
            Img->MarkClean();
            m_state = LoadState::Full;
            // Nobody else has the new stack yet: its key is taken here for the oldest waiting
            // chain and handed over below (a step may end on our reference: not under the lock).
            waiting.swap(m_keylessPutBacks);
            if (!waiting.empty()) handedKey = Img->Lock();
        }
        m_fullSize = QSize(full->Width(), full->Height());
        m_reduced.reset();
        stack = Img;
    }
    if (handedKey != 0) {
        bool handed = false;
        for (const auto& weak : waiting) {
            if (const std::shared_ptr<TSetImgToPVTItem> put = weak.lock()) {
                handed = put->AdoptKey(handedKey);
                break;
            }
        }
        if (!handed) stack->UnLock(handedKey);
    }
    markFileState(stack);
    return stack->Picture();
}

void PVTItem::startFull() {
    PVTPictureSource* src = source();
    if (!src) return;
    const PVTPictureSource::Status status = src->FullStatus();
    // The file already failed to give its full picture: the item shows none (no retry loop).
    if (status != PVTPictureSource::Status::Pending && status != PVTPictureSource::Status::Ok) return;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == LoadState::Full || m_state == LoadState::Empty) return;
        if (OrgF.IsNull() || !OrgF.Exists()) return;
        if (m_state == LoadState::Reduced) m_state = LoadState::Loading;
        if (m_state == LoadState::Released) m_state = LoadState::Reloading;
    }
    if (listenForFull(src)) src->StartFull(Manager());
}

bool PVTItem::listenForFull(PVTPictureSource* src) {
    std::weak_ptr<PVTItem> weak = weak_from_this();
    if (weak.expired()) return false;  // an item nobody shares cannot be called back
    src->SetOnFullReady([weak](uint64_t, PVTPictureSource::Status status) {
        if (const PVTItemPtr item = weak.lock()) item->fullReady(status);
    });
    return true;
}

void PVTItem::fullReady(PVTPictureSource::Status status) {
    PVTPictureSource* src = source();
    if (!src) return;
    bool wanted = false;
    {
        std::lock_guard lock(m_mutex);
        wanted = IsAskedFor(m_state) || m_state == LoadState::Full;
    }
    if (status != PVTPictureSource::Status::Ok) {
        // The file gives no full picture after all: the item shows none.
        {
            std::lock_guard lock(m_mutex);
            m_reduced.reset();
            if (m_state == LoadState::Loading) m_state = LoadState::Reduced;
            if (m_state == LoadState::Reloading) m_state = LoadState::Released;
        }
        UpdateTabImg();
        return;
    }
    // A prefetched picture stays with the source until the item is visited.
    if (!wanted) return;
    if (!adoptFull(src->Full())) return;
    UpdateTabImg();
    if (PVTStrip* strip = Panel())
        if (strip->SelectedItem() == shared_from_this()) strip->RedrawContents();
}

QSize PVTItem::FullSize() const {
    std::lock_guard lock(m_mutex);
    return m_fullSize;
}

PicturePtr PVTItem::ReducedPicture() const {
    std::lock_guard lock(m_mutex);
    return m_reduced;
}

PVTItem::LoadState PVTItem::State() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

bool PVTItem::IsItemInitted() const { return State() != LoadState::Empty; }

bool PVTItem::IsPictureLoading() const {
    const PVTPictureSource* src = source();
    // Asked for and not yet made the stack (the decode may have ended, its result not yet taken
    // by the main thread).
    if (IsAskedFor(State())) return true;
    return src && src->IsLocked();
}

bool PVTItem::IsPictureLocked() const {
    if (IsPictureLoading()) return true;
    const StackablePicturePtr stack = PictureStack();
    return stack && stack->IsLocked();
}

void PVTItem::Prefetch() {
    PVTPictureSource* src = source();
    if (!src || PictureStack()) return;
    {
        std::lock_guard lock(m_mutex);
        if (OrgF.IsNull() || !OrgF.Exists()) return;
    }
    if (listenForFull(src)) src->Prefetch(Manager());
}

void PVTItem::CancelPrefetch() {
    PVTPictureSource* src = source();
    if (!src) return;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == LoadState::Full || IsAskedFor(m_state)) return;
    }
    src->Cancel();
}

void PVTItem::dropSourcePicture() {
    // Once edited, the file's picture is only the stack's first state: the source lets go of
    // it, so the registry alone decides where it lives.
    PVTPictureSource* src = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!Img) return;
        src = m_source.get();
    }
    if (src && !src->IsLocked()) src->Cancel();
}

void PVTItem::markFileState(const StackablePicturePtr& stack) {
    // The unedited picture of a file is read again when the registry needs its memory, never
    // written to the disk cache. The stack refuses the mark once an edit has started.
    if (stack && !IsEditted() && !FolderItem().IsNull()) stack->MarkReloadable();
}

bool PVTItem::forgetDroppedStack(const StackablePicturePtr& stack) {
    if (!stack->CurrentDropped() || stack->IsLocked() || IsEditted()) return false;
    std::lock_guard lock(m_mutex);
    if (Img == stack) {
        Img.reset();
        m_state = LoadState::Released;
    }
    return true;
}

PicturePtr PVTItem::restoreDroppedState(const StackablePicturePtr& stack) {
    // An edit chain took the key after the state was dropped: the stack stays (the chain holds
    // its key) and gets the file's picture back. The main thread never waits: the chain's worker
    // restores it.
    if (!stack->CurrentDropped() || OnUiThread()) return nullptr;
    PVTPictureSource* src = source();
    if (!src) return nullptr;
    stack->RestoreDropped(src->WaitFull());
    return stack->Picture();
}

PicturePtr PVTItem::OpenPicture(const ::FolderItem& file) {
    // The editing steps' reader: upright, the pixel budget checked before decoding, and the
    // transparency kept as the mask (the picture is edited and saved).
    return TOpenImage::OpenPicture(file);
}

QString PVTItem::Name() const {
    QString name = DisplayName();
    if (IsEditted() && !FolderItem().IsNull()) name += QLatin1Char('*');
    return name;
}

QString PVTItem::WindowTitle() const { return Name() + QLatin1Char('@') + ItemInfo(); }

bool PVTItem::HasUnsavedEdits() const {
    return IsEditted() && m_savingGeneration.load() != EditGeneration() + 1;
}

QString PVTItem::DisplayName() const {
    const ::FolderItem file = FolderItem();
    return file.IsNull() ? QStringLiteral("名称未設定") : file.DisplayName();
}

void PVTItem::StackMoved() {
    m_editGeneration.fetch_add(1);
    const StackablePicturePtr stack = PictureStack();
    const bool asInTheFile = stack && stack->IsAtClean() && !FolderItem().IsNull();
    m_isEditted.store(!asInTheFile);
    if (!asInTheFile) dropSourcePicture();
}

void PVTItem::SetIsEditted(bool edited) {
    if (!edited) return;
    m_editGeneration.fetch_add(1);
    m_isEditted.store(true);
    dropSourcePicture();
    tabChanged(false);
}

void PVTItem::MarkEditedByChain() {
    m_isEditted.store(true);
    dropSourcePicture();
}

QString PVTItem::ItemInfo() const {
    std::lock_guard lock(m_mutex);
    return _ItemInfo;
}

void PVTItem::SetItemInfo(const QString& info) {
    {
        std::lock_guard lock(m_mutex);
        if (info == _ItemInfo) return;
        _ItemInfo = info;
    }
    m_tabRevision.fetch_add(1);
}

void PVTItem::ShowIconWindow(int32_t x, int32_t y) {
    if (const IconWindowHook hook = g_iconWindowHook.Get()) hook(shared_from_this(), x, y);
}

std::shared_ptr<TaskMng> PVTItem::Manager() {
    std::lock_guard lock(m_mutex);
    if (!TM) {
        // One worker: the item's chains run one after another in posting order, so two edits or
        // an edit and a save of one picture never overlap.
        TM = TaskMng::Create(1, 5);
        TM->ShouldShowTaskViewer = true;
    }
    return TM;
}

std::shared_ptr<TaskMng> PVTItem::ExistingManager() const {
    std::lock_guard lock(m_mutex);
    return TM;
}

void PVTItem::Post(const std::shared_ptr<Task>& task) {
    if (task) Manager()->AddTask(task);
}

void PVTItem::PostPicEditTask(const std::shared_ptr<PicEditTask>& step) {
    if (!step) return;
    const PVTItemPtr self = shared_from_this();
    auto group = std::make_shared<TPVTPicEditTaskGroup>(self);
    group->SetTaskName(Name() + QStringLiteral(" を編集"));

    auto take = std::make_shared<TGetImgFromPVTItem>(self);
    take->SetVisible(false);
    group->AddTaskToGroup(take);
    if (dynamic_cast<const NOTAttachParam*>(step.get()) == nullptr) {
        auto copy = std::make_shared<TCopyPicture>();
        copy->SetVisible(false);
        group->AddTaskToGroup(copy);
    }
    group->AddTaskToGroup(step);
    auto put = std::make_shared<TSetImgToPVTItem>(self);
    put->SetVisible(false);
    group->AddTaskToGroup(put);
    {
        std::lock_guard lock(m_mutex);
        if (!Img && put->LockKey() == 0) m_keylessPutBacks.push_back(put);
    }

    Post(group);
    // Counted now; the source keeps the file's picture until the chain has put its result back.
    m_editGeneration.fetch_add(1);
    m_isEditted.store(true);
    tabChanged(false);  // the name takes its "*" at once; the picture follows when put back
}

bool PVTItem::SavePicture(const GraphicsExporterPtr& exporter) {
    const ::FolderItem file = FolderItem();
    const PicEditSave::Refusal refusal = PicEditSave::CheckOverwrite(file);
    if (refusal != PicEditSave::Refusal::None) {
        ModMessage::Msg_ShowMessage(PicEditSave::RefusalTitle(), PicEditSave::RefusalText(refusal),
                                    QStringLiteral("OK"), QString(), 3);
        return false;
    }
    // Without an exporter the file's own type chooses one; a type nothing writes ("PICT"...) is
    // refused before anything is posted.
    const GraphicsExporterPtr chosen = exporter ? exporter : PicEditSave::ExporterFor(file, m_macType);
    if (!chosen) {
        ModMessage::Msg_ShowMessage(PicEditSave::CannotSaveTitle(),
                                    PicEditSave::NoExporterText(PicEditSave::TypeFor(file, m_macType)),
                                    QStringLiteral("OK"), QString(), 3);
        return false;
    }
    postSave(file, chosen, false);
    return true;
}

void PVTItem::SavePictureAs(const ::FolderItem& file) {
    const QString type = PicEditSave::TypeFor(file, m_macType);
    const GraphicsExporterPtr exporter = GraphicsExporter::GetQTGraphicsExporter(type);
    if (!exporter) {
        ModMessage::Msg_ShowMessage(PicEditSave::CannotSaveTitle(), PicEditSave::NoExporterText(type),
                                    QStringLiteral("OK"), QString(), 3);
        return;
    }
    postSave(file, exporter, true);
}

void PVTItem::postSave(const ::FolderItem& destination, const GraphicsExporterPtr& exporter, bool takeFile) {
    const PVTItemPtr self = shared_from_this();
    const uint64_t generation = EditGeneration();
    m_savingGeneration.store(generation + 1);
    std::weak_ptr<PVTItem> weak = self;
    const PicEditSave::SaveSteps steps =
        PicEditSave::MakeSaveSteps(std::make_shared<TGetImgFromPVTItem>(self), nullptr, destination, exporter, FolderItem());
    // The saver may give the file the extension of its type: the item takes what was written.
    auto group = std::make_shared<PVTSaveGroup>(
        [weak, save = steps.save, destination, takeFile, generation](int32_t code) {
            const ::FolderItem written = save->SavedFile();
            if (const PVTItemPtr item = weak.lock())
                item->saveEnded(code, written.IsNull() ? destination : written, takeFile, generation);
        });
    for (const TaskPtr& step : steps.steps) group->AddTaskToGroup(step);
    Post(group);
}

void PVTItem::saveEnded(int32_t code, const ::FolderItem& destination, bool takeFile, uint64_t generation) {
    // No longer on its way (a later save keeps its own mark).
    uint64_t saving = generation + 1;
    m_savingGeneration.compare_exchange_strong(saving, 0);
    if (code == 0) {
        if (takeFile) {
            std::lock_guard lock(m_mutex);
            OrgF = destination;
            // The picture is the new file's from now on.
            if (m_source) {
                m_source->Cancel();
                m_oldSources.push_back(std::move(m_source));
            }
            m_source = std::make_unique<PVTPictureSource>(destination);
        }
        // An edit made after the save was posted is not in the file: the mark stays for it.
        if (EditGeneration() == generation) {
            m_isEditted.store(false);
            // What the file now holds: an undo back to it is no edit.
            if (const StackablePicturePtr stack = PictureStack()) stack->MarkClean();
        }
        UpdateTabImg();
        return;
    }
    ErrMng::LogError(kItemSender, QStringLiteral("保存できませんでした:File=") + destination.NativePath() +
                                  QStringLiteral(",ErrCode=") + QString::number(code));
    if (code == Task::ErrCanceledByUser || code == Task::ErrCanceledByRequest) return;
    ModMessage::Msg_ShowMessage(PicEditSave::CannotSaveTitle(), PicEditSave::FailureText(destination, code),
                                QStringLiteral("OK"), QString(), 3);
}

// ---- The tab ----

void PVTItem::UpdateTabImg() { tabChanged(true); }

void PVTItem::tabChanged(bool picture) {
    if (!MainThread::IsMainThread()) {
        std::weak_ptr<PVTItem> weak = weak_from_this();
        MainThread::Post([weak, picture] {
            if (const PVTItemPtr item = weak.lock()) item->tabChanged(picture);
        });
        return;
    }
    if (picture) m_iconRevision.fetch_add(1);
    m_tabRevision.fetch_add(1);
    try {
        if (PVTStrip* strip = Panel()) {
            strip->Redraw();
            // Only the shown tab names the window: a tab in the background (its picture arriving,
            // an edit's progress) must not rename it.
            PVTWindow* window = strip->StripWindow();
            if (window && strip->SelectedItem().get() == this)
                window->SetWindowTitle(WindowTitle());
        }
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("PVTItem"), QStringLiteral("Redraw"));
    }
}

// ---- The picture for a view ----

PVTItem::ViewPicture PVTItem::PictureForView() {
    // On the main thread Picture never decodes: the stack's picture, the source's kept one, or
    // nullptr with the full decode started (its callback redraws the strip's contents).
    const PicturePtr picture = Picture();
    const uint64_t edit = EditGeneration();
    std::lock_guard lock(m_mutex);
    const bool copyKept = m_viewCopy.picture && m_viewCopy.edit == edit;
    if (picture) {
        const QSize size(picture->Width(), picture->Height());
        return {picture, size, true, copyKept && m_viewCopy.size == size ? m_viewCopy.picture : nullptr};
    }
    if (copyKept) return {m_viewCopy.picture, m_viewCopy.size, false, nullptr};
    if (m_fullSize.isEmpty()) return {nullptr, m_fullSize, false, nullptr};
    // No copy yet (the tab is visited again before its copy was made): one grey pixel stands in,
    // so the view still works in the full picture's pixels and the tab's scroll position and
    // selection are not clamped away before the full picture is in.
    PicturePtr pixel = ::Picture::New(1, 1);
    if (pixel) pixel->Image().fill(QColor(0x80, 0x80, 0x80));
    return {pixel, m_fullSize, false, nullptr};
}

void PVTItem::keepViewReduced(const PicturePtr& picture) {
    if (!picture || picture->IsNull() || picture->HasMask()) return;
    const uint64_t edit = EditGeneration();
    const QSize size(picture->Width(), picture->Height());
    {
        std::lock_guard lock(m_mutex);
        if (m_viewCopy.picture && m_viewCopy.edit == edit && m_viewCopy.size == size) return;
        if (m_viewCopy.making) return;
        m_viewCopy.making = true;
    }
    std::weak_ptr<PVTItem> weak = weak_from_this();
    if (weak.expired()) {
        std::lock_guard lock(m_mutex);
        m_viewCopy.making = false;
        return;
    }
    const QSize window(std::max(1, PVTPref::DefaultWindowWidth()), std::max(1, PVTPref::DefaultWindowHeight()));
    // Scaled on the item's worker, alone (a full reduction takes tens of milliseconds); the task
    // holds the picture, which the source keeps meanwhile anyway.
    auto task = std::make_shared<FunctionTask>([weak, picture, edit, size, window](FunctionTask& self, const Variant&) {
        QImage copy;
        if (!self.IsCanceled()) {
            const QSize fitted = KiriImgView::FittedSize(size, window, 1.0);
            if (fitted == size)
                copy = picture->Image().copy();  // small already; a copy, never the pooled pixels
            else if (!fitted.isEmpty())
                copy = KiriImgViewScaledCache::Fitted(*picture, fitted).convertToFormat(QImage::Format_ARGB32);
        }
        PicturePtr reduced = copy.isNull() ? nullptr : ::Picture::FromQImage(copy);
        if (PVTItemPtr item = weak.lock()) {
            {
                std::lock_guard lock(item->m_mutex);
                item->m_viewCopy.making = false;
                if (reduced && item->EditGeneration() == edit) {
                    item->m_viewCopy.picture = std::move(reduced);
                    item->m_viewCopy.size = size;
                    item->m_viewCopy.edit = edit;
                }
            }
            PVTItemRelease::OnMainThread(std::move(item));
        }
        return Variant();
    });
    task->SetVisible(false);
    // Before a decode waiting on the queue: a quick return to the tab wants the copy.
    task->SetTaskPriority(PVTPictureSource::kReducedPriority + 1);
    Post(task);
}
