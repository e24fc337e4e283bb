/*
 * Prepares the about art in two stages and supplies the labels the feedback windows are built
 * from. A pool job reads and converts the image, and the main thread later joins that job and
 * makes the pixmap, because pixmaps belong to the GUI thread. The link label fits itself to its
 * text when shown, and its painting falls back to elided text where the parent had too little
 * room.
 */
#include "feedback/FeedbackWidgets.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "framework/Fonts.h"
#include "framework/Graphics.h"
#include "framework/ParallelJobs.h"
#include "model/ProjectPictures.h"

namespace {
// The about art read and put in the pixmap's own format on the program's pool, so the first-run
// window, shown while the program starts, finds it ready.
struct AboutArtPreparing {
    ParallelJobs::Group worker;  // main thread only
    bool started = false;        // main thread only
    QImage image;                // the job's, read once it has ended

    // The job writes into image, which is destroyed before worker because members go in reverse
    // order; waiting here keeps the job from writing into a dead image.
    ~AboutArtPreparing() { Join(); }
    void Join() {
        worker.Wait();
        started = false;
    }
};

AboutArtPreparing& ArtPreparing() {
    static AboutArtPreparing preparing;
    return preparing;
}

// The art as the raster pixmap keeps it: opaque pictures without their alpha channel, the others
// premultiplied, so that making the pixmap neither scans nor converts it.
QImage PixmapReadyArt() {
    // Runs on the pool or, when nothing was prepared, on the main thread, so it deals in QImage
    // only and leaves the pixmap to AboutArt.
    const PicturePtr art = ProjectPictures::tavra420about();
    if (!art) return QImage();
    const QImage& image = art->Image();
    if (!image.hasAlphaChannel()) return image;
    const bool opaque = ImageIsOpaque(image);
    return image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}
}  // namespace

namespace FeedbackWidgets {

void PrepareAboutArt() {
    AboutArtPreparing& preparing = ArtPreparing();
    // The order of the two tests matters: while started is set the job may be writing image, so
    // image is looked at only once started is false.
    if (preparing.started || !preparing.image.isNull()) return;
    preparing.started = true;
    preparing.worker.Start([&preparing] {
        preparing.image = PixmapReadyArt();
        // The splash's other picture.
        (void)ProjectPictures::PicTwitter();
    });
}

QPixmap AppIconPicture() {
    QPixmap picture(64, 64);
    picture.fill(QColor(0xEE, 0xEE, 0xEE));
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        QPainter painter(&picture);
        icon.paint(&painter, QRect(0, 0, 64, 64));
    }
    return picture;
}

QPixmap AboutArt() {
    // Never destroyed: a pixmap must not outlive the application object.
    static QPixmap* kept = new QPixmap;
    if (kept->isNull()) {
        AboutArtPreparing& preparing = ArtPreparing();
        // Joining first makes image readable here; with no job started there is nothing to wait
        // for.
        preparing.Join();
        // Taking the image out leaves no second copy of the art behind once the pixmap exists.
        QImage image = std::exchange(preparing.image, QImage());
        // Covers art that was not prepared or could not be read by the job. If this attempt yields
        // null too, kept stays null and the next call tries again.
        if (image.isNull()) image = PixmapReadyArt();
        // PixmapReadyArt has already settled whether the picture is opaque, so the scan for it is
        // skipped.
        if (!image.isNull()) *kept = QPixmap::fromImage(std::move(image), Qt::NoOpaqueDetection);
    }
    return *kept;
}

QColor TextColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

void SetTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QString ShownText(QString text) {
    // Pairs go first: "a\r\nb" becomes "a\nb", whereas replacing single carriage returns first
    // would give two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(13), QChar(10));
    return text;
}

QLabel* PlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* SystemLabel(const QString& text, int pixelSize, bool bold, bool wrap, QWidget* parent) {
    QLabel* label = PlainLabel(text, parent);
    label->setFont(FrameworkFont(QStringLiteral("System"), pixelSize, bold));
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace FeedbackWidgets

FeedbackLinkLabel::FeedbackLinkLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    FeedbackWidgets::SetTextColor(this, LinkColor());
}

bool FeedbackLinkLabel::TextFits() const {
    return fontMetrics().horizontalAdvance(text()) <= contentsRect().width();
}

void FeedbackLinkLabel::FitToText() {
    const QWidget* parent = parentWidget();
    const QRect r = geometry();
    // The missing width is the text plus the label's own margins less the present width: a text of
    // 120 in a label 100 wide with 96 inside lacks 120 + 4 - 100 = 24.
    int lack = fontMetrics().horizontalAdvance(text()) + (width() - contentsRect().width()) - r.width();
    // A label placed outside its parent (kept there, out of sight) stays as it is.
    if (parent && !isWindow() && lack > 0 && r.left() >= 0 && r.right() < parent->width()) {
        const int room = parent->width();
        int left = r.left(), right = r.right();
        auto toLeft = [&] {
            const int d = std::max(0, std::min(lack, left));
            left -= d;
            lack -= d;
        };
        // QRect::right() is the last column inside the rectangle, so the parent's last usable
        // column is room - 1.
        auto toRight = [&] {
            const int d = std::max(0, std::min(lack, room - 1 - right));
            right += d;
            lack -= d;
        };
        if (alignment() & Qt::AlignHCenter) {
            // Both sides alike while both have room, so the text stays where it was centred.
            const int side = std::max(0, std::min({(lack + 1) / 2, left, room - 1 - right}));
            // Rounding up may overshoot by one: a lack of 25 gives 13 on each side and leaves -1,
            // which the clamps in toLeft and toRight turn into no move. With a parent 200 wide, a
            // label over columns 10 to 109 and a lack of 60, side is 10, then toRight adds the
            // other 40, ending at 0 to 159.
            left -= side;
            right += side;
            lack -= 2 * side;
            toLeft();
            toRight();
        } else if (alignment() & Qt::AlignRight) {
            toLeft();
            toRight();
        } else {
            toRight();
            toLeft();
        }
        setGeometry(QRect(QPoint(left, r.top()), QPoint(right, r.bottom())));
    }
    // Measured again after the resize, so a label that now fits also loses a tool tip set earlier.
    setToolTip(TextFits() ? QString() : text());
}

void FeedbackLinkLabel::showEvent(QShowEvent* event) {
    FitToText();
    QLabel::showEvent(event);
}

void FeedbackLinkLabel::paintEvent(QPaintEvent* event) {
    if (TextFits()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}

void FeedbackLinkLabel::enterEvent(QEnterEvent* event) {
    FeedbackWidgets::SetTextColor(this, HoverColor());
    QLabel::enterEvent(event);
}

void FeedbackLinkLabel::leaveEvent(QEvent* event) {
    FeedbackWidgets::SetTextColor(this, LinkColor());
    QLabel::leaveEvent(event);
}

void FeedbackLinkLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }

void FeedbackLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const QPoint p = event->position().toPoint();
    // The label that took the press also gets the release when the pointer has left it, so
    // dragging off the link before letting go cancels the click.
    if (p.x() > 0 && p.x() < width() && p.y() > 0 && p.y() < height()) emit Activated();
}
