#include "model/CellStyleGraphics.h"

#include "framework/Graphics.h"
#include "framework/Hook.h"
#include "model/CellStyle.h"

namespace {
Hook<CellStyleGraphics::StyleFactory>& styleFactoryHook() {
    static Hook<CellStyleGraphics::StyleFactory> hook;
    return hook;
}

std::shared_ptr<CellStyle> plainStyle() {
    static const std::shared_ptr<CellStyle> style = std::make_shared<CellStyle>();
    return style;
}
}  // namespace

CellStyleGraphics::CellStyleGraphics(const QString& packageName) : m_packageName(packageName) {
    if (packageName.isEmpty()) return;
    const StyleFactory factory = styleFactoryHook().Get();
    m_style = factory ? factory(packageName) : plainStyle();
}

CellStyleGraphics::~CellStyleGraphics() = default;

void CellStyleGraphics::DrawString(Graphics& g, const QString& text, int32_t x, int32_t y, int32_t wrapWidth,
                                   bool condense) const {
    if (m_style) {
        g.SetTextFont(m_style->PropString(QStringLiteral("textFont")));
        g.SetTextSize(m_style->PropInteger(QStringLiteral("textSize")));
        g.SetForeColor(m_style->PropColor(QStringLiteral("textColor")));
    }
    g.DrawString(text, x, y, wrapWidth, condense);
}

CellStyleGraphics::StyleFactory CellStyleGraphics::SetStyleFactory(StyleFactory factory) {
    return styleFactoryHook().Set(std::move(factory));
}
