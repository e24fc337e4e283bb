#pragma once
// A colour swatch: shows SelColor inside a one-pixel frame (black when enabled, grey when
// disabled). A press on the enabled control, released while the pointer is inside it (edges
// count; leaving and coming back counts too), opens the colour picker on SelColor with the prompt
// MsgAtSelectColor. Whatever the picker answers, Change is raised when it closes: a cancelled
// picker keeps the colour. A release outside opens nothing.
//
// The picker is the system colour dialog (QColorDialog, the prompt as its title) unless a test
// put in its own through SetPicker. Main thread only.
#include <QString>
#include <QWidget>

#include <functional>

#include "framework/Color.h"

class ColorWell : public QWidget {
    Q_OBJECT
public:
    // Shows the picker on color (changed in place on a confirm); true when the user confirmed.
    using Picker = std::function<bool(Color& color, const QString& prompt, QWidget* parent)>;

    explicit ColorWell(QWidget* parent = nullptr);
    ~ColorWell() override;

    Color SelColor = Color::FromUInt32(0x000000);
    QString MsgAtSelectColor;

    // Opens the picker on SelColor, stores its answer, repaints and raises Change (also after a
    // cancel). Public so that an owner can open the picker itself.
    void OpenSelector();
    bool IsPressedInside() const { return IsInRect; }

    // Replaces the picker for every well (an empty one restores the dialog); answers the previous.
    static Picker SetPicker(Picker picker);

signals:
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    bool IsInRect = false;

private:
    bool HoldsPoint(const QPoint& at) const;

    bool m_pressed = false;
};
