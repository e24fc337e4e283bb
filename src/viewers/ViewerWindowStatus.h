#pragma once
// The state of one folder window apart from its pages: frame, bar visibility, side-bar width,
// preview-box height and the tab table; the rectangles of the window's five areas computed from
// them; the window level of the viewer state archive; and the class-wide defaults every new
// window starts from (the defaults dictionary "sig:ViewerWindowStatus:Defaults").
//
// Rectangles are in pixels of the window's content area (the container rectangle alone is in
// screen coordinates); one of width or height 0 or less means the area is hidden. Sizes read
// from an archive or a defaults dictionary are held to their ranges (logged under
// "ViewerWindowStatus"): the window 100..32000, side bar and preview box 0..32000.
//
// Ownership: owned by its ViewerInterface; owns its tab table. Threads: main thread only.
// Failures: see each operation; nothing here logs except the held sizes.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

#include "foundation/Coodinates.h"
#include "framework/Dictionary.h"
#include "framework/Object.h"
#include "settings/Archivable.h"
#include "viewers/ViewerStatusTable.h"

class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class ViewerWindowStatus;
using ViewerWindowStatusPtr = std::shared_ptr<ViewerWindowStatus>;

class ViewerWindowStatus : public Object, public Archivable, public RuntimeCounted<ViewerWindowStatus> {
public:
    // A table of one tab and the class defaults; not placed (left and top -1).
    ViewerWindowStatus();
    static ViewerWindowStatusPtr New() { return std::make_shared<ViewerWindowStatus>(); }

    QString ClassName() const override { return QStringLiteral("ViewerWindowStatus"); }

    ViewerStatusTablePtr StatusTable() const { return _StatusTable; }
    // The current tab's current page; null without a current tab.
    ViewerStatusPtr GetStatus() const;
    // The current page's folder; a fresh folder on no item when there is none (never null).
    TavraFolderPtr GetFolder() const;

    Coodinates::sRect GetContainerRect() const;
    Coodinates::sRect GetToolbarRect() const;
    Coodinates::sRect GetTabbarRect() const;
    Coodinates::sRect GetSidebarRect() const;
    Coodinates::sRect GetPanelRect() const;
    Coodinates::sRect GetScrollYRect() const;

    // The marker and the nine layout keys; with withTable also "StatusTable".
    DictionaryPtr ArchiveAsDict(bool withTable);
    // Takes the layout keys in their order up to the first missing or unreadable one, then a
    // readable "StatusTable" with at least one tab. Null changes nothing.
    void InitWithArchiveDict(const DictionaryPtr& dict);
    QByteArray Archive() override;
    // Another value than a dictionary changes nothing; a dictionary without the marker (an
    // empty text included) raises TypeMismatchException before anything changes.
    void InitWithArchive(const QByteArray& archive) override;
    // Makes this window's size and bars the class defaults (not its position); with withPage
    // also the current page's icon size (NilObjectException without a current page).
    void ToDefault(bool withPage);

    static DictionaryPtr GetDefaults(bool withPage);
    // A dictionary without the signature changes nothing; a "ViewerStatus" entry that is not a
    // dictionary raises IllegalCastException after the window defaults were taken.
    static void SetDefaults(const DictionaryPtr& defaults);

    // Layout constants.
    static constexpr int32_t kToolbarHeight = 58;
    static constexpr int32_t kTabbarHeight = 23;
    static constexpr int32_t kSeparatorWidth = 12;
    static constexpr int32_t kScrollWidth = 16;
    static constexpr int32_t kMinContainerSize = 100;
    static constexpr int32_t kMaxSize = 32000;

    int32_t ContainerLeft = -1;
    int32_t ContainerTop = -1;
    int32_t ContainerWidth = 800;
    int32_t ContainerHeight = 600;
    bool ToolbarVisible = true;
    bool TabbarVisible = true;
    bool SidebarVisible = true;
    int32_t SidebarWidth = 200;
    bool Closed = false;
    int32_t PreviewboxSize = 250;

    // The class defaults (plain values of the main thread).
    static int32_t DefaultContainerWidth;
    static int32_t DefaultContainerHeight;
    static int32_t DefaultPreviwboxSize;
    static bool DefaultSidebarVisible;
    static int32_t DefaultSidebarWidth;
    static bool DefaultTabbarVisible;
    static bool DefaultToolbarVisible;

protected:
    ViewerStatusTablePtr _StatusTable;
};
