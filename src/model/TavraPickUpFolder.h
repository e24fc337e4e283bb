#pragma once
// TavraPickUpFolder: a pickup, the user's collection of references to files and folders that
// stay where they are. It lives in a ".pickup" file, a dictionary text file ("!Format=[Dic]")
// whose Int32 keys 1..n hold the archived items in list order, and shows in a folder window like
// a folder. Registering files (MoveFInto) never moves or copies them; removing items never
// touches the registered files.
//
// One object per file: every live pickup is listed by the absolute path of its file, and ForFile
// / ForArchive answer the live object of a path before they make a new one, so a folder window
// and the kept favourites pickup share one list. The folder factory and SpFolders::Favorite make
// pickups through ForFile. A pickup made directly through the constructor, or a blank restored
// with InitWithArchive (the archive reader's class 1002), joins the list when no live pickup has
// its file; otherwise it shares the live one: its list operations act on that one's list, and it
// never writes the file itself (ForArchive hands out the live object itself, where a reader can). A pickup listed inside its own file (read while that file is being
// read) stays a reference without a file: it lists nothing and never writes.
//
// A pickup file that is a symbolic link is read and saved through the link (the file it leads
// to is replaced in its own folder; the link stays). A pickup file that exists but cannot be read
// (not a regular file, a link to none, no "!Format=[Dic]" line, a damaged archive) is never
// written: the pickup lists nothing, SavePickup refuses with a logged error, and the destructor
// leaves the file as it is, byte for byte.
//
// Ownership: held by std::shared_ptr (TavraPickUpFolderPtr); owns its pickup file object and
// shares its items as TavraFolder does.
// Threads: main thread only (made, used and released there); the list of live pickups is
// guarded, the pickup itself is not.
// Failures: operations called before the pickup is initialised (made on no file and not yet
// restored from an archive) refuse with their message logged under "TavraPickupFolder" and
// answer null, "", false or 1000. GetContentsAtNum never raises.
#include "framework/Runtime.h"
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"
#include "model/TavraFolder.h"
#include "model/TvFList.h"

class DictionaryFile;
class TavraPickUpFolder;
using TavraPickUpFolderPtr = std::shared_ptr<TavraPickUpFolder>;

class TavraPickUpFolder : public TavraFolder, public RuntimeCounted<TavraPickUpFolder> {
public:
    // On the pickup file. A missing file is created at once, empty, with its extension hidden;
    // an existing one is read. Then the list is loaded and duplicates removed (the Open event).
    // On the null item the pickup is a blank that only InitWithArchive makes usable (the archive
    // reader's way); until then every checked operation refuses.
    explicit TavraPickUpFolder(const FolderItem& file = FolderItem());
    // Saves the list (or deletes the file when ShouldDeleteWhenClose is set), except for a file
    // that could not be read; then leaves the list of live pickups.
    ~TavraPickUpFolder() override;

    // The live pickup of the file, else a new one made on it. Null for the null item.
    static TavraPickUpFolderPtr ForFile(const FolderItem& file);
    // The live pickup of the archived path, else a new blank restored with InitWithArchive.
    // The archive reader makes class 1002 through this, so that a restored pickup is the live one.
    static TavraPickUpFolderPtr ForArchive(const QByteArray& archive);
    // The live pickup of the file, or null; makes nothing.
    static TavraPickUpFolderPtr LiveFor(const FolderItem& file);

    QString ClassName() const override { return QStringLiteral("TavraPickUpFolder"); }

    // ---- Operations replaced here.
    // Removes duplicate items (same absolute path, compared exactly; the last of them stays)
    // when a change is pending since the last call; answers whether it was pending. Never
    // raises Changed and never saves.
    bool Update() override;
    // The pickup file.
    FolderItem GetFolderItem() override;
    // The file's display name, followed by "[仮保存中]" while it lies in the working pickups
    // folder (SpFolders::Pickups).
    QString DisplayName() override;
    // The absolute path of the pickup file.
    QByteArray Archive() override;
    // Attaches the pickup file of the path (creating it empty when missing) and loads the list.
    // No duplicate removal here.
    void InitWithArchive(const QByteArray& archive) override;
    // The item at 1..Count with alias resolving and the pickup cell style switched on; null
    // elsewhere and on any failure.
    TavraFilePtr GetContentsAtNum(int32_t index) override;
    // Appends the items (the same objects) without saving, and logs that MoveFInto is the way
    // to register files.
    void AddItem(const TvFList& list) override;
    // Registers the existing files of the array as new plain TavraFile items (no duplicate test)
    // and saves. 2 for an empty array; when the file could not be written (a full disk, a link to
    // no regular file) the user is told with a caution box and the answer is the errno of the
    // failure (the items stay in the list, the file as it was); else 0 (also when every item was
    // skipped, and when the save is refused as SavePickup says).
    int32_t MoveFInto(const std::vector<FolderItem>& items) override;

    // ---- The pickup's own operations.
    // Removes the item at 1..Count from the list; neither saves nor marks a change.
    virtual void RemoveFromPickupByNum(int32_t index);
    // Removes the selected items from the list, then saves; a failed save is told as MoveFInto
    // tells it.
    virtual void RemoveSelectionFromPickup();

    // The list walks of the folder (and the operations working on Contents directly) act on the
    // live pickup of the file where this one shares it.
    int32_t Count() override;
    void RemoveSelection() override;
    void RemoveItem(int32_t index) override;
    int32_t GetItemNum(const TavraFilePtr& file) override;

    // Whether the pickup file existed but could not be read (it is then never written).
    bool IsPickupFileUnreadable() const { return m_unreadable; }
    bool GetIsInited() const { return IsInited; }

    // When true, the destructor deletes the pickup file instead of saving it.
    bool ShouldDeleteWhenClose = false;

protected:
    // Fills Contents from the pickup file's dictionary in memory: keys 1, 2, 3... up to the first
    // missing one; values that are no file items are skipped.
    void LoadContents() override;
    // Writes the list to the pickup file (keys 1..Count) and gives it the type "PikF" and the
    // creator "tVra". Nothing without a pickup file; refused (logged) for an unreadable file or
    // a file that is gone. Follows the file when it was moved or renamed, and a link to its file
    // (the file is replaced, the link stays). 0 when written or refused as said; else the errno
    // of the failed write (logged; the file keeps what it held). Never shows a box.
    virtual int32_t SavePickup();

    std::unique_ptr<DictionaryFile> PickUpFile;
    bool IsPickupChanged = false;
    bool IsInited = false;

private:
    // Reads the pickup file (creating it empty when missing) into PickUpFile, or marks it
    // unreadable.
    void AttachFile(const FolderItem& file);
    // Joins the list of live pickups under the file's path, unless another pickup holds it.
    void Register(const FolderItem& file);
    void Unregister();
    // Logs a refusal when not initialised; true when the operation may go on.
    bool CheckInited(const QString& refusal) const;
    // SavePickup for an operation of the user's: a failed write is told in a caution box.
    int32_t SaveAndReport();

    bool m_unreadable = false;
    // The live pickup of the same file whose list this one shows; null while this one is it.
    TavraPickUpFolderPtr m_primary;
    QByteArray m_registeredPath;
};
