/*
 * Builds one entry of the bar and paints it. The constructor takes the icon and fixes the width
 * from the name once; each drawing then measures the name again in its own font and asks
 * MetricsFor where icon, mark and text go. DrawImg and GetImg share drawLabelled and leave a
 * hidden item undrawn, while GetImgDraging has a fixed look that ignores theme and visibility,
 * because the drag hides the item before asking for its picture.
 */
#include "style/ToolBarItemView.h"

#include <QFontMetricsF>

#include <algorithm>

#include "foundation/ErrMng.h"
#include "framework/Graphics.h"
#include "model/TavraFile.h"
#include "style/TavraStyle.h"
#include "style/TavraStyleGraphics.h"
#include "tasks/MPicMng.h"

namespace {
const QString kToolBarItemSender = QStringLiteral("ToolBarItemView");
const QString kToolBarItemMissing = QStringLiteral("ツールバー項目が見つかりません");
constexpr int32_t kToolBarItemMinWidth = 48;
constexpr int32_t kToolBarItemMaxWidth = 96;
constexpr int32_t kToolBarItemDragTextSize = 10;
constexpr int kToolBarItemVeilLevel = 128;
}  // namespace

// Centring is in whole pixels: width 60 with a 32 x 32 icon gives iconLeft 14 and markLeft 12, so
// the 36 wide mark stands out 2 pixels on both sides. A name wider than the item starts at 0, so
// that its beginning stays in view.
ToolBarItemView::Metrics ToolBarItemView::MetricsFor(int32_t width, int32_t iconWidth, int32_t iconHeight,
                                                     int32_t textWidth, int32_t ascent, int32_t descent) {
    Metrics m;
    m.iconLeft = (width - iconWidth) / 2;
    m.markLeft = m.iconLeft - 2;
    m.textLeft = std::max(0, (width - textWidth) / 2);
    m.baseline = iconHeight > 0 ? m.iconTop + iconHeight + 3 + ascent : ascent + 7;
    // With a 32 high icon and an ascent of 12 the line above gives 4 + 32 + 3 + 12 = 51; a descent
    // of 3 then caps the baseline at 52 - 3 = 49.
    m.baseline = std::min(m.baseline, kHeight - descent);
    return m;
}

int32_t ToolBarItemView::WidthForMeasure(double measured) {
    // 30 becomes 48, 70.9 becomes 70 and 120 becomes 96. Clamping before the cast keeps a huge
    // measure from overflowing int32_t.
    return int32_t(std::max(double(kToolBarItemMinWidth), std::min(double(kToolBarItemMaxWidth), measured)));
}

ToolBarItemPtr ToolBarItemView::Make(const TavraFilePtr& target, const FolderItem& aliasFile) {
    if (!target) {
        ErrMng::LogError(kToolBarItemSender, kToolBarItemMissing + QStringLiteral("@") + aliasFile.AbsolutePath());
        return nullptr;
    }
    return std::make_shared<ToolBarItemView>(target, aliasFile);
}

ToolBarItemView::ToolBarItemView(const TavraFilePtr& target, const FolderItem& aliasFile)
    : AliasFile(aliasFile), m_target(target) {
    // Make refuses a missing target; the constructor itself only leaves the default width of 60
    // and no icon, and the drawing methods check m_target themselves.
    if (!m_target) return;
    m_target->IconSize = kIconSize;
    m_icon = m_target->Icon();
    m_target->ReleaseImg();
    // Measured in the font a new picture starts with, not the theme's: the width is fixed when
    // the item is made and must not change with the theme.
    const PicturePtr probe = Picture::New(1, 1);
    if (!probe) return;
    m_measured = QFontMetricsF(probe->Graphics().Font()).horizontalAdvance(m_target->DisplayName());
    Width = WidthForMeasure(m_measured);
}

