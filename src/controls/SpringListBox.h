#pragma once
// A tree list that takes part in drag and drop the way a folder list does: while something is
// dragged over it the row under the pointer is highlighted (selected), and when the pointer
// rests on a row longer than SpringDelayMillSec with the drag still going, that row springs open:
// it is expanded, Change and DragSpring are raised and it stays highlighted, so that a folder
// tree can open the folder under the pointer and the user can drop deeper.
//
// Rows: a row is a visible line in display order (children of expanded rows count, from 0);
// -1 is no row. The row under a point is found with the view's own indexAt, never with recorded
// row heights, so rows that were never painted are found as well. The list is a view: its rows
// come from whatever model it is given (a tree list of many thousands of rows makes none of them
// before they are shown).
//
// The rest: measured on the injectable Clock from the last pointer movement. A repeating 10 ms
// timer (restarted by every movement, stopped by the drop, by the drag leaving and by a spring)
// checks it, so the drag handler itself never waits. A rest exactly as long as the delay does
// not spring, a longer one springs once; no row under the pointer never springs.
//
// Change is raised for every selection change except those made while a drag is over the list
// (the highlight following the pointer), plus once for each spring. The hooks answering a
// Boolean are virtual; the other events are signals. The drop changes no selection; accepting
// drags at all is the owner's choice (setAcceptDrops), on by default. Main thread only.
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <cstdint>

class QMimeData;

class SpringListBox : public QTreeView {
    Q_OBJECT
public:
    explicit SpringListBox(QWidget* parent = nullptr);
    ~SpringListBox() override;

    // How long the pointer must rest on a row during a drag before it springs, in milliseconds.
    int32_t SpringDelayMillSec = 1000;
    // Put the selection of the drag's entry back when the drag leaves.
    bool ShouldRestoreOnDragExit = false;

    // The first selected row, or -1; setting -1 clears the selection.
    int32_t ListIndex() const;
    void SetListIndex(int32_t row);
    // The number of visible rows.
    int32_t ListCount() const;
    // The index of a visible row (column 0), or an invalid one.
    QModelIndex IndexAtRow(int32_t row) const;
    // The row of an index, or -1 when it is not visible (invalid, or under a collapsed parent).
    int32_t RowOfIndex(const QModelIndex& index) const;
    // The row under a y in viewport coordinates, or -1 (above the top, below the last row).
    int32_t RowAtY(int32_t y) const;

    // One check of the rest (what the rest timer runs); public so tests can step it by hand.
    void CheckSpring();
    bool IsWaitingForSpring() const { return m_restTimer.isActive(); }
    bool IsOnDragOver() const { return m_isOnDragOver; }

    // Follows the selection of each model it is given.
    void setModel(QAbstractItemModel* model) override;

signals:
    void DragSpring(const QMimeData* item, int32_t row);
    void Change();
    void DragExit(const QMimeData* item, int32_t action);
    // row: the row under the pointer at the drop, -1 for none.
    void DropObject(const QMimeData* item, int32_t row, int32_t action);

protected:
    // Before the default drawing of each row; true: the hook painted the background, and the
    // default drawing leaves out its selection and alternating backgrounds.
    virtual bool Event_CellBackDropPaint(QPainter& painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index);
    // A drag entered; true refuses it. action: Qt::DropAction.
    virtual bool Event_DragEnter(const QMimeData* item, int32_t action);

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnSelectionChanged();
    QModelIndex FirstRow() const;
    void EndDragOver();

    bool m_isOnDragOver = false;
    int32_t m_savedListIndex = -1;
    // The rest being timed: where the pointer stopped, on which row, since when.
    QPoint m_restPoint;
    bool m_hasRestPoint = false;
    int32_t m_restRow = -1;
    bool m_restSprung = false;
    double m_restStart = 0;
    QTimer m_restTimer;
    QPointer<QMimeData> m_dragData;
    int32_t m_dragAction = 0;
    // Selection changes inside SetListIndex are reported once, at its end.
    int m_selectionBatch = 0;
    bool m_selectionChangedInBatch = false;
};
