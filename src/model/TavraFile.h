#pragma once
// TavraFile: the program's object for one file or folder. It remembers the FolderItem it stands
// for, an alias record that finds the file again after a move, and the file's modification time
// for change detection; it carries the selection flag of the folder panels and the cached
// pictures and cell of its file. Base class of TavraFolder and every folder kind.
//
// Ownership: always held by std::shared_ptr (TavraFilePtr); the item owns its cached pictures,
// metadata and cell and shares its FolderItem values. It is a plain object, not a QObject:
// folders hold a hundred thousand of them.
// Threads: the main thread and the task workers (thumbnails) use the same item; its state is
// guarded by ItemMutex, which is never held while the file system is asked or a handler runs.
// Failure results: the null FolderItem, false, "" (see each operation); nothing here raises.
//
// Events:
// - Open: raised once when the item has been made. C++ does not send a virtual call made in a
//   base constructor to the subclass, so TavraFile has no Open handler: a subclass that reacts
//   to Open does that work at the end of its own constructor, which runs at the same moment
//   (after this constructor, before any caller sees the object).
// - Changed: raised by Update when the item changed or is gone; subclasses override OnChanged.
//   It runs on the thread that called Update, without ItemMutex held.
//
// Paths compare exactly (Linux file systems tell letter case apart). The archive text is the
// item's absolute POSIX path as its bytes, a folder's without any trailing separator.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "framework/Dictionary.h"
#include "framework/FolderItem.h"
#include "framework/Object.h"
#include "framework/Picture.h"
#include "framework/Variant.h"
#include "model/FileTypeMng.h"
#include "model/TavraFileLock.h"
#include "settings/Archivable.h"

class Graphics;
class TavraFileView;
class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class TavraFile : public Object, public Archivable, public RuntimeCounted<TavraFile> {
public:
    // The item may be null (the archive reader makes items so and then calls InitWithArchive).
    // Records the item and, when it exists, its modification time. Makes no alias record: until
    // CreateAlias the item is found only by its path.
    explicit TavraFile(const FolderItem& item = FolderItem());
    // The same for an item the caller has just stat-ed (a folder listing's own record): records
    // that stat's modification time instead of asking the file system again.
    TavraFile(const FolderItem& item, const FolderItem::Stat& info);
    ~TavraFile() override;
    TavraFile(const TavraFile&) = delete;
    TavraFile& operator=(const TavraFile&) = delete;

    static TavraFilePtr New(const FolderItem& item = FolderItem()) { return std::make_shared<TavraFile>(item); }
    static TavraFilePtr New(const FolderItem& item, const FolderItem::Stat& info) {
        return std::make_shared<TavraFile>(item, info);
    }

    QString ClassName() const override { return QStringLiteral("TavraFile"); }

    // Operations in the order of the class's table.

    // ---- Picture side (TavraFilePictures.cpp). Pictures made here are plain framework
    // pictures of depth 32, not counted by the picture memory. Any thread (workers ask for
    // previews while the main thread draws): the caches are guarded by ItemMutex, which is never
    // held while a picture is made.
    // The file's icon, IconSize pixels square (IconSize is first lowered to a multiple of 8, at
    // least 12, and stored back); cached per size. Every file of a type gets the same picture,
    // shared and read-only (FileTypeIconPictures). A missing file gives a fresh not-found
    // picture, not cached. Icons of the file type are drawn on the main thread only.
    virtual PicturePtr Icon();
    // The cached preview at the cell's ImgSize (256 without a cell), made on first demand (and
    // remade with refit when the size differs); the icon when no preview can be made (not
    // remembered); the not-found picture for a missing file. Null after a logged failure.
    virtual PicturePtr Preview(bool refit);
    // The item's cell, made on first demand and kept.
    virtual std::shared_ptr<TavraFileView> FileView();
    // ReleaseView, then ReleasePreview, then drops the scaled image. The metadata stays.
    virtual void ReleaseImg();
    // The whole image scaled so that its long side is `size`; null for a missing file, a file
    // that is no image or cannot be decoded (then never tried again by this item).
    virtual PicturePtr Img(int32_t size);
    // Without an implementation: each logs so under "TavraFile" and changes nothing.
    virtual void UpdatePICTResource(const PicturePtr& picture);
    // Drops the cell.
    virtual void ReleaseView();
    // Asks an existing cell to drop its picture, then drops the preview and the icon.
    virtual void ReleasePreview();
    virtual bool HasPICTResources();
    // A fresh preview of at most width x height (exactly that with fixedSize), not cached.
    virtual PicturePtr Preview(int32_t width, int32_t height, bool fixedSize);
    virtual bool IsPreviewLoaded();
    // The loaded preview as it is, never making one: null when none is loaded. What the cells
    // draw (a worker may release the preview between IsPreviewLoaded and this call).
    PicturePtr LoadedPreview();
    // Draws the file type's icon with its top-left corner at (x, y), size pixels square (a size
    // below 1 means IconSize). Whether it was drawn.
    virtual bool PlotIcon(Graphics& g, int32_t x, int32_t y, int32_t size);
    // The image property under the key (for example "Orientation"), or the nil Variant.
    virtual Variant MetaInfo(const QString& key);
    // ---- end of the picture side.

