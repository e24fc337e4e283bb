#pragma once
// The "GraphicsContext test window": a 400 x 300 window whose backdrop is the picture a graphics
// script drew into. It takes the picture when the run has ended (TakePicture, posted by the
// context as it goes), so no script draws into a picture while it is painted. Main thread only.
#include "framework/Runtime.h"
#include "framework/Picture.h"

#include <QImage>
#include <QWidget>

class TSGraphicsTestWindow : public QWidget, public RuntimeCounted<TSGraphicsTestWindow> {
    Q_OBJECT
public:
    TSGraphicsTestWindow();
    // Shows the picture's pixels (with its mask as transparency) from now on.
    void TakePicture(const PicturePtr& picture);
    const QImage& Backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_backdrop;
};