TavraFilePtr ToolBarItemView::GetTvFItem() const {
    if (m_target) return m_target;
    ErrMng::LogError(kToolBarItemSender, kToolBarItemMissing);
    return TavraFile::New();
}

// Uses m_target unchecked, so callers must test it first. Text size and font are set before the
// name is measured, since the metrics depend on them.
void ToolBarItemView::drawLabelled(TavraStyleGraphics& drawer, Graphics& g, int32_t x, int32_t y, bool livePlot,
                                   bool wrap) {
    const std::shared_ptr<TavraStyle> style = drawer.Style();
    if (style) {
        const int32_t size = style->PropInteger(QStringLiteral("textSize"));
        if (size > 0) g.SetTextSize(size);
        const QString font = style->PropString(QStringLiteral("textFont"));
        if (!font.isEmpty()) g.SetTextFont(font);
    }
    const QString name = m_target->DisplayName();
    const int32_t textWidth = g.StringWidth(name);
    const int32_t iconWidth = m_icon ? m_icon->Width() : 0;
    const int32_t iconHeight = m_icon ? m_icon->Height() : 0;
    const Metrics m = MetricsFor(Width, iconWidth, iconHeight, textWidth, g.TextAscent(), g.TextDescent());
    if (m_icon) {
        // The mark is filled before the icon is drawn so that it lies behind it; an item without
        // an icon shows no mark.
        if (IsSelected) {
            if (style) g.SetForeColor(style->PropColor(QStringLiteral("selectColor")));
            g.FillRoundRect(x + m.markLeft, y + m.markTop, m.markSize, m.markSize, m.markArc, m.markArc);
        }
        // The bar plots the live system icon; an item whose target is out of reach shows the
        // icon it was given when it was made.
        if (!livePlot || !m_target->PlotIcon(g, x + m.iconLeft, y + m.iconTop, iconWidth))
            g.DrawPicture(*m_icon, x + m.iconLeft, y + m.iconTop);
    }
    if (style) g.SetForeColor(style->PropColor(QStringLiteral("textColor")));
    // The wrap width is the name's own rounded-up width, so condensing never shortens a name
    // that is drawn whole.
    g.DrawString(name, x + m.textLeft, y + m.baseline, wrap ? textWidth : 0, wrap);
}

void ToolBarItemView::DrawImg(TavraStyleGraphics& drawer, Graphics& g, int32_t x, int32_t y) {
    if (!m_target || !Visible) return;
    drawLabelled(drawer, g, x, y, true, true);
}

PicturePtr ToolBarItemView::GetImg(TavraStyleGraphics& drawer) {
    PicturePtr picture = MPicMng::NewMPicture(Width, Height, 32);
    if (!picture || !m_target || !Visible) return picture;
    drawLabelled(drawer, picture->Graphics(), 0, 0, false, false);
    return picture;
}

PicturePtr ToolBarItemView::GetImgDraging() {
    PicturePtr picture = MPicMng::NewMPicture(Width, Height, 32);
    if (!picture || !m_target) return picture;
    Graphics& g = picture->Graphics();
    g.SetTextSize(kToolBarItemDragTextSize);
    const QString name = m_target->DisplayName();
    const Metrics m = MetricsFor(Width, m_icon ? m_icon->Width() : 0, m_icon ? m_icon->Height() : 0,
                                 g.StringWidth(name), g.TextAscent(), g.TextDescent());
    if (m_icon)
        if (const PicturePtr clear = m_icon->WithWhiteTransparent()) g.DrawPicture(*clear, m.iconLeft, m.iconTop);
    // The veil goes over the icon but under the name, so the icon is dimmed while the name stays
    // full white.
    if (const PicturePtr veil = Picture::NewVeil(Width, Height, RGB(0, 0, 0), kToolBarItemVeilLevel))
        g.DrawPicture(*veil, 0, 0);
    g.SetForeColor(RGB(255, 255, 255));
    g.DrawString(name, m.textLeft, m.baseline);
    return picture;
}
