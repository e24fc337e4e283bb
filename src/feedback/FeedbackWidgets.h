#pragma once
// Pieces the feedback windows share: the application's icon on its light-grey square, and the
// link label of the splash and the about box. Main thread only.
#include <QColor>
#include <QLabel>
#include <QPixmap>

namespace FeedbackWidgets {
// 64 × 64, filled with (0xEE, 0xEE, 0xEE), the application's icon drawn over it when it has one.
QPixmap AppIconPicture();
// The about art (the project picture tavra420about) as a pixmap, made once; null while the
// picture cannot be read.
QPixmap AboutArt();
// Reads the about art (and the splash's other picture) on a thread of its own, for a window that
// is about to show it; AboutArt waits for it. Main thread.
void PrepareAboutArt();
// A label's text colour.
QColor TextColor(const QLabel* label);
void SetTextColor(QLabel* label, const QColor& color);
// Carriage returns as the line breaks a label shows.
QString ShownText(QString text);
// A label that shows its text as plain text: texts from the server or the user never turn into
// markup.
QLabel* PlainLabel(const QString& text, QWidget* parent);
// A plain label in the "System" font at the given pixel size, aligned left and top (the report
// windows' labels).
QLabel* SystemLabel(const QString& text, int pixelSize, bool bold, bool wrap, QWidget* parent);
}  // namespace FeedbackWidgets

// A link: pointing-hand cursor, the link colour (50, 101, 152), (250, 60, 20) while the pointer is
// over it. A press is taken so that its release comes here; Activated is raised for a release
// strictly inside the label (0 < x < width, 0 < y < height).
// The links show addresses on the maker's server, which is a setting: when shown, a label too
// narrow for its text widens within its parent, first about its centre when centred, else away
// from its aligned side, then wherever its parent has room; a text that still does not fit is
// drawn elided in the middle, whole in the tool tip. text() stays the whole text.
class FeedbackLinkLabel : public QLabel {
    Q_OBJECT
public:
    static QColor LinkColor() { return QColor(50, 101, 152); }
    static QColor HoverColor() { return QColor(250, 60, 20); }

    explicit FeedbackLinkLabel(const QString& text, QWidget* parent = nullptr);

    // Widens the label for its text as described above (done when it is shown).
    void FitToText();
    // Whether the whole text fits the label's width.
    bool TextFits() const;

signals:
    void Activated();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
