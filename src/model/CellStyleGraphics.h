#pragma once
// CellStyleGraphics: the style drawer of a file cell, bound to the style of one package
// ("app.folderView.panel", "app.folderView.panel.pickup"). Style() answers that style; DrawString
// draws text in the style's "textFont", "textSize" and "textColor".
//
// The styles come from a replaceable factory: by default every package gets the plain stand-in
// CellStyle (theme defaults); the style subsystem installs its themed styles with
// SetStyleFactory, and tests install their own.
//
// Ownership: a cell owns its drawers; styles are shared. Threads: the factory may be set and
// read from any thread; a drawer is used on its cell's thread. Failures: an empty package name
// gives a drawer without a style (Style() is nullptr, DrawString draws in the current state).
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class CellStyle;
class Graphics;

class CellStyleGraphics {
public:
    using StyleFactory = std::function<std::shared_ptr<CellStyle>(const QString& packageName)>;

    explicit CellStyleGraphics(const QString& packageName);
    CellStyleGraphics(const CellStyleGraphics&) = delete;
    CellStyleGraphics& operator=(const CellStyleGraphics&) = delete;
    ~CellStyleGraphics();

    QString PackageName() const { return m_packageName; }
    std::shared_ptr<CellStyle> Style() const { return m_style; }
    // With a style: sets the font, text size and colour from it first. Then draws the text with
    // its baseline at y, wrapped at wrapWidth, or on one line shortened to it when condensed.
    void DrawString(Graphics& g, const QString& text, int32_t x, int32_t y, int32_t wrapWidth,
                    bool condense) const;

    // Replaces the style factory; answers the previous one. An empty factory restores the plain
    // stand-in. Drawers made before keep their style.
    static StyleFactory SetStyleFactory(StyleFactory factory);

private:
    QString m_packageName;
    std::shared_ptr<CellStyle> m_style;
};