    // The item itself, found again through the alias record when the recorded one is missing.
    // Null when there is neither a recorded item nor an alias record; may be a missing item when
    // the file is gone and the record cannot find it.
    virtual FolderItem TrueFolderItem();
    // TrueFolderItem together with the stat of the item it answers (nullopt when that item is
    // missing or null), found by the same look: one stat for an item that is where it was
    // recorded, no call more than TrueFolderItem makes. Not virtual: it answers as TavraFile's
    // own TrueFolderItem does (a subclass that overrides TrueFolderItem overrides LookUp too).
    FolderItem TrueFolderItemInfo(std::optional<FolderItem::Stat>& info);
    // TrueFolderItemInfo and what Exists answers at the same moment. For a plain item that does
    // not resolve aliases the answer of Exists is read from that one stat; otherwise Exists is
    // asked. Used by Update and by a folder's merge, which look at every item.
    struct Presence {
        FolderItem item;
        std::optional<FolderItem::Stat> info;
        bool exists = false;
    };
    virtual Presence LookUp();
    // True when the item is gone or its modification time is newer than the recorded one (to
    // the nanosecond); then drops the cached pictures, metadata and cell and raises Changed.
    // The recorded time follows the file whenever it exists, an older time included.
    virtual bool Update();
    // What the last look at the recorded item found it to be: the listing that made the item,
    // or any stat of it since (Resolve, Update). Unknown when nothing was seen yet, the item was
    // gone or the alias record moved it. Scans over many items read it instead of a stat each.
    enum class SeenKind : uint8_t { Unknown, File, Folder, Link };
    static SeenKind KindOf(const FolderItem::Stat& info) {
        return info.alias ? SeenKind::Link : info.directory ? SeenKind::Folder : SeenKind::File;
    }
    SeenKind LastSeenKind() const { return SeenKind(PrSeenKind.load(std::memory_order_relaxed)); }
    // Update's test and its consequences for a plain item (one that LookUp answers from a single
    // stat) with the modification time and kind of a stat of the recorded item the caller took a
    // moment ago (the item exists): what Update would answer, without asking the file system.
    // Raises Changed as Update does.
    // changedNs is that stat's change time.
    bool UpdateWith(int64_t modifiedNs, int64_t changedNs, SeenKind kind);
    // FileTypeMng::GetImageKind of item. The answer for the recorded item is remembered, so that
    // passes over a large selection read its type attribute once: it holds while the change time
    // of the item's stats (listing, Update, UpdateWith, ...) stays the one seen before the read
    // and this program has written no type attribute since (FolderItem::TypeAttributeEpoch).
    // Both are kept small, in the lock word's spare bytes: the change time as a 22-bit fold (a
    // new time passes for the old one once in four million) and the epoch as its low 8 bits (a
    // multiple of 256 writes between two asks passes for none). A write by another program is
    // seen only by the next stat, and only when the kernel's clock moved since the last one.
    FileTypeMng::ImageKind ImageKindOf(const FolderItem& item);
    // The item as recorded, asking nothing (no stat, no alias record): what TrueFolderItem
    // answers while the recorded item is there.
    FolderItem RecordedItem() const;
    // Whether GetFolderItem answers an existing item.
    virtual bool Exists();
    // Stores the selection; a change marks an existing cell for redrawing (makes no cell).
    virtual void SetSelect(bool selected);
    virtual bool IsSelected() const;
    // Grows by one each time any item of the program becomes selected: a folder that knows the
    // value after its own last selection knows that nothing else was selected since.
    static uint64_t SelectionEpoch();
    // The framework's `FolderItem` operation (renamed: FolderItem is the type): TrueFolderItem
    // with an alias file (a symbolic link, or a name whose extension is "alias") replaced by
    // what AliasMng::ResolveAliasFile answers, null included, while ShouldResolveAlias is true.
    virtual FolderItem GetFolderItem();
    // The name as shown to the user while the item exists; else the plain name of
    // TrueFolderItem, "" when there is none.
    virtual QString DisplayName();
    // Makes the alias record of TrueFolderItem; a null or missing item clears the record.
    virtual void CreateAlias();
    // The absolute path of TrueFolderItem as its bytes; empty when there is none.
    QByteArray Archive() override;
    // Restores the item from a path: records it, makes a fresh alias record (empty when the
    // file is missing) and its modification time. A text that is no absolute path gives the
    // null item. Open is not raised again.
    void InitWithArchive(const QByteArray& archive) override;
    // The recorded modification time in seconds since 1970, with the fraction of a second.
    virtual double GetLastUpdateTime();
    // Whether the item denotes `other`: both null, or the same absolute path (exactly, letter
    // case counts). Subclasses overriding one Equals bring the other in with a using-declaration.
    virtual bool Equals(const FolderItem& other);
    virtual bool Equals(TavraFile& other);

