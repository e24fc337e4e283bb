#pragma once
// The floating window "プレビュー" in which a filter setting dialog previews when its caller has no
// view of its own: one editing view that fills it. SetPicture sizes it to the picture fitted into
// the smaller of 1024 × 768 and three quarters of the primary screen (a small picture enlarges
// the window, not the picture), at least 400 × 300, centres it on the primary screen, fits the
// picture (never above actual size) and shows it. Every resize fits the picture again. It asks
// for no close button; where the window manager shows one all the same, closing hides the window
// and tells the dialog (ClosedByUser), which then stops previewing until Preview is switched on
// again. The dialog that opened it closes it for good.
//
// SetPictureBeside places the window and its dialog side by side on the primary screen's
// available area (PlaceBeside), so that neither hides the other.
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
    // The same, the window beside the dialog: the dialog is moved to its place too.
    KiriImgViewEdit* SetPictureBeside(const PicturePtr& picture, QWidget* dialog);
    // Lays the current preview over the picture on screen.
    void RedrawPreview();

    // The window size SetPicture gives a picture of that size on a screen of that size.
    static QSize FittedSize(const QSize& picture, const QSize& screen);

    // Where the window (picture of that size) and a dialog of that size go on the area: side by
    // side with a gap that leaves room for the window frames, the pair centred, the window fitted
    // into what the dialog leaves free (at least 400 × 300); one above the other when only that
    // gives the minimum; on a smaller area the arrangement with more room, below the minimum.
    // The two never overlap and stay on the area when it holds the dialog at all.
    struct Placement {
        QRect preview;  // the window's geometry (without frame)
        QPoint dialog;  // the dialog's position
    };
    static Placement PlaceBeside(const QSize& picture, const QSize& dialog, const QRect& area);
    // Room left around each window for the window manager's frame and title.
    static constexpr int kFrameGap = 24;

signals:
    // The window was closed (its close box); it is hidden, not gone. The dialog disconnects
    // before it closes the window itself.
    void ClosedByUser();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    KiriImgViewEdit* ShowAt(const PicturePtr& picture, const QRect& geometry);

    KiriImgViewEdit* m_view;
};
