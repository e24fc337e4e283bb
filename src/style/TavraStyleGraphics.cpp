/*
 * Draws with a package's style by setting colours, pen and font on the Graphics just before the
 * matching draw call. Style values are asked for again on each draw, so a theme change shows at
 * the next paint; what is kept here is one rendered pattern picture and the style name it belongs
 * to. Without a style the setting steps are skipped, except that DrawPicture has nothing to draw
 * and answers false.
 */
#include "style/TavraStyleGraphics.h"

#include "framework/Graphics.h"
#include "style/ImagePatt.h"
#include "style/TavraStyle.h"

TavraStyleGraphics::TavraStyleGraphics(const QString& package) {
    if (!package.isEmpty()) m_style = TavraStyle::StyleForPackage(package);
}

TavraStyleGraphics::~TavraStyleGraphics() = default;

std::shared_ptr<CellStyle> TavraStyleGraphics::CellStyleOf() const { return m_style; }

bool TavraStyleGraphics::applyLineStyle(Graphics& g) {
    if (!m_style) return true;
    g.SetForeColor(m_style->PropColor(QStringLiteral("lineColor")));
    const int32_t width = m_style->PropInteger(QStringLiteral("lineWidth"));
    // The colour has already been set by this point, even when the width then stops the drawing.
    if (width < 1) return false;
    g.SetPenWidth(width);
    g.SetPenHeight(width);
    return true;
}

void TavraStyleGraphics::DrawLine(Graphics& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (applyLineStyle(g)) g.DrawLine(x1, y1, x2, y2);
}

void TavraStyleGraphics::DrawRect(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (applyLineStyle(g)) g.DrawRect(left, top, width, height);
}

bool TavraStyleGraphics::DrawPicture(Graphics& g, const QString& name, int32_t x, int32_t y, int32_t width,
                                     int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                                     int32_t sourceHeight) {
    const PicturePtr picture = m_style ? m_style->PropImg(name) : nullptr;
    if (!picture) return false;
    g.DrawPicture(*picture, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
    return true;
}

void TavraStyleGraphics::FillRect(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (m_style) {
        if (const std::shared_ptr<ImagePatt> pattern = m_style->PropImgPatt(QStringLiteral("fillPatt"))) {
            if (const PicturePtr picture = GetFillPattImg(pattern, width, height)) {
                g.DrawPicture(*picture, left, top);
                return;
            }
        }
        g.SetForeColor(m_style->PropColor(QStringLiteral("fillColor")));
    }
    g.FillRect(left, top, width, height);
}

void TavraStyleGraphics::DrawString(Graphics& g, const QString& text, int32_t x, int32_t y, int32_t width,
                                    bool condense) {
    if (m_style) {
        g.SetTextFont(m_style->PropString(QStringLiteral("textFont")));
        g.SetTextSize(m_style->PropInteger(QStringLiteral("textSize")));
        g.SetForeColor(m_style->PropColor(QStringLiteral("textColor")));
    }
    g.DrawString(text, x, y, width, condense);
}

PicturePtr TavraStyleGraphics::GetFillPattImg(const std::shared_ptr<ImagePatt>& pattern, int32_t width,
                                              int32_t height) {
    if (!m_style) return nullptr;
    // Read before rendering, so the name can be compared again afterwards. It also comes before
    // m_mutex is taken, as GetStyleName locks the style's own mutex and the two are not nested.
    const QString styleName = m_style->GetStyleName();
    {
        std::lock_guard lock(m_mutex);
        if (m_lastStyleName != styleName) {
            m_lastStyleName = styleName;
            m_pattImg.reset();
        }
        // One picture is kept: after a 200 by 24 fill, another 200 by 24 reuses it, while 201 by
        // 24 renders anew and takes its place.
        if (m_pattImg && m_pattImg->Width() == width && m_pattImg->Height() == height) return m_pattImg;
    }
    // Rendered outside the lock; the picture is kept for the next fill of the same size.
    PicturePtr picture = pattern->CreateImg(width, height);
    std::lock_guard lock(m_mutex);
    ++m_pattBuilds;
    // Another thread may have moved m_lastStyleName on during the rendering; the picture then
    // serves this fill and is not kept.
    if (picture && m_lastStyleName == styleName) m_pattImg = picture;
    return picture;
}

int32_t TavraStyleGraphics::PattImgBuildCount() const {
    std::lock_guard lock(m_mutex);
    return m_pattBuilds;
}

void TavraStyleGraphics::InstallAsCellDrawers() {
    // Each call makes a new drawer with its own pattern picture, while drawers of one package
    // share the TavraStyle that StyleForPackage finds.
    CellStyleGraphics::SetDrawerFactory([](const QString& package) -> std::unique_ptr<CellStyleGraphics> {
        return std::make_unique<TavraStyleGraphics>(package);
    });
}
