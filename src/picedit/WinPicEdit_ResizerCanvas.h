#pragma once
// A plain canvas of the resize window (the preview area, the lock's bracket): its paint handler
// is the window's. Main thread only.
#include <QPainter>
#include <QWidget>

#include <functional>
#include <utility>

class WinPicEdit_ResizerCanvas : public QWidget {
public:
    WinPicEdit_ResizerCanvas(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};
