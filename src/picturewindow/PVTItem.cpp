#include "picturewindow/PVTItem.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "controls/ImgViewerStatus.h"
#include "controls/KiriImgView.h"
#include "controls/KiriImgViewScaledCache.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/MainThread.h"
#include "foundation/ModMessage.h"
#include "framework/Color.h"
#include "framework/Graphics.h"
#include "model/FileTypeMng.h"
#include "model/ProjectPictures.h"
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditTask.h"
#include "picedit/TCopyPicture.h"
#include "picedit/GraphicsExporter.h"
#include "picedit/TSavePicture.h"
#include "picturewindow/PVTItemRelease.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTStrip.h"
#include "picturewindow/TGetImgFromPVTItem.h"
#include "picturewindow/TPVTPicEditTaskGroup.h"
#include "picturewindow/TSetImgToPVTItem.h"
#include "platform/OSLib.h"
#include "tasks/FunctionTask.h"
#include "tasks/MPicMng.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskMng.h"

namespace {
const QString kItemSender = QStringLiteral("PVTItem");
constexpr int32_t kReloadedUndoCount = 5;

std::mutex g_hookMutex;
PVTItem::IconWindowHook g_iconWindowHook;  // guarded by g_hookMutex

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
    std::lock_guard lock(g_hookMutex);
    return std::exchange(g_iconWindowHook, std::move(hook));
}

