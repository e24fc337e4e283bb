#pragma once
// The rounded background of the folder window's search field: a canvas that builds its picture
// from the left, middle and right project pictures (RoundedEditField_PicLeft...), 24 pixels high at the
// canvas's width when it opens, and carries the text field drawn on it.
//
// The picture is built once, when the canvas opens (first shown, or Event_Open called by the
// owner); a later resize keeps it as built, while the placed field follows the resize: its left,
// top, right and bottom distances to the canvas's sides stay as SetEF set them.
// Ownership: the field placed with SetEF becomes a child of the canvas (Qt parent ownership).
// Threads: main thread only.
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "framework/Picture.h"

namespace RoundedEditField {

class FieldBG : public QWidget {
    Q_OBJECT
public:
    explicit FieldBG(QWidget* parent = nullptr);
    ~FieldBG() override;

    // Makes the field the one drawn on this background: focus ring and border off, made a child
    // of the canvas and placed 24 pixels from the left, 4 from the top, 40 narrower than the
    // canvas and 18 high, then locked to all four sides. Null does nothing.
    void SetEF(QLineEdit* field);
    QLineEdit* Field() const { return m_field.data(); }

    // Sets the backdrop from the background picture, then raises Open. Runs once: the first show
    // calls it, and a later call does nothing.
    void Event_Open();
    bool IsOpened() const { return m_opened; }
    // The backdrop shown (null before the canvas opens). The picture is the canvas's own.
    PicturePtr Backdrop() const { return m_backdrop; }

signals:
    // Raised after the backdrop is set; the owner calls SetEF from it.
    void Open();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The built background, kept between calls.
    PicturePtr BG;

private:
    // The background for the current width: BG when it has that width, else BG built again.
    PicturePtr GetBG();

    PicturePtr m_backdrop;
    QImage m_backdropShown;  // the backdrop with its mask as alpha, premultiplied for painting
    QPointer<QLineEdit> m_field;
    // The field's distances to the canvas's right and bottom sides, kept by the locks.
    int m_rightGap = 0;
    int m_bottomGap = 0;
    bool m_opened = false;
};

}  // namespace RoundedEditField
