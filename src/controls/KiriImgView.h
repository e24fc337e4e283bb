#pragma once
// The picture view: one picture at the zoom factor Scale, centred in the control and moved by the
// offsets ScrollX and ScrollY (view pixels from the picture's centre to the view's centre, a
// larger offset shows more of the right or lower part), a selection SelectionRect in picture
// pixels with its two size labels, and two guide lines (GuideX, GuideY in picture pixels, -1
// hidden). No grid is drawn.
//
// Ownership: the view holds its picture and its Status record; both may be shared with the owner.
// Only the offset setters and the Scale setter clamp the offsets; Status writes, SetScalAuto and
// changes of the picture or of the control's size leave them as they are.
//
// Scale is always above 0: a setter, a zoom click or a fit that would give 0 or below (or not a
// number) leaves the factor as it was.
//
// Events: SelChanged, Paint, MouseDrag and MouseUp are signals; MouseDown and InputValue answer,
// so they are virtual hooks a subclass overrides (defaults: false and 0). The space bar, Command
// (Ctrl), Option (Alt), Shift and the mouse button are read from InputState, so tests fake them.
//
// Stand-in: SetImageStandIn shows a reduced copy of a picture while the view works in the full
// picture's pixels (limits, mapping, fit, selection, ImageSize): the copy is drawn scaled to the
// full picture's on-screen size. A later SetImage of a picture of exactly that size swaps it in
// and keeps the factor, the offsets and the selection; any other SetImage ends the stand-in as a
// plain picture change does. SelectionImage answers nullptr while a stand-in is shown.
//
// Drawing: Redraw without a context schedules a repaint (Qt paints at most once per frame); with a
// context it draws the whole view into it at once. The picture comes from a scaled copy of the
// area around the visible part (KiriImgViewScaledCache), made again when the factor, the picture
// or the control's size change; scrolling out of it scales only the newly uncovered bands.
// Main thread only.
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Coodinates.h"
#include "framework/Color.h"
#include "framework/Picture.h"

class Graphics;
class ImgViewerStatus;
class KiriImgViewScaledCache;
class QPainter;

class KiriImgView : public QWidget {
    Q_OBJECT
public:
    // The gestures of a press, kept in DragMode until the next press.
    enum DragModes {
        DragByOwner = -1,
        DragSelect = 0,
        DragScroll = 1,
        DragMoveSelection = 2,
        DragZoomIn = 3,
        DragZoomOut = 4,
        DragSizeInput = 5,
    };
    // The cursors the view shows; CrossHair is the application's CrossCURS.
    enum class CursorKind {
        Unset,
        StandardPointer,
        CrossHair,
        HandOpen,
        HandClosed,
        MagnifySmaller,
        MagnifyLarger,
        ArrowNorthwestSoutheast,
        ArrowNortheastSouthwest,
        ArrowEastWest,
        ArrowNorthSouth,
        FingerPointer,
    };

    explicit KiriImgView(QWidget* parent = nullptr);
    ~KiriImgView() override;

