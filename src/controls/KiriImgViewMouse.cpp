// The view's mouse: what a press starts (select, resize by an edge or corner, move, scroll by
// hand, zoom by a click, ask for a size, or hand the press to the owner), the drag steps and the
// release of each gesture, the guides and the cursor on a plain movement, and the Qt events.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

#include "controls/KiriImgView.h"
#include "controls/KiriImgViewCursors.h"
#include "foundation/Math.h"
#include "framework/InputState.h"

using Coodinates::sRect;

namespace {
constexpr int imgViewMouseSpaceBar = 49;  // the framework's key code of the space bar

// A step count that differs from a whole number only by rounding (0.4 * 5 held as 1.9999...)
// counts as that number, so a factor set by arithmetic still moves to the next step.
double imgViewMouseSnapped(double k) {
    // The tolerance is 1e-9 for values up to 1 and grows in proportion above that, so genuine
    // fractions such as 2.5 pass through unchanged.
    const double r = std::round(k);
    return std::abs(k - r) <= 1e-9 * std::max(1.0, std::abs(k)) ? r : k;
}
}  // namespace

// Returning false leaves the press to the view's own gestures. Returning true claims it, and the
// drag and release then reach the owner as the MouseDrag and MouseUp signals.
bool KiriImgView::MouseDown(int32_t, int32_t) { return false; }

// 0 means no entry: Event_MouseDown takes only values above 0, so the selection's side keeps its
// size.
int32_t KiriImgView::InputValue(const QString&, int32_t) { return 0; }

// Each flag compares one coordinate with one edge, with a reach of 3 view pixels either way
// whatever the zoom. The sums are done in double so that they cannot overflow int32_t. A corner
// shows up as two flags set together.
KiriImgView::EdgeBands KiriImgView::edgeBands(const sRect& v, int32_t x, int32_t y) const {
    EdgeBands e;
    if (v.Width <= 0 || v.Height <= 0) return e;
    e.L = std::abs(double(v.Left) - x) <= 3;
    e.T = std::abs(double(v.Top) - y) <= 3;
    e.R = std::abs(double(v.Left) + v.Width - x) <= 3;
    e.B = std::abs(double(v.Top) + v.Height - y) <= 3;
    return e;
}

bool KiriImgView::onSizeLabel(int32_t x, int32_t y) const {
    if (SelectionRect.Width < 1 || SelectionRect.Height < 1) return false;
    return Coodinates::IsIn(SelSizeArea(true), x, y) || Coodinates::IsIn(SelSizeArea(false), x, y);
}

// Fifths below 1, halves from 1 up, judged on the factor before the step. A step that would end
// at 0 or below is dropped by the Scale setter.
void KiriImgView::zoomStep(bool in) {
    const double s = _Scale;
    double next;
    // At 0.5 this is 2.5, so a step in gives 3/5 = 0.6 and a step out gives 2/5 = 0.4.
    const double fifths = imgViewMouseSnapped(5.0 * s);
    if (fifths < 5.0) {
        next = in ? (std::floor(fifths) + 1.0) / 5.0 : (std::ceil(fifths) - 1.0) / 5.0;
    } else {
        // At exactly 1 the halves apply in both directions: in gives 1.5, out gives 0.5. From 1.3
        // (2.6 halves) a step out lands on 1.
        const double halves = imgViewMouseSnapped(2.0 * s);
        next = in ? (std::floor(halves) + 1.0) / 2.0 : (std::ceil(halves) - 1.0) / 2.0;
    }
    SetScale(next);
}

