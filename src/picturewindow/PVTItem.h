#pragma once
// One picture opened in the picture windows: one tab of a window's tab strip. It holds the
// picture's file, its undo history (StackablePicture), the view state the window gives back to
// its picture view, the edited flag and a short information text, and a task queue of its own in
// which its edit and save chains run one after another. Its tab is drawn by the strip's tab drawer
// (PVTTabDrawer), which the item tells when what the tab shows changed (TabRevision).
//
// Ownership: made with std::make_shared (PostPicEditTask and the saves hand the item to their
// tasks, which hold it until they have run). The registry (PVTDB) holds every open item; a strip
// is only referred to (PVTStrip.h: a strip releases its items before it goes).
// Threads: the main thread makes items (or the opening task's worker), posts edits and saves and
// calls ReleaseImg. Workers of the item's queue call Picture,
// PictureStack, IsEditted / MarkEditedByChain and read the file; those parts are guarded.
// Picture never decodes the file on the main thread: there it starts a load on the item's queue
// and answers nullptr; the item redraws its strip when the picture is there. A worker's call waits
// for such a load instead of decoding a second time.
// Two stages: an item of a file owns a PVTPictureSource. An item opened from a reduced picture
// (MakeWithReduced) shows that at once and decodes the full picture on its queue; until the full
// picture is in, the item counts as locked (IsPictureLocked) and has no stack. The full picture of
// an unedited item that leaves its tab is kept by the source while the budget has room, so the
// next visit rebuilds the stack without decoding. Where the picture is, is one value (LoadState).
// Failure: nothing raises out of the item; failed saves are reported to the user and logged.
#include "framework/Runtime.h"
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "tasks/PVTPictureSource.h"
#include "picturewindow/StackablePicture.h"

class GraphicsExporter;
using GraphicsExporterPtr = std::shared_ptr<GraphicsExporter>;
class ImgViewerStatus;
class PicEditTask;
class PVTStrip;
class Task;
class TaskMng;
class TSetImgToPVTItem;

class PVTItem;
using PVTItemPtr = std::shared_ptr<PVTItem>;

class PVTItem : public std::enable_shared_from_this<PVTItem>, public RuntimeCounted<PVTItem> {
public:
    // Where the item's picture is. One value, guarded by the item's mutex; the transitions:
    //   Empty     -> Full       made from a picture, or from a file that gave one
    //   Reduced   -> Loading    the full picture is asked for (MakeWithReduced asks at once)
    //   Released  -> Reloading  the same after the stack was let go
    //   Loading, Reloading -> Full       the full picture became the stack
    //   Reduced, Released  -> Full       a picture the source had, or a worker's wait, became it
    //   Loading   -> Reduced    the full decode failed (the reduced picture is dropped)
    //   Reloading -> Released   the same after a stack
    //   Full      -> Released   an unedited stack let go (ReleaseImg), or the registry dropped
    //                           the file's picture
    // A prefetch does not move it (the source's decode shows in IsPictureLoading).
    enum class LoadState : uint8_t {
        Empty,      // no picture at all (made without one, or the file gave none); stays so
        Reduced,    // the first full picture is not in and not being read: the reduced picture
                    // stands in when there is one (not asked for yet, failed, or no file)
        Loading,    // the first full picture is being read; no stack yet
        Full,       // the undo stack holds the picture
        Released,   // the unedited picture's stack was let go; not being read
        Reloading,  // being read again; the stack it makes keeps fewer states
    };

    // Builds the item from the picture, else from the file (read here, on the calling thread).
    // Without either, or when the file gives no picture, the item stays uninitialised
    // (IsItemInitted false, no stack) and never reads the file later.
    PVTItem(const FolderItem& file, const PicturePtr& picture);
    // Main thread. An item of the file showing the reduced picture (status Ok, else nullptr),
    // initted, with the full decode started at once on its queue. The full picture becomes its
    // stack when it is in; a full decode that fails leaves the item without any picture.
    static PVTItemPtr MakeWithReduced(const ::FolderItem& file, const PVTPictureSource::ReducedPicture& reduced);
    // Logs "Close" (sender "PVTItem") and cancels the work still queued on the item's queue.
    ~PVTItem();
    PVTItem(const PVTItem&) = delete;
    PVTItem& operator=(const PVTItem&) = delete;

    // ---- Strip binding (main thread).
    // Answers true (and changes nothing) when the item already sits in a strip; otherwise binds it
    // and answers false.
    bool LockToPanel(PVTStrip* strip);
    // Unbinds the item when the strip is its strip.
    void ReleaseFromPanel(PVTStrip* strip);
    PVTStrip* Panel() const;

