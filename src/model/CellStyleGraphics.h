#pragma once
// CellStyleGraphics: the style drawer of a file cell, bound to the style of one package
// ("app.folderView.panel", "app.folderView.panel.pickup"). CellStyle() answers that style;
// DrawString draws text in the style's "textFont", "textSize" and "textColor". Only an interface
// here: the styles implement it (TavraStyleGraphics) and put in their factory at start-up; tests
// put in their own.
//
// Ownership: a cell owns its drawers; styles are shared. Threads: the factory may be set and read
// from any thread; a drawer is used on its cell's thread. Failures: with no factory in place, or
// for an empty package name, ForPackage answers nullptr and the cell draws without a style, in
// the drawing state it finds.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class CellStyle;
class Graphics;

class CellStyleGraphics {
public:
    using DrawerFactory = std::function<std::unique_ptr<CellStyleGraphics>(const QString& packageName)>;

    virtual ~CellStyleGraphics();

    // The style the drawer draws with; nullptr when it has none.
    virtual std::shared_ptr<CellStyle> CellStyleOf() const = 0;
    // With a style: sets the font, text size and colour from it first. Then draws the text with
    // its baseline at y, wrapped at wrapWidth, or on one line shortened to it when condensed.
    virtual void DrawString(Graphics& g, const QString& text, int32_t x, int32_t y, int32_t wrapWidth,
                            bool condense) = 0;

    // The drawer of the package from the factory in place; nullptr without one.
    static std::unique_ptr<CellStyleGraphics> ForPackage(const QString& packageName);
    // Replaces the factory; answers the previous one. Drawers made before keep their style.
    static DrawerFactory SetDrawerFactory(DrawerFactory factory);
};
