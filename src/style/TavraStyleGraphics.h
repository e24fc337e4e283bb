#pragma once
// A drawer bound to one style package: lines, rectangle outlines, fills, named pictures and
// strings drawn into a framework Graphics with the colours, pen width, fill pattern and font the
// current theme gives the package. Views keep one drawer per package and call it where they would
// call the Graphics; Style() hands out the package's shared TavraStyle for the rest.
//
// DrawLine, DrawRect, DrawString and a colour fill leave their colour, pen or font set on the
// Graphics; DrawPicture and a pattern fill change nothing. Without a style (an empty package
// name) every method draws with the settings the Graphics has. A "lineWidth" below 1 switches
// the package's lines off. The last pattern picture is kept and reused while the style and the
// size stay the same.
//
// Threads: a drawer is used by one thread at a time (main thread, or a worker drawing a side
// preview); its pattern cache is guarded all the same. Failures: a missing picture makes
// DrawPicture answer false; a missing or failing pattern falls back to the colour fill.
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

#include "framework/Picture.h"
#include "model/CellStyleGraphics.h"

class ImagePatt;
class TavraStyle;

class TavraStyleGraphics : public CellStyleGraphics {
public:
    explicit TavraStyleGraphics(const QString& package);
    ~TavraStyleGraphics() override;

    // The style object of the package; nullptr for a drawer made without a package name.
    std::shared_ptr<TavraStyle> Style() const { return m_style; }
    std::shared_ptr<CellStyle> CellStyleOf() const override;

    void DrawLine(Graphics& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawRect(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height);
    // Draws the style's picture property of that name, source part (sx, sy, sw, sh) into
    // (x, y, width, height); false when the theme names no such picture.
    bool DrawPicture(Graphics& g, const QString& name, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight);
    void FillRect(Graphics& g, int32_t left, int32_t top, int32_t width, int32_t height);
    void DrawString(Graphics& g, const QString& text, int32_t x, int32_t y, int32_t width, bool condense) override;

    // How many pattern pictures this drawer has rendered (the cost the cache saves).
    int32_t PattImgBuildCount() const;

    // Puts the themed drawers in as the file cells' style drawers.
    static void InstallAsCellDrawers();

private:
    PicturePtr GetFillPattImg(const std::shared_ptr<ImagePatt>& pattern, int32_t width, int32_t height);
    // Colour and pen from "lineColor" and "lineWidth"; false when the width switches lines off.
    bool applyLineStyle(Graphics& g);

    std::shared_ptr<TavraStyle> m_style;
    mutable std::mutex m_mutex;
    QString m_lastStyleName;
    PicturePtr m_pattImg;
    int32_t m_pattBuilds = 0;
};