    // ---- The picture.
    // The tab is left: an edited item writes its current state to the disk cache and keeps its
    // history; an unedited one drops its stack (the file is read again when asked).
    void ReleaseImg();
    // The current picture (see the header comment for the main thread). After a dropped stack the
    // file is read again into a new stack of 6 states; nullptr when the file is gone.
    // With a stack: its current picture. Main thread: never waits or decodes; without a stack it
    // builds one from a full picture the source already has, else starts the full decode and
    // answers nullptr. Workers: wait for the full decode (or decode) and answer the new stack's
    // picture. nullptr when the file gives no picture.
    PicturePtr Picture();
    // Main thread. The reduced picture shown until the full one is in; null when there is none
    // (items made from a full picture, and after a failed full decode).
    PicturePtr ReducedPicture() const;
    // The upright size of the full picture (from the header, or the picture); empty when unknown.
    QSize FullSize() const;
    LoadState State() const;
    // The full picture is being read: asked for (Loading, Reloading) with its result not yet
    // taken, or a decode of the source's current generation posted or running (a prefetch too).
    bool IsPictureLoading() const;
    // Loading, or an edit chain holds the stack's key: the menus offer no edit.
    bool IsPictureLocked() const;
    // What a picture view shows for the item: the full picture, or a reduced copy standing in for
    // one of fullSize (KiriImgView::SetImageStandIn) while the full one comes back.
    struct ViewPicture {
        PicturePtr picture;
        QSize fullSize;
        bool full = false;
        // With a full picture: the reduced copy of the same picture when the item keeps one, for
        // KiriImgView::SetDisplayCopy (reduced views then never scale the whole picture); null
        // otherwise.
        PicturePtr reduced;
    };
    // Main thread; never decodes or waits. The full picture when it is in memory (the stack's
    // current state, or the source's kept picture, which becomes the stack); else the reduced
    // copy kept since opening with the full size (null picture when there is none) and the full
    // picture's return started in the background: the item's callback then redraws the strip's
    // contents (PVTStrip::RedrawContents). Without a copy but with a known full size, a one-pixel
    // grey picture stands in (the view keeps working in full-picture coordinates); null only when
    // the size is unknown too (the file gave no picture).
    ViewPicture PictureForView();

    // Main thread. Warms the full picture in the background (kept while the budget has room); a
    // no-op with a stack or without a file.
    void Prefetch();
    // Main thread. Stops a prefetch (nothing when the picture was asked for in earnest).
    void CancelPrefetch();
    // The undo stack; null before construction succeeded and after ReleaseImg dropped it.
    StackablePicturePtr PictureStack() const;
    // The item has or had a picture (State() is not Empty).
    bool IsItemInitted() const;
    // The picture's file (the new one after a successful SavePictureAs); null when made from a
    // picture alone.
    ::FolderItem FolderItem() const;
    // The Mac type of the file as the format table gave it at construction.
    QString ImgFileType() const { return m_macType; }

    // ---- The tab.
    // What the tab shows changed (its picture, name or progress): the tab and its icon are drawn
    // again at the next draw (TabRevision, IconRevision move), the strip redraws and, when the
    // item is the shown tab, its window's title becomes Name "@" ItemInfo. Any thread (another
    // thread's call is posted to the main thread). Failures are logged (sender "PVTItem",
    // "Redraw").
    void UpdateTabImg();
    // Counts changes of what the tab shows: a new information text, and UpdateTabImg. Any thread.
    uint64_t TabRevision() const { return m_tabRevision.load(); }
    // Counts UpdateTabImg: the picture the tab's icon shows may have changed. Any thread.
    uint64_t IconRevision() const { return m_iconRevision.load(); }
    // The file's display name, with "*" while edited; "名称未設定" without a file.
    QString Name() const;
    // What the window shows as its title while the tab is shown: Name "@" ItemInfo.
    QString WindowTitle() const;
    // The same without the edited mark (what messages call the picture).
    QString DisplayName() const;
    // Hands the item and the point in the tab to the tab drag window (through the installed
    // seam; nothing without one). Main thread.
    void ShowIconWindow(int32_t x, int32_t y);

    // ---- Edited flag and information text (any thread).
    bool IsEditted() const { return m_isEditted.load(); }
    // Whether closing the tab would lose edits: edited, and no save is on its way that holds
    // every edit so far (such a save runs on after the tab closes, and tells the user when it
    // fails; one posted before a later edit does not count).
    bool HasUnsavedEdits() const;
    // True marks the item edited (crop of the window); false does nothing: only the item's own
    // saves and an undo back to what the file holds clear the flag.
    void SetIsEditted(bool edited);
    // After an undo or redo moved the stack: counts an edit and marks the item edited unless the
    // stack is back at the state the file holds (the picture read from it or last saved to it).
    void StackMoved();
    // The edit chain's put-back step: marks the item edited for an edit that PostPicEditTask
    // already counted.
    void MarkEditedByChain();
    QString ItemInfo() const;
    // A different text moves TabRevision.
    void SetItemInfo(const QString& info);

    // ---- Edits and saves (main thread).
    // Posts the edit as a chain (take, copy unless the step is NOTAttachParam, the step, put back)
    // named Name + " を編集" on the item's queue and marks the item edited. Nothing for null or
    // for an item without a stack.
    void PostPicEditTask(const std::shared_ptr<PicEditTask>& step);
    // Saves go through picedit's save road (PicEditSave): its checks, texts and steps.
    // Posts the overwrite save (exporter null: chosen by the file's type). False, with a message
    // and nothing posted, when there is no file or it is missing, locked or not writable, or when
    // nothing writes its type ("PICT", "qtif", "PNGT"). A JPEG keeps the file's Exif and ICC
    // profile (also in a save as another file, whose own are kept when it is replaced). The
    // edited mark clears when the save ends without error and nothing was edited meanwhile; a
    // failed save keeps it and tells the user.
    bool SavePicture(const GraphicsExporterPtr& exporter);
    // Posts the save as another file; the item takes that file once the save has succeeded. A
    // type without exporter: message, nothing posted.
    void SavePictureAs(const ::FolderItem& file);