// The result tells mousePressEvent whether a drag and a release should follow. Zoom clicks and the
// size question finish within the press and return false, so later moves with the button held and
// the release do nothing.
bool KiriImgView::Event_MouseDown(int32_t x, int32_t y) {
    if (MouseDown(x, y)) {
        DragMode = DragByOwner;
        return true;
    }
    const sRect s = SelectionRect;
    const sRect v = ToViewRect(s);
    const sRect p = ToSourceRect({x, y, 0, 0});
    const InputState& keys = InputState::Current();
    if (keys.AsyncKeyDown(imgViewMouseSpaceBar)) {
        // Both modifiers are tested before Command alone, which would otherwise match first and
        // zoom in.
        if (keys.CommandKey() && keys.OptionKey())
            DragMode = DragZoomOut;
        else if (keys.CommandKey())
            DragMode = DragZoomIn;
        else
            DragMode = DragScroll;
    } else if (onSizeLabel(x, y)) {
        DragMode = DragSizeInput;
    } else if (Coodinates::IsIn({v.Left + 3, v.Top + 3, v.Width - 6, v.Height - 6}, x, y)) {
        // The inset of 3 on each side leaves the edges to resizing: a selection 50 wide on screen
        // can be moved by its middle 44 pixels.
        DragMode = DragMoveSelection;
    } else {
        DragMode = DragSelect;
    }
    UpdateCursor();

    switch (DragMode) {
    case DragZoomOut:
    case DragZoomIn:
        zoomStep(DragMode == DragZoomIn);
        Redraw();
        return false;
    case DragSizeInput: {
        if (Coodinates::IsIn(SelSizeArea(true), x, y)) {
            // Asked with the size from before the press; only the side whose label was hit
            // changes.
            const int32_t r = InputValue(QStringLiteral("w"), s.Width);
            if (r > 0) SelectionRect.Width = r;
        } else {
            const int32_t r = InputValue(QStringLiteral("h"), s.Height);
            if (r > 0) SelectionRect.Height = r;
        }
        // A typed size may reach past the picture: with Left 80 in a picture 100 wide, a width of
        // 50 becomes 20.
        SelectionRect = Coodinates::sRectAnd(SelectionRect, ImageSourceRect());
        emit SelChanged();
        Redraw();
        return false;
    }
    case DragScroll:
        // Scrolling keeps this point in view coordinates, while the other gestures here store
        // picture pixels in it.
        PDragStart = {x, y};
        GuideX = GuideY = -1;
        return true;
    case DragMoveSelection:
        // The grab offset inside the selection, which dragMoveStep subtracts again: pressed at 120
        // with Left 100 it is 20, so a pointer at 150 puts Left at 130.
        PDragStart = {p.Left - s.Left, p.Top - s.Top};
        GuideX = GuideY = -1;
        return true;
    default:
        break;
    }
    SelectionLockW = false;
    SelectionLockH = false;
    const EdgeBands e = edgeBands(v, x, y);
    // Corners come before single edges because a corner also sets both of its edge flags.
    // PDragStart becomes the opposite corner, which stays fixed: for a selection at 10,10 of 30 x
    // 20, dragging the top left corner anchors at 40,30.
    if (e.L && e.T) {
        PDragStart = {s.Left + s.Width, s.Top + s.Height};
    } else if (e.L && e.B) {
        PDragStart = {s.Left + s.Width, s.Top};
    } else if (e.R && e.T) {
        PDragStart = {s.Left, s.Top + s.Height};
    } else if (e.R && e.B) {
        PDragStart = {s.Left, s.Top};
    } else if (e.L) {
        // A side edge changes the width only. PDragStart.Y keeps its old value, which
        // dragSelectStep does not read under this lock.
        SelectionLockH = true;
        PDragStart.X = s.Left + s.Width;
    } else if (e.R) {
        SelectionLockH = true;
        PDragStart.X = s.Left;
    } else if (e.T) {
        SelectionLockW = true;
        PDragStart.Y = s.Top + s.Height;
    } else if (e.B) {
        SelectionLockW = true;
        PDragStart.Y = s.Top;
    } else {
        SelectionRect = {p.Left, p.Top, 0, 0};
        PDragStart = {p.Left, p.Top};
    }
    emit SelChanged();
    return true;
}

// Rebuilds the selection from the fixed anchor and the pointer at each step, so nothing
// accumulates between steps. A locked axis keeps the values SelectionRect already has.
void KiriImgView::dragSelectStep(int32_t x, int32_t y) {
    const sRect p = ToSourceRect({x, y, 0, 0});
    sRect r;
    if (!SelectionLockW) {
        r.Left = PDragStart.X;
        r.Width = p.Left - r.Left;
    }
    if (!SelectionLockH) {
        r.Top = PDragStart.Y;
        r.Height = p.Top - r.Top;
    }
    if (InputState::Current().ShiftKey() && !SelectionLockW && !SelectionLockH) {
        // The smaller as signed numbers, not by magnitude: +40/-30 gives -30 both ways.
        const int32_t side = std::min(r.Width, r.Height);
        r.Width = side;
        r.Height = side;
    }
    // Dragging back past the anchor gives negative sizes: anchor 40 and pointer 10 make a width of
    // -30, normalized to Left 10, width 30. Clipping comes after the Shift square, so at the
    // picture's border the result can be narrower one way.
    const sRect c = Coodinates::sRectAnd(Coodinates::sRectNormalize(r), ImageSourceRect());
    if (!SelectionLockW) {
        SelectionRect.Left = c.Left;
        SelectionRect.Width = c.Width;
    }
    if (!SelectionLockH) {
        SelectionRect.Top = c.Top;
        SelectionRect.Height = c.Height;
    }
}

void KiriImgView::dragMoveStep(int32_t x, int32_t y) {
    const sRect p = ToSourceRect({x, y, 0, 0});
    sRect s = SelectionRect;
    s.Left = p.Left - PDragStart.X;
    s.Top = p.Top - PDragStart.Y;
    const sRect i = ImageSourceRect();
    // Holds the whole selection inside the picture without resizing it: 30 wide in a picture of
    // 100, Left stays within 0 to 70.
    s.Left = Math::BetweenInt(s.Left, 0, i.Width - s.Width);
    s.Top = Math::BetweenInt(s.Top, 0, i.Height - s.Height);
    SelectionRect = s;
}

// The picture follows the hand: a pointer moved 5 to the right lowers the horizontal scroll by 5.
void KiriImgView::dragScrollStep(int32_t x, int32_t y) {
    SetScrollX(ScrollX() + PDragStart.X - x);
    SetScrollY(ScrollY() + PDragStart.Y - y);
}

