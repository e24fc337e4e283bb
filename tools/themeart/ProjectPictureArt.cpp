/*
 * Makes each picture from one row of a static table that pairs a file name with a size, a form and
 * a drawing function. A name is looked up, its function paints on a transparent canvas, and the
 * form decides how that canvas becomes the result: kept, flattened or reduced to its coverage. A
 * picture and its mask are separate rows, so their outlines agree only while both rows draw the
 * same shape at the same size. The search field's pieces bypass the canvas and come from
 * RoundedFieldPiece. Writing a folder uses the same lookup, so a new row is listed, drawn and
 * written without further changes.
 */
#include "themeart/ProjectPictureArt.h"

#include "themeart/ItemPictureArt.h"
#include "themeart/ArtPixels.h"
#include "themeart/RoundedFieldArt.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <vector>

namespace ThemeArt {

namespace {

using Draw = std::function<void(QPainter&)>;

constexpr int kProjectJpegQuality = 92;

// How the file holds its picture.
enum class Form {
    Alpha,   // ARGB with transparency
    OnWhite, // opaque: the artwork over white (its mask is another file)
    Mask,    // grey: the artwork's coverage, white transparent, black opaque
    Opaque,  // opaque artwork that fills its whole area
    Pixels,  // made pixel by pixel elsewhere (the search field's pieces), not painted here
};

// One row of the table. The width and height size the canvas that draw paints on, and the drawing
// functions hold matching numbers of their own, so both must change together. A Pixels row has a
// null draw, and its size is not read.
struct ProjectArt {
    const char* file;
    int width;
    int height;
    Form form;
    Draw draw;
};

// The fill is needed because a new QImage holds uninitialised pixels, and whatever draw leaves
// untouched must count as transparent. Calling an empty draw would throw std::bad_function_call,
// so Pixels rows must not get here. Each call makes a fresh painter, so transforms and pens set by
// one drawing cannot reach the next.
QImage Canvas(int width, int height, const Draw& draw) {
    QImage art(width, height, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return art;
}

QImage Shaped(const ProjectArt& row) {
    if (row.form == Form::Pixels) return RoundedFieldPiece(QLatin1String(row.file));
    const QImage art = Canvas(row.width, row.height, row.draw);
    switch (row.form) {
    case Form::Alpha: return art;
    // This drops the alpha without blending: a pixel the drawing left transparent would come out
    // black, not white. The form therefore suits only drawings that fill their whole canvas.
    case Form::Opaque: return art.convertToFormat(QImage::Format_RGB32);
    // Edges blend with the white: a black pixel of alpha 128 becomes a grey of about 127.
    case Form::OnWhite: {
        QImage out(art.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        p.drawImage(0, 0, art);
        return out;
    }
    case Form::Pixels: return art;
    case Form::Mask: {
        QImage out(art.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < art.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(art.constScanLine(y));
            // The row pointer is fetched anew for each line because QImage pads rows to four
            // bytes: a grey row 150 pixels wide takes 152.
            uchar* level = out.scanLine(y);
            // Only alpha counts, so the colours used in a mask row do not matter. Alpha 255 gives
            // 0, alpha 64 gives 191 and alpha 0 gives 255.
            for (int x = 0; x < art.width(); ++x) level[x] = uchar(255 - qAlpha(in[x]));
        }
        return out;
    }
    }
    return art;
}

// Round caps reach half the width past each end: a stroke of width 4 from y 14 to 24 covers 12 to
// 26.
QPen Stroke(QColor colour, qreal width) { return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// ---- Status icons: a disc, an octagon or a triangle with a white sign, at any side ----------

enum class Sign { Ok, Stop, Warn, Info };

// The shapes are laid out on a 32 x 32 grid and scaled to the side: at 16 the factor is 0.5, so a
// stroke of 4 becomes 2 pixels wide. The scale stays on the painter, so a second call on the same
// painter would shrink or grow again.
void StatusArt(QPainter& p, Sign sign, int side) {
    const qreal s = side / 32.0;
    p.scale(s, s);
    p.setPen(Qt::NoPen);
    switch (sign) {
    case Sign::Ok:
        p.setBrush(QColor(46, 160, 67));
        p.drawEllipse(QRectF(1, 1, 30, 30));
        p.setPen(Stroke(Qt::white, 4));
        p.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 10.5)}));
        break;
    case Sign::Stop: {
        QPolygonF octagon;
        for (QPointF pt : {QPointF(10, 1), QPointF(22, 1), QPointF(31, 10), QPointF(31, 22), QPointF(22, 31),
                           QPointF(10, 31), QPointF(1, 22), QPointF(1, 10)})
            octagon << pt;
        p.setBrush(QColor(200, 40, 40));
        p.drawPolygon(octagon);
        p.setPen(Stroke(Qt::white, 4));
        p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
        p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
        break;
    }
    case Sign::Warn:
        p.setBrush(QColor(240, 180, 20));
        // A pen in the fill's own colour rounds the corners and adds one unit all round, so the
        // tip at y 2 reaches y 1 and the base at 29 reaches 30, still inside the grid.
        p.setPen(Stroke(QColor(240, 180, 20), 2));
        p.drawPolygon(QPolygonF({QPointF(16, 2), QPointF(30.5, 29), QPointF(1.5, 29)}));
        p.setPen(Stroke(QColor(40, 30, 0), 3.5));
        p.drawLine(QPointF(16, 11), QPointF(16, 19.5));
        // With the 3.5 wide pen left on, the dot's radius would grow from 2 to 3.75.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 30, 0));
        p.drawEllipse(QPointF(16, 24.5), 2, 2);
        break;
    case Sign::Info:
        p.setBrush(QColor(40, 110, 210));
        p.drawEllipse(QRectF(1, 1, 30, 30));
        p.setPen(Stroke(Qt::white, 4));
        p.drawLine(QPointF(16, 14), QPointF(16, 24));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 8.5), 2.4, 2.4);
        break;
    }
}

// Captures by value, so the function stays valid in the static table after this call has returned.
Draw StatusDraw(Sign sign, int side) {
    return [sign, side](QPainter& p) { StatusArt(p, sign, side); };
}

// ---- 128 x 128 pictures; the file model's item pictures come from its ItemPictureArt -------

void SearchArt(QPainter& p) {
    // A magnifying glass over a folder's tab.
    p.setPen(QPen(QColor(120, 100, 40), 2));
    p.setBrush(QColor(240, 200, 90));
    p.drawRoundedRect(QRectF(8, 30, 112, 84), 8, 8);
    // The handle starts about 28.3 from the lens centre, right on the ring of radius 28. The lens
    // is drawn after it so that the ring covers the joint.
    p.setPen(Stroke(QColor(60, 60, 70), 12));
    p.drawLine(QPointF(78, 84), QPointF(108, 114));
    p.setPen(QPen(QColor(60, 60, 70), 7));
    p.setBrush(QColor(210, 230, 250, 220));
    p.drawEllipse(QPointF(58, 64), 28, 28);
}

// ---- Small controls ----------------------------------------------------------------------------

void LockArt(QPainter& p, bool locked) {
    p.setPen(Stroke(QColor(90, 90, 100), 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    // The shackle is 7 wide. Locked, it spans 4.5 to 11.5, centred on the body's 2.5 to 13.5.
    // Unlocked, it moves to 8.5 to 15.5 over a body ending at 11.5, so only its left leg meets the
    // body and the right one ends in the air at y 6.
    const qreal left = locked ? 4.5 : 8.5;
    shackle.moveTo(left, 8);
    shackle.lineTo(left, 5.5);
    // The sweep of -180 goes clockwise from the left side over the top; a positive one would bend
    // the bow downwards.
    shackle.arcTo(QRectF(left, 1.5, 7, 7), 180, -180);
    shackle.lineTo(left + 7, locked ? 8 : 6);
    p.drawPath(shackle);
    p.setPen(QPen(QColor(130, 100, 20), 1));
    p.setBrush(QColor(230, 185, 60));
    // Drawn last, so the body hides the ends of the legs that reach y 8, below its top at 7.5.
    p.drawRoundedRect(QRectF(2.5, 7.5, locked ? 11 : 9, 7.5), 1.5, 1.5);
}

// Both samples share one hill outline; the flag changes the colours and the sun's place. The
// second sun, centred at (30, 62), lies partly behind the peak at (30, 55), so the hills must be
// painted after it.
void SlideSampleArt(QPainter& p, bool second) {
    QLinearGradient sky(0, 0, 0, 100);
    sky.setColorAt(0, second ? QColor(250, 170, 90) : QColor(90, 160, 230));
    sky.setColorAt(1, second ? QColor(120, 60, 140) : QColor(200, 230, 250));
    p.fillRect(QRect(0, 0, 100, 100), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(second ? QColor(255, 230, 150) : QColor(255, 240, 170));
    p.drawEllipse(second ? QPointF(30, 62) : QPointF(74, 24), 13, 13);
    p.setBrush(second ? QColor(40, 50, 90) : QColor(70, 140, 70));
    p.drawPolygon(QPolygonF({QPointF(0, 100), QPointF(0, 70), QPointF(30, 55), QPointF(60, 72), QPointF(100, 50),
                             QPointF(100, 100)}));
}

// The photo frames stand at (centreX, centreY), side wide. The about box and the splash write
// their brown texts right of x 196 over this art: theirs is light paper with the frames in the
// strip left of the texts.
void AboutArt(QPainter& p, int width, int height, double centreX, double centreY, int side, bool paper = false) {
    QLinearGradient back(0, 0, 0, height);
    back.setColorAt(0, paper ? QColor(252, 249, 242) : QColor(28, 46, 84));
    back.setColorAt(1, paper ? QColor(232, 221, 202) : QColor(96, 140, 190));
    p.fillRect(QRect(0, 0, width, height), back);
    p.setPen(Qt::NoPen);
    // Overlapping photo frames, a motif of a picture browser.
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(centreX, centreY);
        // Moving before turning makes each frame rotate about its own centre, by -12, 0 and 12
        // degrees. A side of 120 turned by 12 reaches about 71 from the centre, so with centreX 98
        // the frames end near x 169, clear of the texts at 196.
        p.rotate(-12 + 12 * i);
        p.setBrush(QColor(250, 250, 245));
        p.drawRect(QRectF(-side / 2.0, -side / 2.0, side, side));
        // The hues are 200, 250 and 300; the remainder matters only if more frames are added.
        p.setBrush(QColor::fromHsv((200 + 50 * i) % 360, 120, 220));
        p.drawRect(QRectF(-side / 2.0 + 6, -side / 2.0 + 6, side - 12, side - 12));
        p.restore();
    }
}

void TwitterArt(QPainter& p) {
    // A speech bubble: the about window's link to the maker's news.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 150, 230));
    p.drawRoundedRect(QRectF(0, 0, 32, 32), 6, 6);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5, 7, 22, 15));
    // The tail's two upper corners lie inside the ellipse, and both are white without an outline,
    // so they join into one shape.
    p.drawPolygon(QPolygonF({QPointF(9, 19), QPointF(8, 27), QPointF(15, 21)}));
}

// The colour changes only downwards, so all columns are equal and the strip can be widened without
// a seam.
void RowArt(QPainter& p) {
    QLinearGradient row(0, 0, 0, 18);
    row.setColorAt(0, QColor(92, 150, 230));
    row.setColorAt(1, QColor(42, 100, 200));
    p.fillRect(QRect(0, 0, 4, 18), row);
}

// The 36 here must match the height in the table: rows below the filled area would stay
// transparent and turn black in the Opaque form.
void ShadowArt(QPainter& p) {
    QLinearGradient shade(0, 0, 0, 36);
    shade.setColorAt(0, QColor(150, 150, 150));
    shade.setColorAt(1, QColor(225, 225, 225));
    p.fillRect(QRect(0, 0, 4, 36), shade);
}

// A tab of the picture window: rounded top corners, 150 x 36 (shorter tabs use its top part).
void TabArt(QPainter& p, QColor top, QColor bottom) {
    QLinearGradient fill(0, 0, 0, 36);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    QPainterPath tab;
    // The half-pixel coordinates centre the one-pixel pen on whole pixels, so the straight edges
    // stay sharp: x 0.5 fills column 0 and 149.5 fills column 149. The path is left open, so the
    // outline has no bottom line, while the fill still closes along y 36.
    tab.moveTo(0.5, 36);
    tab.lineTo(0.5, 6);
    tab.quadTo(0.5, 0.5, 6, 0.5);
    tab.lineTo(144, 0.5);
    tab.quadTo(149.5, 0.5, 149.5, 6);
    tab.lineTo(149.5, 36);
    p.setPen(QPen(QColor(140, 140, 140), 1));
    p.setBrush(fill);
    p.drawPath(tab);
}

// Back and Prev are matched whole. Other kinds are read by their ends: a trailing 2 gives white
// squares on a blue plate, a leading Single gives one square, and anything else gives four, so a
// misspelt kind draws the four squares.
void ButtonArt(QPainter& p, const QString& kind) {
    const QColor ink(70, 72, 80);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    if (kind == QLatin1String("Back")) {
        p.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(11, 3), QPointF(11, 15)}));
        p.drawRect(QRectF(10, 7, 5, 4));
    } else if (kind == QLatin1String("Prev")) {
        // Forward in the history: the back arrow's very pixels, pointing the other way.
        QImage back(18, 18, QImage::Format_ARGB32_Premultiplied);
        back.fill(Qt::transparent);
        QPainter backPainter(&back);
        // The hints are copied so that the arrow gets the same antialiasing as the Back button.
        // The nested call takes the first branch, so the recursion ends there.
        backPainter.setRenderHints(p.renderHints());
        ButtonArt(backPainter, QStringLiteral("Back"));
        backPainter.end();
        // Flips left to right only: the tip at x 4 lands at x 14 in the 18 pixel width.
        p.drawImage(0, 0, back.mirrored(true, false));
    } else {
        const bool down = kind.endsWith(QLatin1Char('2'));
        if (down) {
            p.setBrush(QColor(60, 110, 200));
            p.drawRoundedRect(QRectF(0, 0, 18, 18), 3, 3);
            p.setBrush(Qt::white);
        }
        if (kind.startsWith(QLatin1String("Single"))) {
            p.drawRect(QRectF(4, 4, 10, 10));
        } else {
            // The squares cover 3 to 8 and 10 to 15 on each axis, which leaves a gap of 2 and an
            // equal margin of 3 on both sides.
            for (int y : {3, 10})
                for (int x : {3, 10}) p.drawRect(QRectF(x, y, 5, 5));
        }
    }
}

// Built once, on the first call, and kept until the program ends, so the returned reference stays
// valid. The order of the rows is the order in which names are listed and files are written.
const std::vector<ProjectArt>& ProjectArtRows() {
    static const std::vector<ProjectArt> rows = {
        {"PicSlidePewview2.png", 100, 100, Form::Opaque, [](QPainter& p) { SlideSampleArt(p, true); }},
        {"PicSlidePewview1.png", 100, 100, Form::Opaque, [](QPainter& p) { SlideSampleArt(p, false); }},
        {"PicSearch.png", 128, 128, Form::Alpha, SearchArt},
        {"TavraFilePicNotFound.png", 128, 128, Form::Alpha, ItemPictureArt::NotFound},
        {"TavraFilePicTrashE.png", 128, 128, Form::OnWhite, [](QPainter& p) { ItemPictureArt::Bin(p, false); }},
        {"TavraFilePicTrashEMask.png", 128, 128, Form::Mask, [](QPainter& p) { ItemPictureArt::Bin(p, false); }},
        {"TavraFilePicTrashF.png", 128, 128, Form::OnWhite, [](QPainter& p) { ItemPictureArt::Bin(p, true); }},
        {"TavraFilePicTrashFMask.png", 128, 128, Form::Mask, [](QPainter& p) { ItemPictureArt::Bin(p, true); }},
        {" PicLock.png", 16, 16, Form::Alpha, [](QPainter& p) { LockArt(p, true); }},
        {" PicUnLock.png", 16, 16, Form::Alpha, [](QPainter& p) { LockArt(p, false); }},
        {"tavra4about.jpg", 256, 256, Form::Opaque, [](QPainter& p) { AboutArt(p, 256, 256, 128, 76.8, 85); }},
        {"TavraFilePicComputer.png", 128, 128, Form::Alpha, ItemPictureArt::Computer},
        {"ok_mask.png", 32, 32, Form::Mask, StatusDraw(Sign::Ok, 32)},
        {"ok.png", 32, 32, Form::OnWhite, StatusDraw(Sign::Ok, 32)},
        {"stop.png", 32, 32, Form::OnWhite, StatusDraw(Sign::Stop, 32)},
        {"stop_mask.png", 32, 32, Form::Mask, StatusDraw(Sign::Stop, 32)},
        {"warn.png", 32, 32, Form::OnWhite, StatusDraw(Sign::Warn, 32)},
        {"warn_mask.png", 32, 32, Form::Mask, StatusDraw(Sign::Warn, 32)},
        {"RenamerUI_ImgWarn16.png", 16, 16, Form::OnWhite, StatusDraw(Sign::Warn, 16)},
        {"RenamerUI_ImgWarn16Mask.png", 16, 16, Form::Mask, StatusDraw(Sign::Warn, 16)},
        {"RenamerUI_ImgOK16Mask.png", 16, 16, Form::Mask, StatusDraw(Sign::Ok, 16)},
        {"RenamerUI_ImgOK16.png", 16, 16, Form::OnWhite, StatusDraw(Sign::Ok, 16)},
        {"RenamerUI_ImgStop16Mask.png", 16, 16, Form::Mask, StatusDraw(Sign::Stop, 16)},
        {"RenamerUI_ImgStop16.png", 16, 16, Form::OnWhite, StatusDraw(Sign::Stop, 16)},
        {"RenamerUI_ImgInfo.png", 32, 32, Form::OnWhite, StatusDraw(Sign::Info, 32)},
        {"RenamerUI_ImgInfo16.png", 16, 16, Form::OnWhite, StatusDraw(Sign::Info, 16)},
        {"RenamerUI_ImgInfo16Mask.png", 16, 16, Form::Mask, StatusDraw(Sign::Info, 16)},
        {"RenamerUI_ImgInfoMask.png", 32, 32, Form::Mask, StatusDraw(Sign::Info, 32)},
        {"PicRightMask.png", 16, 24, Form::Pixels, nullptr},
        {"PicLeft.png", 24, 24, Form::Pixels, nullptr},
        {"PicLeftMask.png", 24, 24, Form::Pixels, nullptr},
        {"PicMid.png", 4, 24, Form::Pixels, nullptr},
        {"PicMidMask.png", 4, 24, Form::Pixels, nullptr},
        {"PicRight.png", 16, 24, Form::Pixels, nullptr},
        {"PicLBRowImg.png", 4, 18, Form::Opaque, RowArt},
        {"PVTPicShadow.png", 4, 36, Form::Opaque, ShadowArt},
        {"PVTPicTabMask.png", 150, 36, Form::Mask, [](QPainter& p) { TabArt(p, Qt::black, Qt::black); }},
        {"PVTPicTabNormal.png", 150, 36, Form::OnWhite,
         [](QPainter& p) { TabArt(p, QColor(226, 226, 226), QColor(200, 200, 200)); }},
        {"PVTPicTabSelected.png", 150, 36, Form::OnWhite,
         [](QPainter& p) { TabArt(p, QColor(252, 252, 252), QColor(232, 236, 242)); }},
        {"PicTwitter.png", 32, 32, Form::Alpha, TwitterArt},
        {"tavra420about.png", 440, 608, Form::Opaque, [](QPainter& p) { AboutArt(p, 440, 608, 98, 330, 120, true); }},
        {"PicButtonSingle.png", 18, 18, Form::Alpha, [](QPainter& p) { ButtonArt(p, QStringLiteral("Single")); }},
        {"PicButtonBack.png", 18, 18, Form::Alpha, [](QPainter& p) { ButtonArt(p, QStringLiteral("Back")); }},
        {"PicButtonMulti.png", 18, 18, Form::Alpha, [](QPainter& p) { ButtonArt(p, QStringLiteral("Multi")); }},
        {"PicButtonPrev.png", 18, 18, Form::Alpha, [](QPainter& p) { ButtonArt(p, QStringLiteral("Prev")); }},
        {"PicButtonSingle2.png", 18, 18, Form::Alpha, [](QPainter& p) { ButtonArt(p, QStringLiteral("Single2")); }},
        {"PicButtonMulti2.png", 18, 18, Form::Alpha, [](QPainter& p) { ButtonArt(p, QStringLiteral("Multi2")); }},
    };
    return rows;
}

}  // namespace

QStringList ProjectPictureFileNames() {
    QStringList names;
    for (const ProjectArt& row : ProjectArtRows()) names << QString::fromLatin1(row.file);
    return names;
}

// Compares the whole name, case included, so "PicLock.png" without its leading space finds
// nothing. The picture is drawn anew on each call.
QImage DrawProjectPicture(const QString& fileName) {
    for (const ProjectArt& row : ProjectArtRows())
        if (fileName == QLatin1String(row.file)) return Shaped(row);
    return QImage();
}

bool DrawProjectPictures(const QString& folder, QString* error) {
    // A relative path is refused, as it would depend on the current directory, and a missing
    // folder is not created.
    if (!QDir::isAbsolutePath(folder) || !QDir(folder).exists()) {
        if (error) *error = folder + QStringLiteral(": not an existing absolute folder");
        return false;
    }
    for (const QString& name : ProjectPictureFileNames()) {
        const QString path = QDir(folder).filePath(name);
        const QImage image = DrawProjectPicture(name);
        // The ending alone picks the format, and the quality applies only to JPEG. At a failure
        // the loop stops, and the pictures already written stay in the folder.
        const bool ok = name.endsWith(QLatin1String(".jpg")) ? SaveImage(image, path, "jpg", kProjectJpegQuality, error)
                                                              : SavePng(image, path, error);
        if (!ok) return false;
    }
    return true;
}

}  // namespace ThemeArt