    // The tab's left edge in its strip (strip and animator, main thread); -150 when made.
    int32_t Left = -150;
    // The view state of the picture, shared with the picture view while the tab is shown.
    std::shared_ptr<ImgViewerStatus> ViewerStatus;

    // ---- For owners and tests.
    // The item's queue (one worker, priority 5, progress window on); made on first need.
    std::shared_ptr<TaskMng> Manager();
    // The queue if it has been made; null before.
    std::shared_ptr<TaskMng> ExistingManager() const;
    // Posts a task on the item's queue.
    void Post(const std::shared_ptr<Task>& task);
    // Counts every new edit (posts, and undo, redo and crop); a save clears the mark only when
    // this did not move while it was posted and ran.
    uint64_t EditGeneration() const { return m_editGeneration.load(); }
    // The seam of the tab drag window.
    using IconWindowHook = std::function<void(const PVTItemPtr& item, int32_t x, int32_t y)>;
    static IconWindowHook SetIconWindowHook(IconWindowHook hook);

protected:
    // Reads the file as a picture (by PVTPref::ShouldUseDefaultOpenAsPicture()); nullptr when it
    // gives none.
    static PicturePtr OpenPicture(const ::FolderItem& file);

private:
    struct SaveTicket;
    void startFull();                           // main thread
    PicturePtr adoptFull(const PicturePtr& full);  // any thread: the stack of the full picture
    // Has the source call fullReady on the main thread; false for an item nobody shares.
    bool listenForFull(PVTPictureSource* src);
    void fullReady(PVTPictureSource::Status status);  // main thread: the source's callback
    void dropSourcePicture();                   // the original is no longer what the stack shows
    // The file's unedited picture: dropped by the registry under memory pressure, never written.
    void markFileState(const StackablePicturePtr& stack);            // marks a new stack reloadable
    bool forgetDroppedStack(const StackablePicturePtr& stack);       // true: Img let go, read again
    PicturePtr restoreDroppedState(const StackablePicturePtr& stack);  // workers: locked stack
    // Keeps a small copy of the shown picture for a later PictureForView, made on the item's queue
    // (main thread; picture is the unedited picture of the file about to be let go).
    void keepViewReduced(const PicturePtr& picture);
    void postSave(const ::FolderItem& destination, const GraphicsExporterPtr& exporter, bool takeFile);
    void saveEnded(int32_t code, const ::FolderItem& destination, bool takeFile, uint64_t generation);
    // What the tab shows changed: its name or information (picture false) or also its picture.
    // Any thread; the work is done on the main thread.
    void tabChanged(bool picture);

    mutable std::mutex m_mutex;  // guards every field up to TM; never held while calling out
    StackablePicturePtr Img;
    ::FolderItem OrgF;
    PVTStrip* CrPanel = nullptr;
    QString _ItemInfo;
    LoadState m_state = LoadState::Empty;  // Full exactly while Img is set
    PicturePtr m_reduced;        // shown until the full picture is in
    QSize m_fullSize;
    // The copy PictureForView stands in while the full picture is away (the default window's
    // size, small), the full size it stands for, and the edit count it was made at: after an
    // edit it shows another picture and is made again when the tab is left. `making`: a copy is
    // on its way on the item's queue (one at a time, whatever the picture's state meanwhile).
    struct ViewCopy {
        PicturePtr picture;
        QSize size;
        uint64_t edit = 0;
        bool making = false;
    };
    ViewCopy m_viewCopy;
    // Put-back steps of chains posted while there was no stack: the first still alive gets the
    // new stack's key, so that a chain posted later cannot take the stack before it.
    std::vector<std::weak_ptr<TSetImgToPVTItem>> m_keylessPutBacks;

    std::shared_ptr<TaskMng> TM;
    // The file's two-stage picture; null without a file. A file taken by SavePictureAs gets a
    // new source; the old ones stay until the item ends, so a worker's pointer stays good while
    // it holds the item. Sources end on the main thread (their callbacks run there).
    PVTPictureSource* source() const;
    std::unique_ptr<PVTPictureSource> m_source;  // guarded by m_mutex
    std::vector<std::unique_ptr<PVTPictureSource>> m_oldSources;

    QString m_macType;
    std::atomic<bool> m_isEditted{false};
    std::atomic<uint64_t> m_editGeneration{0};
    // The edit generation the last posted save holds, plus one; 0 while no save is on its way.
    std::atomic<uint64_t> m_savingGeneration{0};
    std::atomic<uint64_t> m_tabRevision{0};
    std::atomic<uint64_t> m_iconRevision{0};
};