    // ---- Computed properties ----
    const PicturePtr& Image() const { return _Image; }
    // Stores the picture (nullptr removes it), then SelectNone. No repaint. A picture of exactly
    // the size a stand-in stands for replaces the stand-in and keeps the selection.
    void SetImage(const PicturePtr& picture);
    // Shows reduced in place of a picture of fullSize (see the header comment), then SelectNone.
    // An empty fullSize or a null reduced is a plain SetImage(reduced).
    void SetImageStandIn(const PicturePtr& reduced, const QSize& fullSize);
    // A stand-in is shown.
    bool IsStandIn() const { return _Image && !m_standInSize.isEmpty(); }
    // The size of the picture the view works in: the full size while a stand-in is shown, else
    // the picture's own; empty without a picture.
    QSize ImageSize() const;
    // A copy of the current picture already scaled (RGB32, made ahead, e.g. on a worker): drawn
    // instead of scaling while the picture is shown at exactly that size with the same pixels.
    // SetImage drops it.
    void SetPrescaled(const QImage& scaled);
    const QImage& Prescaled() const { return m_prescaled; }
    // A smaller copy of the current picture (its pixels scaled down, opaque), e.g. the reduced
    // picture an opened file showed first: drawn from instead of the picture while the factor
    // needs no more pixels than the copy has, so a reduced view never scales the whole picture
    // on this thread. Ignored unless smaller both ways than a picture without a mask, and while a
    // stand-in is shown. Dropped when the picture or its pixels change; when the full picture
    // replaces its stand-in, the stand-in becomes the copy.
    void SetDisplayCopy(const PicturePtr& copy);
    // The copy drawn from at the current factor and size: the smallest of the given copy and the
    // one the view has made in the background for a large picture (halved while it still covers
    // the view, at least 1024 x 768) that has enough pixels; nullptr when the picture itself is.
    const Picture* DisplaySource() const;
    // The copy made in the background for the current picture; nullptr until it is in.
    const PicturePtr& MadeDisplayCopy() const { return m_madeCopy; }
    // The size SetScalAuto(maximum) gives a picture of that size in a view of that size; empty
    // when there is no factor.
    static QSize FittedSize(const QSize& picture, const QSize& view, double maximum);
    double Scale() const { return _Scale; }
    // Rescales the offsets by new / old and clamps them to the new limits. Ignored for the current
    // factor and for 0, below 0 or not a number.
    void SetScale(double scale);
    int32_t ScrollX() const { return _ScrollX; }
    int32_t ScrollY() const { return _ScrollY; }
    void SetScrollX(int32_t value);
    void SetScrollY(int32_t value);
    // The record shared with the owner, made on first read, filled with the current state.
    std::shared_ptr<ImgViewerStatus> Status();
    // Keeps the record and takes its selection, offsets and factor unclamped; a factor of 0 or
    // below fits the picture (SetScalAuto(1)). nullptr does nothing.
    void SetStatus(const std::shared_ptr<ImgViewerStatus>& status);
    bool ShowGuideAlways() const { return _ShowGuideAlways; }
    void SetShowGuideAlways(bool on);

    // ---- Operations ----
    void Event_Paint(Graphics& g);
    bool Event_MouseDown(int32_t x, int32_t y);
    void Event_MouseDrag(int32_t x, int32_t y);
    void Event_MouseUp(int32_t x, int32_t y);
    void Event_MouseMove(int32_t x, int32_t y);
    virtual int32_t ScrollXMaximum() const;
    virtual int32_t ScrollYMaximum() const;
    virtual int32_t ScrollXMinimum() const;
    virtual int32_t ScrollYMinimum() const;
    // Draws the whole view into g; with nullptr, schedules a repaint of the control.
    virtual void Redraw(Graphics* g = nullptr);
    // View pixels to picture pixels; the argument itself without a picture.
    virtual Coodinates::sRect ToSourceRect(const Coodinates::sRect& r) const;
    // A copy of the selected pixels (the caller owns it); nullptr without a picture or selection.
    virtual PicturePtr SelectionImage() const;
    // Fits the picture, never above maximum; offsets 0. Nothing without a picture.
    virtual void SetScalAuto(double maximum);
    // Whether the factor and the offsets are what SetScalAuto(maximum) gives at the view's size
    // now (the picture is shown fitted); false without a picture.
    bool IsFitted(double maximum) const;
    virtual void SelectAll();
    virtual void SelectNone();
    virtual Coodinates::sRect Selection() const;
    // One line of text placed by x (horizontal 1 centre, 2 right end, else left end) and y
    // (vertical 1 top, 2 middle, 3 bottom, else baseline), optionally on a dark rounded plate.
    virtual void DrawText(Graphics& g, const QString& text, int32_t x, int32_t y, int32_t horizontal,
                          int32_t vertical, bool withBackground);
    // Sets the cursor for the pointer's position and the keys; assigns it only when it changes.
    virtual void UpdateCursor();
    // Picture pixels to view pixels; the argument itself without a picture.
    virtual Coodinates::sRect ToViewRect(const Coodinates::sRect& r) const;

    // What the view shows now, how often a cursor was assigned, and the drawing's scaled copy.
    CursorKind MouseCursorKind() const { return m_cursorKind; }
    int64_t CursorAssignments() const { return m_cursorAssignments; }
    int32_t CurrentDragMode() const { return DragMode; }
    const KiriImgViewScaledCache& ScaledCache() const { return *m_cache; }