PVTItem::PVTItem(const ::FolderItem& file, const PicturePtr& picture)
    : ViewerStatus(std::make_shared<ImgViewerStatus>()) {
    if (file.IsNull() && !picture) return;
    OrgF = file;
    if (!file.IsNull()) {
        m_macType = FileTypeMng::GetImgFileMacType(file);
        m_source = std::make_unique<PVTPictureSource>(file);
    }
    const int32_t undoCount = PVTPref::MaxUndoCount.load();
    PicturePtr first = picture;
    if (!first && !file.IsNull()) first = OpenPicture(file);
    if (!first) return;
    Img = std::make_shared<StackablePicture>(first, undoCount);
    // The first state is the file's picture (read here, or by the opener).
    if (!file.IsNull()) Img->MarkClean();
    if (!picture) markFileState(Img);
    m_hadStack = true;
    m_fullSize = QSize(first->Width(), first->Height());
    UpdateIconImg();
    Left = -150;
    m_isInitted = true;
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
        item->m_viewReduced = item->m_reduced;
        item->m_viewReducedSize = reduced.fullSize;
        item->m_isInitted = true;
    }
    item->UpdateIconImg();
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
            m_wantFull = false;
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
            Img = std::make_shared<StackablePicture>(full, m_hadStack ? kReloadedUndoCount
                                                                      : PVTPref::MaxUndoCount.load());
            // The file's own picture: what "edited" is measured against.
            Img->MarkClean();
            m_hadStack = true;
            // Nobody else has the new stack yet: its key is taken here for the oldest waiting
            // chain and handed over below (a step may end on our reference: not under the lock).
            waiting.swap(m_keylessPutBacks);
            if (!waiting.empty()) handedKey = Img->Lock();
        }
        m_fullSize = QSize(full->Width(), full->Height());
        m_reduced.reset();
        m_wantFull = false;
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
        if (Img) return;
        if (OrgF.IsNull() || !OrgF.Exists()) return;
        m_wantFull = true;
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
        wanted = m_wantFull || Img != nullptr;
    }
    if (status != PVTPictureSource::Status::Ok) {
        // The file gives no full picture after all: the item shows none.
        {
            std::lock_guard lock(m_mutex);
            m_reduced.reset();
            m_wantFull = false;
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

bool PVTItem::IsPictureLoading() const {
    const PVTPictureSource* src = source();
    {
        // Asked for and not yet made the stack (the decode may have ended, its result not yet
        // taken by the main thread).
        std::lock_guard lock(m_mutex);
        if (m_wantFull && !Img) return true;
    }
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
        if (Img || m_wantFull) return;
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
    if (Img == stack) Img.reset();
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
    // Both readers of the original decode through QImageReader here, with the orientation
    // applied and the pixel budget checked before decoding.
    return OSLib::OpenAsPictureByCoreGraphics(file);
}

QString PVTItem::Name() const {
    QString name = DisplayName();
    if (IsEditted() && !FolderItem().IsNull()) name += QLatin1Char('*');
    return name;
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
    std::lock_guard lock(m_mutex);
    if (info == _ItemInfo) return;
    _ItemInfo = info;
    ImgTabStock.reset();
}

PicturePtr PVTItem::GetIcon() const {
    std::lock_guard lock(m_mutex);
    return IconImg;
}

int32_t PVTItem::GetAriaAtPoint(int32_t x, int32_t y) {
    if (x > 2 && x <= 18 && y > 2 && y <= 18) return 1;
    if (x > 20 && x <= 52 && y > 2 && y <= 34) return 2;
    return 0;
}

void PVTItem::ShowIconWindow(int32_t x, int32_t y) {
    IconWindowHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_iconWindowHook;
    }
    if (hook) hook(shared_from_this(), x, y);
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
}

bool PVTItem::SavePicture(const GraphicsExporterPtr& exporter) {
    const ::FolderItem file = FolderItem();
    QString explanation;
    if (file.IsNull() || !file.Exists()) {
        explanation = QStringLiteral("このファイルは見つからないため上書きする事ができません。\r"
                                     "「別名で保存」を使って他の場所に保存して下さい。");
    } else if (file.Locked() || !file.IsWriteable()) {
        explanation = QStringLiteral("このファイルはロックされているか書き込みに必要な権限がないため上書きする事ができません。\r"
                                     "「別名で保存」を使って他の場所に保存して下さい。");
    }
    if (!explanation.isEmpty()) {
        ModMessage::Msg_ShowMessage(QStringLiteral("上書き保存ができません"), explanation, QStringLiteral("OK"),
                                    QString(), 3);
        return false;
    }
    // Without an exporter the file's own type chooses one.
    GraphicsExporterPtr chosen = exporter;
    if (!chosen) {
        QString type = FileTypeMng::GetImgFileMacType(file);
        if (type.isEmpty()) type = m_macType;
        chosen = GraphicsExporter::GetQTGraphicsExporter(type);
    }
    postSave(file, chosen, false);
    return true;
}

void PVTItem::SavePictureAs(const ::FolderItem& file) {
    QString type = FileTypeMng::GetImgFileMacType(file);
    if (type.isEmpty()) type = m_macType;
    const GraphicsExporterPtr exporter = GraphicsExporter::GetQTGraphicsExporter(type);
    if (!exporter) {
        ModMessage::Msg_ShowMessage(QStringLiteral("画像を保存できません"),
                                    type + QStringLiteral("形式の画像ファイルを生成する事ができません。\r"
                                                          "「書き出し」を利用して他の形式で保存してみて下さい。"),
                                    QStringLiteral("OK"), QString(), 3);
        return;
    }
    postSave(file, exporter, true);
}

void PVTItem::postSave(const ::FolderItem& destination, const GraphicsExporterPtr& exporter, bool takeFile) {
    const PVTItemPtr self = shared_from_this();
    const uint64_t generation = EditGeneration();
    std::weak_ptr<PVTItem> weak = self;
    auto save = std::make_shared<TSavePicture>(nullptr, destination, exporter);
    // The saver may give the file the extension of its type: the item takes what was written.
    auto group = std::make_shared<PVTSaveGroup>([weak, save, destination, takeFile, generation](int32_t code) {
        const ::FolderItem written = save->SavedFile();
        if (const PVTItemPtr item = weak.lock())
            item->saveEnded(code, written.IsNull() ? destination : written, takeFile, generation);
    });
    group->AddTaskToGroup(std::make_shared<TGetImgFromPVTItem>(self));
    group->AddTaskToGroup(save);
    Post(group);
}

void PVTItem::saveEnded(int32_t code, const ::FolderItem& destination, bool takeFile, uint64_t generation) {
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
    ModMessage::Msg_ShowMessage(QStringLiteral("画像を保存できません"),
                                QStringLiteral("「") + destination.DisplayName() +
                                    QStringLiteral("」を保存できませんでした。") + CodeText(code),
                                QStringLiteral("OK"), QString(), 3);
}

QString PVTItem::CodeText(int32_t code) {
    switch (code) {
    case Task::ErrNoDrawablePicture: return QStringLiteral("保存する画像がありません。");
    case Task::ErrDestinationLocked: return QStringLiteral("保存先がロックされています。");
    case Task::ErrFileMissing: return QStringLiteral("保存先が見つかりません。");
    case Task::ErrDestinationNotWritable: return QStringLiteral("保存先に書き込めません。");
    default: return QStringLiteral("（エラーコード：") + QString::number(code) + QStringLiteral("）");
    }
}

// ---- The tab: its picture, icon and rebuild.

namespace {
constexpr int kIconSide = 32;

// A small copy of a large picture for the icon: a fast pass down to a few times the size, then
// a smooth one, so a 24-megapixel picture does not cost a full smooth scaling.
QImage IconSource(const QImage& image, int w, int h) {
    if (image.width() > 4 * w && image.height() > 4 * h)
        return image.scaled(4 * w, 4 * h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
}  // namespace

void PVTItem::UpdateIconImg() {
    // The stack's picture, else the reduced one while the full picture is being read.
    const StackablePicturePtr stack = PictureStack();
    PicturePtr picture = stack ? stack->Picture() : ReducedPicture();
    if (!picture) picture = Picture();
    PicturePtr icon = MPicMng::NewMPicture(kIconSide, kIconSide, 32);
    if (!icon) return;
    if (picture && picture->Width() > 0 && picture->Height() > 0) {
        const double w = picture->Width();
        const double h = picture->Height();
        const double s = double(kIconSide) / std::max(w, h);
        const int dw = std::max(1, int(s * w));
        const int dh = std::max(1, int(s * h));
        const int x = int((kIconSide - s * w) / 2);
        const int y = int((kIconSide - s * h) / 2);
        QPainter painter(&icon->Image());
        painter.drawImage(x, y, IconSource(picture->ToQImageWithAlpha(), dw, dh));
    } else if (!picture) {
        // No picture to be had (the file is gone, or it is being read again): the tab shows an
        // empty frame now and the real icon after the next rebuild.
        icon.reset();
        return;
    }
    ::Graphics& g = icon->Graphics();
    g.SetForeColor(RGB(128, 128, 128));
    g.DrawRect(0, 0, kIconSide, kIconSide);
    std::lock_guard lock(m_mutex);
    IconImg = std::move(icon);
}

PicturePtr PVTItem::Draw(bool selected) {
    const int t = PVTPref::TabSize.load() == 0 ? kTabHeightLarge : kTabHeightSmall;
    {
        std::lock_guard lock(m_mutex);
        if (ImgTabStock && IsSelected == selected && ImgTabStock->Height() == t) return ImgTabStock;
    }
    if (!GetIcon()) UpdateIconImg();
    PicturePtr tab = ComposeTab(selected, t, Name(), GetInfoString(), GetIcon());
    if (!tab) return nullptr;

    std::lock_guard lock(m_mutex);
    IsSelected = selected;
    ImgTabStock = tab;
    return tab;
}

PicturePtr PVTItem::ComposeTab(bool selected, int32_t t, const QString& name, const QString& info, const PicturePtr& icon) {
    PicturePtr tab = MPicMng::NewMPicture(kTabWidth, t, 32);
    if (!tab) tab = ::Picture::New(kTabWidth, t);
    if (!tab) return nullptr;
    ::Graphics& g = tab->Graphics();
    if (const PicturePtr back = selected ? ProjectPictures::PVTPicTabSelected() : ProjectPictures::PVTPicTabNormal())
        g.DrawPicture(*back, 0, 0);

    if (icon) g.DrawPicture(*icon, 21, 2, t - 4, t - 4, 0, 0, kIconSide, kIconSide);

    g.SetForeColor(RGB(40, 40, 40));
    g.SetTextSize(10);
    g.SetBold(false);
    const QString text = 2 * g.TextHeight() + 4 < t ? name + QLatin1Char('\r') + info : name;
    g.DrawString(text, t + 20, g.TextAscent() + 3);
    g.SetTextSize(12);
    g.SetBold(true);
    g.DrawString(QStringLiteral("×"), 6, g.TextAscent() + 2);

    // The mask last: it gives the tab its shape, whatever was drawn over the corners.
    if (const PicturePtr mask = ProjectPictures::PVTPicTabMask()) tab->ApplyMask(*mask);
    return tab;
}

void PVTItem::UpdateTabImg() {
    if (!MainThread::IsMainThread()) {
        std::weak_ptr<PVTItem> weak = weak_from_this();
        MainThread::Post([weak] {
            if (const PVTItemPtr item = weak.lock()) item->UpdateTabImg();
        });
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        ImgTabStock.reset();
        IconImg.reset();
    }
    try {
        if (PVTStrip* strip = Panel()) {
            strip->Redraw();
            // Only the shown tab names the window: a tab in the background (its picture arriving,
            // an edit's progress) must not rename it.
            PVTWindow* window = strip->StripWindow();
            if (window && strip->SelectedItem().get() == this)
                window->SetWindowTitle(Name() + QLatin1Char('@') + ItemInfo());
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
    const bool copyKept = m_viewReduced && m_viewReducedEdit == edit;
    if (picture) {
        const QSize size(picture->Width(), picture->Height());
        return {picture, size, true, copyKept && m_viewReducedSize == size ? m_viewReduced : nullptr};
    }
    if (copyKept) return {m_viewReduced, m_viewReducedSize, false, nullptr};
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
        if (m_viewReduced && m_viewReducedEdit == edit && m_viewReducedSize == size) return;
        if (m_viewReducedPosted) return;
        m_viewReducedPosted = true;
    }
    std::weak_ptr<PVTItem> weak = weak_from_this();
    if (weak.expired()) {
        std::lock_guard lock(m_mutex);
        m_viewReducedPosted = false;
        return;
    }
    const QSize window(std::max(1, PVTPref::DefaultWindowWidth.load()), std::max(1, PVTPref::DefaultWindowHeight.load()));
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
                item->m_viewReducedPosted = false;
                if (reduced && item->EditGeneration() == edit) {
                    item->m_viewReduced = std::move(reduced);
                    item->m_viewReducedSize = size;
                    item->m_viewReducedEdit = edit;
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
