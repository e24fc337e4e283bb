#pragma once
// The tool bar's item store, one for every folder window: the items in bar order, loaded from the
// tool-bar folder, where each item is a file "<position><target name>.alias" holding the alias
// record of its target. The folder's listing order (by name, numbers in natural order) is the bar
// order. The store lays the items out 4 pixels apart, finds the item under a point, highlights,
// adds items for dropped files, removes and reorders them, paints the bar for its views, and
// writes the order back into the files' names when asked to Save (the destructor saves too).
//
// Item files: a new one takes one more than the highest number prefix in the folder (at least the
// entry count), so removals never make later additions collide; no file is ever overwritten or
// replaced by a rename. Only ".alias" files are deleted or renamed; anything else put into the
// folder is shown as an item standing for itself and left alone.
//
// Ownership: held by std::shared_ptr by its keeper (ToolBarStore) and by every view showing it;
// it owns its items and its current animation. Views are held weakly and register themselves.
// Main thread only. Failures are logged under "ToolBarDB" and never reach the caller.
#include <QByteArray>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"
#include "settings/Archivable.h"
#include "style/ToolBarItemView.h"

class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class Graphics;
class TavraStyleGraphics;
class ToolBarAnimater;
class ToolBarView;

class ToolBarDB : public Archivable {
public:
    // Loads the items of the folder (nullptr: an empty store that draws nothing) and lays them
    // out; items are drawn with the style package's drawer.
    ToolBarDB(const TavraFolderPtr& folder, const QString& stylePackage);
    // Saves the order.
    ~ToolBarDB() override;
    ToolBarDB(const ToolBarDB&) = delete;
    ToolBarDB& operator=(const ToolBarDB&) = delete;

    // ---- Views.
    // Adds the view once; a destroyed view drops out by itself.
    void RegistView(ToolBarView* view);
    void ReleaseView(ToolBarView* view);
    int32_t ViewCount() const;
    // With a view registered: lays out (while ShouldOrderAuto) and, for a view, paints the items
    // that end before its right margin into a new picture of its size and hands it to SetImg.
    void Update(ToolBarView* view);
    // Has every registered view draw the bar again (after an item showed or hid for all of them).
    void RedrawViews();
    // Update without a view: lays out only.
    void UpdateAll();
    // With a view registered: lays out (while ShouldOrderAuto), fills g and draws every item whose
    // left edge (origin + Left) lies before g's width less the right margin.
    void UpdatePlot(Graphics& g, int32_t originX, int32_t rightMargin);

    // ---- Items.
    int32_t Count() const { return int32_t(m_items.size()); }
    const std::vector<ToolBarItemPtr>& Items() const { return m_items; }
    ToolBarItemPtr ItemAt(int32_t index) const;
    int32_t IndexOf(const ToolBarItemView* item) const;
    // The first item with Left < x - leftOffset < Left + Width; nullptr in the gaps and beyond.
    ToolBarItemPtr GetItemAtX(int32_t x, int32_t leftOffset) const;
    // Highlights that item alone; nullptr clears every highlight.
    void SelectItem(const ToolBarItemView* item);
    // Left = running x, growing by Width + 4 from 0.
    void OrderItems();
    // Moves the item in front of the target (to the end without a target in the store) or behind
    // it (to the front without one). An item not in the store changes nothing.
    void MoveItemBefore(const ToolBarItemView* item, const ToolBarItemView* target);
    void MoveItemAfter(const ToolBarItemView* item, const ToolBarItemView* target);

    // Writes an item file for the existing file or folder and appends its item; lays out nothing.
    void CreateItem(const FolderItem& file);
    // The same for each existing file in turn, with the item files written on the program's save
    // thread (the starter items of a new profile, made while its first window shows, whose fsyncs
    // would hold that window back): the items are there at once. An item whose file could not be
    // written goes again, logged as CreateItem logs it, at the next operation on the store's files
    // (CreateItem, RemoveItem, Save, DataFolder), which first waits for those writes.
    void CreateItemsInBackground(const std::vector<FolderItem>& files);
    // Takes the item out and deletes its item file, unless that is no ".alias" file (logged, kept).
    void RemoveItem(const ToolBarItemView* item);
    // Renames the item files to their bar positions and their targets' current names, in two
    // passes through temporary names that keep a number and ".alias". False when a rename failed
    // (logged; that file keeps a name that still loads as an item).
    bool Save();

    // The tool-bar folder; an empty folder object when the store has none.
    TavraFolderPtr DataFolder();

    // Animates the items from where they stand to their laid-out places on the view (closing the
    // animation before, so a new one starts from where the old one stopped).
    void UpdateWithAnimation(ToolBarView* view);
    // The animation started last; nullptr before the first.
    ToolBarAnimater* Animater() const { return m_animater.get(); }

    // Keeps its state only in the folder.
    QByteArray Archive() override { return QByteArray(); }
    void InitWithArchive(const QByteArray&) override {}

    // While true, Update and UpdatePlot lay the items out first; false during an animation.
    bool ShouldOrderAuto = false;

    // The item file name for a position and a target name: "000" style number, the name cut at a
    // whole UTF-8 character so that the whole fits 248 bytes (255 less the atomic save's
    // temporary suffix), ".alias".
    static QByteArray ItemFileName(int64_t number, const QByteArray& targetName);
    // The number a name starts with (its leading ASCII digits); -1 without one.
    static int64_t NumberPrefix(const QByteArray& name);

private:
    // Makes the item for an item file as found at load.
    ToolBarItemPtr loadItem(const FolderItem& itemFile);
    // Counts the folder's entries and finds its highest number prefix.
    void scanFolder();
    // The name part an item file gets at Save; empty when it is not to be renamed.
    QByteArray savedNamePart(const ToolBarItemView& item) const;
    std::vector<QPointer<ToolBarView>>& liveViews();
    // Waits for the item files written in the background and takes out the items whose file
    // failed.
    void settleBackgroundItems();
    // The item files written in the background that failed, as the save thread reports them.
    struct BackgroundFailures;
    std::shared_ptr<BackgroundFailures> m_background;

    std::vector<ToolBarItemPtr> m_items;
    TavraFolderPtr m_folder;
    std::unique_ptr<TavraStyleGraphics> m_drawer;
    std::vector<QPointer<ToolBarView>> m_views;
    std::unique_ptr<ToolBarAnimater> m_animater;
    // Entries in the folder and the highest number prefix, kept as items are added and removed
    // so an addition need not list the folder again.
    int64_t m_entryCount = 0;
    int64_t m_highestNumber = -1;
    // The folder object has not been told of additions yet (DataFolder brings it up to date).
    bool m_folderStale = false;
};
