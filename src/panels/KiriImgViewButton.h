#pragma once
// One clickable text button painted over a KiriImgView instead of being a control of its own: an
// underlined white caption on a dark translucent rounded plate. Caption, font and text size are
// fixed at construction and measured once, when the size is first asked for (a view that never
// shows its buttons measures nothing), so Width and Height never change. Left and Top
// are in the view's coordinates (Top is the top of the caption's text line); a row
// (KiriImgViewButtonLine) places them before each drawing.
//
// The hit rectangle is (Left, Top, Width, Height) with all four edges inside; it is the button's
// own rectangle, not the drawn plate, which starts 8 px left of and 7 px above it.
//
// Ownership: the button holds its Action, which holds its own target weakly. A hidden button is
// neither placed, drawn nor found, and keeps its last position. Main thread only. Nothing is
// caught here: a drawing failure, or the action's failure when asked to raise, reaches the caller.
#include <QString>

#include <cstdint>
#include <memory>

#include "foundation/Coodinates.h"

class Graphics;
class KiriCallback;
class KiriImgView;

class KiriImgViewButton {
public:
    // textFont empty: the drawing layer's default font. textSize in the drawing layer's units
    // (0 or less: its default). action may be nullptr.
    KiriImgViewButton(const QString& caption, std::shared_ptr<KiriCallback> action, const QString& textFont,
                      int32_t textSize);
    virtual ~KiriImgViewButton() = default;

    // Draws through the view's DrawText on g; nothing for a null view or graphics or a hidden
    // button. Leaves g's colour white and its font and size those of the button; its underline
    // setting is restored.
    void DrawButton(KiriImgView* view, Graphics* g);
    bool IsIn(int32_t x, int32_t y) const;
    Coodinates::sRect GetArea() const;
    // Runs Action on its own target; with raiseErrors its failure reaches the caller, otherwise it
    // is dropped. Nothing without an Action.
    void DoAction(bool raiseErrors);

    int32_t Width() const {
        Measure();
        return _Width;
    }
    int32_t Height() const {
        Measure();
        return _Height;
    }
    QString Caption() const { return _Caption; }

    std::shared_ptr<KiriCallback> Action;
    int32_t Left = 0;
    int32_t Top = 0;
    bool Visible = true;

protected:
    // Measures the caption on a 1 x 1 scratch picture: string width + 20, text height + 8.
    void UpdateSize() const;
    void Measure() const {
        if (!m_measured) UpdateSize();
    }

    QString _Caption;
    mutable int32_t _Width = 0;
    mutable int32_t _Height = 0;
    mutable bool m_measured = false;
    int32_t _TextSize = 0;
    QString _TextFont;
};

using KiriImgViewButtonPtr = std::shared_ptr<KiriImgViewButton>;