    // The recorded modification time to the nanosecond (0 when none was recorded).
    int64_t LastUpdateNs() const;
    // The alias record text (AliasMng); empty when none was made.
    QString AliasRecordText() const;

    // Edge in pixels of the icon that the picture side makes; callers set it before asking for
    // the icon (menus use 16).
    std::atomic<int32_t> IconSize{64};

protected:
    // Raised by Update after it found a change, without ItemMutex held.
    virtual void OnChanged() {}

    // The members most items never use: a folder holds one item per file, and most of them
    // never get an alias record, a picture or a cell. They live in a block of their own, made
    // on first demand (MoreLocked), so that a listed item stays near 100 bytes.
    struct Extras {
        QString AliasRecord;
        // Cached pictures, metadata and cell of the picture side; Update drops them all.
        PicturePtr PicPreview;
        PicturePtr PicIcon;
        PicturePtr PicImg;
        std::shared_ptr<TavraFileView> View;
        DictionaryPtr MetaInfoDic;
    };

    // Guards every member below (the atomics excepted). The small members come first, so that
    // they fill the lock's word.
    mutable TavraFileLock ItemMutex;

public:
    // When true, GetFolderItem answers the item an alias file points to instead of the alias.
    // Declared here so that it fills the lock's spare bytes.
    std::atomic<bool> ShouldResolveAlias{false};

protected:
    bool PrIsSelected = false;
    bool IsNotOpenableAsPicture = false;
    // A SeenKind; atomic, so that scans read it without the lock. It fills the lock word's
    // spare bytes: the item does not grow.
    std::atomic<uint8_t> PrSeenKind{0};
    // ImageKindOf's remembered answer: bits 0-1 the answer plus one (0: none), bits 2-9 the type
    // attribute epoch it was read under, bits 10-31 the fold of the change time last seen.
    // Atomic, so that scans read and fill it without the lock; a store made from a stale look
    // fails its compare-exchange and is dropped.
    std::atomic<uint32_t> PrImageMemo{0};
    FolderItem TargetFolderItem;
    // Modification time in nanoseconds when it was last recorded; never archived.
    int64_t LastUpdate = 0;
    // Null until a member of it is first set.
    std::unique_ptr<Extras> More;

    // The extra members, made when there are none yet (ItemMutex held): for setting them. To
    // read them, look at More, which stays null for an item that never had any.
    Extras& MoreLocked() {
        if (!More) More = std::make_unique<Extras>();
        return *More;
    }

private:
    // TrueFolderItem; with info, also the stat of the answered item (one lstat of the recorded
    // item when it is there).
    FolderItem Resolve(std::optional<FolderItem::Stat>* info);
    // Update's test on what LookUp found; raises Changed when it finds a change.
    bool Apply(const Presence& p);
    // The alias record, "" when none was made (ItemMutex held).
    QString RecordLocked() const;
    void SetSeenKind(const std::optional<FolderItem::Stat>& info) {
        PrSeenKind.store(uint8_t(info ? KindOf(*info) : SeenKind::Unknown), std::memory_order_relaxed);
        SeeChangeTime(info ? std::optional<int64_t>(info->changedNs) : std::nullopt);
    }
    // Keeps the remembered image kind only while the change time is the one it was read under;
    // nullopt (the item is gone) or another file in the item's place forgets it.
    void SeeChangeTime(std::optional<int64_t> changedNs);
    void ForgetImageKind() { PrImageMemo.store(0, std::memory_order_relaxed); }
    // Marks the cell for rebuilding its picture; the cell comes with the picture side.
    void MarkViewChanged(const std::shared_ptr<TavraFileView>& view);
};