    // What shows around the picture and behind its transparent parts.
    Color BackgroundColor = Picture::kShownBackdrop;
    Coodinates::sRect SelectionRect;
    Color GuideColor = Color::FromUInt32(0xDDDDDD);
    int32_t GuideX = -1;
    int32_t GuideY = -1;

signals:
    void SelChanged();
    // Raised last in every drawing pass, with the context drawn into.
    void Paint(Graphics& g);
    // Drag steps and release of a press the owner took through MouseDown.
    void MouseDrag(int32_t x, int32_t y);
    void MouseUp(int32_t x, int32_t y);

protected:
    // First at every press; true hands the whole press to the owner.
    virtual bool MouseDown(int32_t x, int32_t y);
    // A size label was clicked: name "w" or "h" with the current size; a result above 0 is taken.
    virtual int32_t InputValue(const QString& name, int32_t value);

    virtual Coodinates::sRect ImageArea() const;
    virtual Coodinates::sRect ImageSourceArea() const;
    virtual std::vector<Coodinates::sRect> BackgroundArea() const;
    // Places the guides for the pointer; true asks for a repaint.
    virtual bool UpdateGrid(int32_t x, int32_t y);
    virtual Coodinates::sRect SelSizeArea(bool widthLabel) const;
    virtual Coodinates::sRect ImageSourceRect() const;
    // Shows the cursor of the kind; assigns it only when it changes. For owners that draw their
    // own controls over the picture and override UpdateCursor for them.
    void setCursorKind(CursorKind kind);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    PicturePtr _Image;
    double _Scale = 1.0;
    int32_t _ScrollX = 0;
    int32_t _ScrollY = 0;
    std::shared_ptr<ImgViewerStatus> _Status;
    bool _ShowGuideAlways = false;

private:
    // The width and height the geometry uses (ImageSize), as Doubles; 0 without a picture.
    double imageWidth() const;
    double imageHeight() const;
    // The picture's on-screen rectangle at the current factor and offsets.
    Coodinates::sRect pictureRect() const;
    // The edge bands of the selection's view rectangle around (x, y): left, top, right, bottom.
    struct EdgeBands {
        bool L = false, T = false, R = false, B = false;
    };
    EdgeBands edgeBands(const Coodinates::sRect& v, int32_t x, int32_t y) const;
    bool onSizeLabel(int32_t x, int32_t y) const;
    void dragSelectStep(int32_t x, int32_t y);
    void dragMoveStep(int32_t x, int32_t y);
    void dragScrollStep(int32_t x, int32_t y);
    void zoomStep(bool in);
    // The drawing pass proper; painter is the one under g when the view opened it itself.
    void drawPass(Graphics& g, QPainter* painter);
    void drawPicture(Graphics& g, QPainter* painter);
    void drawSelection(Graphics& g);
    void drawGuides(Graphics& g);

    Coodinates::sPoint PDragStart;
    bool SelectionLockW = false;
    bool SelectionLockH = false;
    int32_t DragMode = 0;

    std::unique_ptr<KiriImgViewScaledCache> m_cache;
    // The full picture's size while _Image stands in for it; empty otherwise.
    QSize m_standInSize;
    PicturePtr m_displayCopy;
    // The picture's image cache key when the copy was given.
    qint64 m_displayCopyOf = 0;
    // The copy made in the background for the current picture (KiriImgViewDisplayCopy), the cache
    // key it was made for, and the token that keeps its job's answer wanted.
    PicturePtr m_madeCopy;
    qint64 m_madeCopyOf = 0;
    std::shared_ptr<int> m_madeCopyToken;
    // The picture and cache key the copy is made (or on its way) for.
    const Picture* m_madeCopyFor = nullptr;
    qint64 m_madeCopyPending = 0;
    void startMadeCopy();
    // The guides stand in a picture's pixels: a new picture (or a new factor and offsets) puts
    // them where the pointer is over it while they follow the pointer, and takes them away
    // otherwise.
    void followPointerWithGuides();
    QImage m_prescaled;
    // The picture's image cache key when the prescaled copy was given.
    qint64 m_prescaledOf = 0;
    // The painter and context of the running paint event, so the pass can blit the scaled copy.
    QPainter* m_paintPainter = nullptr;
    Graphics* m_paintGraphics = nullptr;
    CursorKind m_cursorKind = CursorKind::Unset;
    int64_t m_cursorAssignments = 0;
    bool m_buttonHeld = false;
    bool m_pressTaken = false;
};
