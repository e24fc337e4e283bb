#pragma once
// Controls laid out at design rectangles in a window of a design size, each locked to some of the
// window's edges: as the window grows, a control locked to both edges of a direction stretches,
// one locked to the far edge only (right or bottom) moves with it, any other stays where it is.
#include <QRect>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <vector>

class EdgeLocks {
public:
    explicit EdgeLocks(QSize design) : m_design(design) {}

    // The control's present geometry becomes its design rectangle.
    void Lock(QWidget* control, bool left, bool top, bool right, bool bottom) {
        m_locked.push_back({control, control->geometry(), left, top, right, bottom});
    }

    // Places every locked control for a window of the given size.
    void Apply(QSize window) const {
        const int dx = window.width() - m_design.width(), dy = window.height() - m_design.height();
        for (const Locked& l : m_locked) {
            QRect r = l.design;
            if (l.left && l.right)
                r.setWidth(std::max(0, r.width() + dx));
            else if (l.right)
                r.moveLeft(r.left() + dx);
            if (l.top && l.bottom)
                r.setHeight(std::max(0, r.height() + dy));
            else if (l.bottom)
                r.moveTop(r.top() + dy);
            l.control->setGeometry(r);
        }
    }

private:
    struct Locked {
        QWidget* control;
        QRect design;
        bool left, top, right, bottom;
    };
    QSize m_design;
    std::vector<Locked> m_locked;
};
