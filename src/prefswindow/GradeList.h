#pragma once
// A small single-selection list drawn as one picture: each row a text and, when it has one, an
// icon; the selected row on the selection bar (the leftmost pixel column of the project picture
// PicLBRowImg stretched over the row) with white text. No scrolling, no keyboard, no multiple
// selection. Every paint, row added and effective selection draws the whole list again, off
// screen, from one fresh row picture per row (MPicMng::NewMPicture).
//
// DefaultRowHeight, ListIndex and TextSize are plain fields: writing them redraws nothing and
// raises nothing, and a ListIndex written directly stays as written. Open() is raised by
// Event_Open, which the owner's window runs once its controls exist; Change() by every
// SelectAtIndex that changes ListIndex or asks for an index outside the rows.
// Main thread only.
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "framework/Picture.h"

class GradeList : public QWidget {
    Q_OBJECT
public:
    explicit GradeList(QWidget* parent = nullptr);

    int32_t DefaultRowHeight = 36;
    int32_t ListIndex = 0;
    int32_t TextSize = 16;

    // Appends a row (the icon may be null) and redraws; the selection is not touched.
    void AddRow(const QString& text, const PicturePtr& icon);
    void AddRow(const QString& text);
    // Selects the row, or clears the selection for an index outside the rows (-1); the same
    // index as ListIndex does nothing.
    void SelectAtIndex(int32_t index);
    int32_t Count() const { return static_cast<int32_t>(m_textList.size()); }
    QString TextAt(int32_t index) const;

    // A row height below 1 becomes 36, then Open() is raised.
    void Event_Open();
    // The row under a point (y / DefaultRowHeight, fraction dropped), then SelectAtIndex.
    void Event_MouseDown(int32_t x, int32_t y);

    // The picture of one row; null when none can be made.
    PicturePtr GetImg(int32_t index);
    // Where a row's text starts: 10 without an icon, icon width + 12 beside one.
    static int32_t TextLeft(const PicturePtr& icon);
    // The list as last drawn, and how many times it was drawn (tests).
    const QImage& Composed() const { return m_composed; }
    int RedrawCount() const { return m_redraws; }

signals:
    void Open();
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Redraw();
    void Compose();

    std::vector<PicturePtr> m_iconList;
    QStringList m_textList;
    QImage m_composed;
    int m_redraws = 0;
};
