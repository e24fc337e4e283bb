#pragma once
// The floating window "プレビュー" in which a filter setting dialog previews when its caller has no
// view of its own: one editing view that fills it. SetPicture sizes it to the picture fitted into
// the smaller of 1024 × 768 and three quarters of the primary screen (a small picture enlarges
// the window, not the picture), at least 400 × 300, centres it on the primary screen, fits the
// picture (never above actual size) and shows it. Every resize fits the picture again. No close
// button: the dialog that opened it closes it.
//
// Main thread only.
#include "framework/Runtime.h"
#include <QWidget>

#include "controls/KiriImgViewEdit.h"

class WinCIFilterPreview : public QWidget, public RuntimeCounted<WinCIFilterPreview> {
    Q_OBJECT
public:
    explicit WinCIFilterPreview(QWidget* parent = nullptr);

    KiriImgViewEdit* MainView() const { return m_view; }
    // Sizes, places and shows the window on the picture; the view, or nullptr (and nothing done)
    // for no picture.
    KiriImgViewEdit* SetPicture(const PicturePtr& picture);
    // Lays the current preview over the picture on screen.
    void RedrawPreview();

    // The window size SetPicture gives a picture of that size on a screen of that size.
    static QSize FittedSize(const QSize& picture, const QSize& screen);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KiriImgViewEdit* m_view;
};
