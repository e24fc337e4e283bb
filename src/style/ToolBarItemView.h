#pragma once
// One entry of the folder windows' tool bar: its target (the file or folder it opens), the item
// file in the tool-bar folder that stands for it, its icon at 32 pixels, its place and width in
// the bar and whether it is highlighted or hidden. It draws itself three ways: into the bar's
// graphics (DrawImg), as a picture of its own (GetImg) and as the darkened picture that follows
// the pointer while it is dragged (GetImgDraging).
//
// The store (ToolBarDB) owns the items through shared pointers and alone writes Left and the item
// file; views write IsSelected and Visible. Main thread only (icons come from the icon theme).
// Failures: Make refuses an item without a target (logged, nullptr); GetTvFItem never answers
// nullptr (logged, an empty file item); the pictures are nullptr only when memory runs out.
#include <QString>

#include <cstdint>
#include <memory>

#include "framework/FolderItem.h"
#include "framework/Picture.h"

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class Graphics;
class TavraStyleGraphics;
class ToolBarItemView;
using ToolBarItemPtr = std::shared_ptr<ToolBarItemView>;

class ToolBarItemView {
public:
    // Places inside an item, relative to its top-left corner.
    struct Metrics {
        int32_t iconLeft = 0;
        int32_t iconTop = 4;
        int32_t markLeft = 0;
        int32_t markTop = 2;
        int32_t markSize = 36;
        int32_t markArc = 4;
        int32_t textLeft = 0;
        int32_t baseline = 0;
    };
    // For an item `width` wide with an icon of iconWidth x iconHeight (0 x 0: no icon) and a name
    // textWidth wide in a font of that ascent and descent. The name sits 3 pixels under the icon,
    // or higher where its descent would pass the item's bottom edge.
    static Metrics MetricsFor(int32_t width, int32_t iconWidth, int32_t iconHeight, int32_t textWidth,
                              int32_t ascent, int32_t descent);
    // The item width for a name measured that wide: 48 to 96, the fraction dropped.
    static int32_t WidthForMeasure(double measured);

    static constexpr int32_t kIconSize = 32;
    static constexpr int32_t kHeight = 52;

    // The item, or nullptr (logged under "ToolBarItemView") when the target is missing.
    static ToolBarItemPtr Make(const TavraFilePtr& target, const FolderItem& aliasFile);
    // Use Make; public for std::make_shared. Takes the icon and measures the name.
    ToolBarItemView(const TavraFilePtr& target, const FolderItem& aliasFile);
    ToolBarItemView(const ToolBarItemView&) = delete;
    ToolBarItemView& operator=(const ToolBarItemView&) = delete;

    // The item as the bar shows it, in a new Width x Height picture (blank while hidden).
    PicturePtr GetImg(TavraStyleGraphics& drawer);
    // Has no body: always nullptr.
    PicturePtr GetItemDisactive() const { return nullptr; }
    // The target; without one, logs "ツールバー項目が見つかりません" and answers an empty item.
    TavraFilePtr GetTvFItem() const;
    // The picture under the pointer while dragging: the icon with white left out, the whole item
    // veiled at half darkness, the name in white over it. Drawn even while hidden.
    PicturePtr GetImgDraging();
    FolderItem GetAliasFolderItem() const { return AliasFile; }
    // Draws the item with its top-left corner at (x, y); nothing while hidden.
    void DrawImg(TavraStyleGraphics& drawer, Graphics& g, int32_t x, int32_t y);

    // The stored icon (nullptr when the target gave none).
    PicturePtr Icon() const { return m_icon; }
    // The width the name measured in the default font when the item was made.
    double MeasuredNameWidth() const { return m_measured; }

    int32_t Width = 60;
    int32_t Height = kHeight;
    // Left edge inside the item row (after the view's MarginLeft). Written by the store and the
    // animation only.
    int32_t Left = 0;
    bool IsSelected = false;
    bool Visible = true;
    // The item file in the tool-bar folder. The store follows its renames here.
    FolderItem AliasFile;

private:
    // Font, colours and the name as DrawImg and GetImg share them.
    void drawLabelled(TavraStyleGraphics& drawer, Graphics& g, int32_t x, int32_t y, bool livePlot, bool wrap);

    TavraFilePtr m_target;
    PicturePtr m_icon;
    double m_measured = 0;
};
