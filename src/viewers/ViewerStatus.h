#pragma once
// One visited page of a folder-window tab: the folder shown, the thumbnail size, the first item
// shown (0-based) and whether the tab shows one picture instead of the grid. InfoText, Icon and
// the thumbnail live in memory only; the archive carries the rest (a signed dictionary marked
// "class:ViewerStatus"). The class-wide DefaultIconSize is the icon size of every new page. A search
// folder's keyword ("SearchKeyword", asked of HistorySearchService) is archived beside its folder
// and the page comes back as a search folder for it.
//
// Ownership: held by std::shared_ptr by the tab histories; a page holds its folder.
// Threads: main thread only (the defaults are plain class-wide values).
// Failures: InitWithArchive never raises; it logs "アーカイブの展開に失敗しました" under
// "ViewerStatus" and keeps what it had not yet changed. Icon sizes read from an archive or a
// defaults dictionary are held to 24..512 (logged).
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

#include "framework/Dictionary.h"
#include "framework/Object.h"
#include "framework/Picture.h"
#include "settings/Archivable.h"

class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class ViewerStatus;
using ViewerStatusPtr = std::shared_ptr<ViewerStatus>;

class ViewerStatus : public Object, public Archivable, public RuntimeCounted<ViewerStatus> {
public:
    // IconSize from DefaultIconSize; everything else as a fresh page: no folder, index 0, grid.
    ViewerStatus();
    static ViewerStatusPtr New() { return std::make_shared<ViewerStatus>(); }

    QString ClassName() const override { return QStringLiteral("ViewerStatus"); }

    QByteArray Archive() override;
    void InitWithArchive(const QByteArray& archive) override;
    // "[ViewerStatus Folder:[TavraFolder <display name>]]", or "...Folder:Nil]" without folder.
    QString DebugString();
    // Takes the source's IconSize (nothing for null): a following page keeps the size.
    void InitAppearance(const ViewerStatus* source);
    // Makes this page's IconSize the icon size of new pages.
    void ToDefault();
    // Stores the picture scaled to a long side of 256 (null clears).
    void SetThumbnail(const PicturePtr& picture);
    // The stored thumbnail; a blank 256 x 256 picture (stored) when there is none.
    PicturePtr GetThumbnail();

    // The defaults dictionary ("sig:ViewerStatus:Defaults" with "DefaultIconSize").
    static DictionaryPtr GetDefaults();
    // Takes "DefaultIconSize" from a dictionary with that signature; anything else is ignored.
    static void SetDefaults(const DictionaryPtr& defaults);
    static int32_t DefaultIconSize();
    static void SetDefaultIconSize(int32_t size);

    // Icon sizes the size slider offers; archives and defaults are held inside.
    static constexpr int32_t kMinIconSize = 24;
    static constexpr int32_t kMaxIconSize = 512;
    // The icon size held to the slider's range; logs under the sender when it had to move it.
    static int32_t ClampIconSize(int32_t size, const QString& sender);

    int32_t IconSize = 100;
    int32_t FirstIndex = 0;
    TavraFolderPtr Folder;
    QString InfoText;
    double ImgSizePercent = 0;
    bool SingleView = false;

    // The 16 x 16 icon of a folder; white drawn as transparent when asked.
    static PicturePtr FolderIcon(const TavraFolderPtr& folder, bool whiteTransparent);
    // The page's 16 x 16 icon: that of the folder it was read or opened on (SetIconOf), drawn when
    // first asked for; opening a page draws nothing that nobody reads.
    PicturePtr Icon();
    void SetIconOf(const TavraFolderPtr& folder, bool whiteTransparent);

protected:
    PicturePtr _Thumbnail;

private:
    PicturePtr _Icon;
    // The folder whose icon is still to be drawn (null: _Icon is the page's).
    TavraFolderPtr _IconFolder;
    bool _IconWhiteTransparent = false;
};