void KiriImgView::Event_MouseDrag(int32_t x, int32_t y) {
    switch (DragMode) {
    case DragByOwner:
        emit MouseDrag(x, y);
        return;
    case DragSelect:
        dragSelectStep(x, y);
        emit SelChanged();
        break;
    case DragScroll:
        dragScrollStep(x, y);
        // The scroll step is relative to the previous one, so the start must advance, or the same
        // distance would be added again.
        PDragStart = {x, y};
        break;
    case DragMoveSelection:
        dragMoveStep(x, y);
        break;
    default:
        break;
    }
    UpdateGrid(x, y);
    Redraw();
}

void KiriImgView::Event_MouseUp(int32_t x, int32_t y) {
    switch (DragMode) {
    case DragByOwner:
        emit MouseUp(x, y);
        DragMode = DragSelect;
        return;
    case DragSelect:
        // Repeated at the release point, which may differ from the last drag position.
        dragSelectStep(x, y);
        // Both sides must be this small for the press to count as a click that drops the
        // selection; a strip 1 wide and 5 high stays.
        if (SelectionRect.Width <= 1 && SelectionRect.Height <= 1) {
            SelectionRect.Width = 0;
            SelectionRect.Height = 0;
            GuideX = GuideY = -1;
        }
        emit SelChanged();
        break;
    case DragScroll:
        dragScrollStep(x, y);
        break;
    case DragMoveSelection:
        dragMoveStep(x, y);
        break;
    default:
        break;
    }
    UpdateGrid(x, y);
    UpdateCursor();
    Redraw();
}

void KiriImgView::Event_MouseMove(int32_t x, int32_t y) {
    if (UpdateGrid(x, y)) Redraw();
    UpdateCursor();
}

void KiriImgView::UpdateCursor() {
    const InputState& keys = InputState::Current();
    // While the button is down the cursor keeps its shape, apart from the open hand closing, so a
    // drag across edges or labels does not make it flicker.
    if (keys.MouseDown()) {
        if (m_cursorKind == CursorKind::HandOpen) setCursorKind(CursorKind::HandClosed);
        return;
    }
    const QPoint at = mapFromGlobal(keys.PointerPosition());
    const int32_t x = at.x();
    const int32_t y = at.y();
    const sRect v = ToViewRect(SelectionRect);
    const EdgeBands e = edgeBands(v, x, y);
    const bool space = keys.AsyncKeyDown(imgViewMouseSpaceBar);
    const bool selected = SelectionRect.Width >= 1 && SelectionRect.Height >= 1;
    CursorKind kind = CursorKind::StandardPointer;
    // The first match wins: space bar gestures, then corners before sides, then the size labels,
    // the selection's inside and last the picture.
    if (space && keys.CommandKey() && keys.OptionKey())
        kind = CursorKind::MagnifySmaller;
    else if (space && keys.CommandKey())
        kind = CursorKind::MagnifyLarger;
    else if (space)
        kind = CursorKind::HandOpen;
    else if ((e.L && e.T) || (e.R && e.B))
        kind = CursorKind::ArrowNorthwestSoutheast;
    else if ((e.R && e.T) || (e.L && e.B))
        kind = CursorKind::ArrowNortheastSouthwest;
    else if (e.L || e.R)
        kind = CursorKind::ArrowEastWest;
    else if (e.T || e.B)
        kind = CursorKind::ArrowNorthSouth;
    else if (onSizeLabel(x, y))
        kind = CursorKind::FingerPointer;
    else if (selected && Coodinates::IsIn(v, x, y))
        kind = CursorKind::HandOpen;
    else if (_Image && Coodinates::IsIn(ImageArea(), x, y))
        kind = CursorKind::CrossHair;
    setCursorKind(kind);
}

void KiriImgView::setCursorKind(CursorKind kind) {
    if (kind == m_cursorKind) return;
    m_cursorKind = kind;
    ++m_cursorAssignments;
    setCursor(KiriImgViewCursors::CursorOf(kind));
}

// ---- Qt events ----

void KiriImgView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    // Set before the press is handled, because handling it can open a dialog that takes the
    // release.
    m_buttonHeld = true;
    m_pressTaken = Event_MouseDown(p.x(), p.y());
}

void KiriImgView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // A release that went elsewhere (a dialog opened by the press) ends the press here.
    if (m_buttonHeld && !event->buttons().testFlag(Qt::LeftButton)) m_buttonHeld = m_pressTaken = false;
    // A press that was not taken matches neither branch, so its moves are dropped until the button
    // is up.
    if (!m_buttonHeld)
        Event_MouseMove(p.x(), p.y());
    else if (m_pressTaken)
        Event_MouseDrag(p.x(), p.y());
}

void KiriImgView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_buttonHeld = false;
    if (!m_pressTaken) return;
    // Cleared before the handler runs, so slots connected to MouseUp already find the press ended.
    m_pressTaken = false;
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

// The view has no keys and no wheel of its own: the window around it scrolls and zooms.
void KiriImgView::wheelEvent(QWheelEvent* event) { event->ignore(); }

void KiriImgView::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void KiriImgView::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }
