/*
 * Lets a script draw into, read and switch between named pictures, and counts what its drawing and
 * its pictures cost. The host table at the end turns script calls into calls on the context, and
 * the pixel counters at the top price the drawing commands. One picture is current and a second
 * one is remembered for reads by name; both have a cached raw view of their pixels, which must be
 * bound again after anything that may change the buffer. Pen, font and colour live in the context
 * and are copied to and from a picture's graphics when the target changes. Memory for pictures
 * made or opened here is charged to the run chain and given back once they are gone.
 */
#include "scripting/TSGraphicsContext.h"

#include "framework/ColorHSV.h"
#include "foundation/MainThread.h"
#include "imaging/OSLibImages.h"
#include "scripting/TSGraphicsTestWindow.h"
#include "scripting/TavraZUScript.h"
#include "tasks/MPicMng.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {
// Key() puts this in place of an empty name, so the starting picture can be found under "" as well
// as under this text, in upper or lower case.
const QString kInitial = QStringLiteral("_Inital");
constexpr int kTestWidth = 400;
constexpr int kTestHeight = 300;
constexpr int kIconSide = 32;

// The packed form is 0xRRGGBB without alpha: red 1, green 2, blue 3 gives 0x010203. Unpack reads
// the same layout back, and the component shifts 16, 8 and 0 rely on it.
uint32_t Pack(const Color& c) { return (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue; }
Color Unpack(uint32_t v) { return Color(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); }
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// Clears one byte of the packed colour and puts the clamped value in its place. With c = 0x102030,
// shift 8 and value 300, the value becomes 255 and the result is 0x10FF30.
uint32_t WithComponent(uint32_t c, int shift, int value) {
    return (c & ~(0xFFu << shift)) | (uint32_t(Clamp255(value)) << shift);
}
// Goes to HSV and back, replacing one part on the way: 0 is hue, 1 is saturation, and another
// number is value. The conditional yields the member itself, so the assignment writes into hsv.
uint32_t WithHSV(uint32_t c, int which, double value) {
    ColorHSVValue hsv = ColorToHSV(Unpack(c));
    (which == 0 ? hsv.h : which == 1 ? hsv.s : hsv.v) = value;
    return Pack(ColorFromHSV(hsv.h, hsv.s, hsv.v));
}
double HSVPart(uint32_t c, int which) {
    const ColorHSVValue hsv = ColorToHSV(Unpack(c));
    return which == 0 ? hsv.h : which == 1 ? hsv.s : hsv.v;
}

// What a drawing command is charged: the pixels it touches inside the surface, in 64 bits and
// never below 0 (steps are one per 16 of them).

// The part of the rectangle inside a w x h area.
int64_t ClippedArea(int64_t x, int64_t y, int64_t w, int64_t h, int64_t areaW, int64_t areaH) {
    // The arguments are 64 bits wide so that x + w cannot overflow for 32-bit script values. With
    // x = -5, w = 20, y = 2, h = 4 on a 10 x 10 area, the visible part is 10 wide and 4 high,
    // which gives 40.
    if (w <= 0 || h <= 0 || areaW <= 0 || areaH <= 0) return 0;
    const int64_t cw = std::min(x + w, areaW) - std::max<int64_t>(x, 0);
    const int64_t ch = std::min(y + h, areaH) - std::max<int64_t>(y, 0);
    // Both sides are tested before multiplying, because a rectangle that misses the area both ways
    // has two negative sides and their product would be positive.
    return cw > 0 && ch > 0 ? cw * ch : 0;
}

// An outline inside its rectangle: the band of the pen's width along the visible edges, at most
// the visible rectangle.
int64_t OutlinePixels(int64_t x, int64_t y, int64_t w, int64_t h, int64_t pw, int64_t ph, int64_t areaW, int64_t areaH) {
    if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0 || areaW <= 0 || areaH <= 0) return 0;
    // A side that lies outside the area is held at 0, so that two negative sides cannot turn into
    // a positive count.
    const int64_t cw = std::max<int64_t>(0, std::min(x + w, areaW) - std::max<int64_t>(x, 0));
    const int64_t ch = std::max<int64_t>(0, std::min(y + h, areaH) - std::max<int64_t>(y, 0));
    // Two horizontal and two vertical bands, with the corners counted twice. A visible 10 x 10
    // rectangle costs 2 * (10 + 10) = 40 with a 1 x 1 pen; with a 5 x 5 pen the bands come to 200
    // and are cut to the full 100.
    return std::min(cw * ch, 2 * (cw * std::min(ph, ch) + ch * std::min(pw, cw)));
}

// A line: the points along its longer axis that can reach the area, each covering the pen
// (as much of it as fits the area), at most the whole area.
int64_t LinePixels(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t pw, int64_t ph, int64_t areaW, int64_t areaH) {
    if (pw <= 0 || ph <= 0 || areaW <= 0 || areaH <= 0) return 0;
    // A line covers one point per step along its longer axis, so that axis alone decides the
    // number of points.
    const bool xMajor = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
    const int64_t a1 = xMajor ? std::min(x1, x2) : std::min(y1, y2);
    const int64_t a2 = xMajor ? std::max(x1, x2) : std::max(y1, y2);
    const int64_t penA = xMajor ? pw : ph;
    const int64_t areaA = xMajor ? areaW : areaH;
    // The pen reaches from its point towards higher coordinates, so points from 1 - penA up to
    // areaA - 1 can still touch the area. For a line from -10 to 20 with a pen of 3 on an area of
    // 10, that is 9 - (-2) + 1 = 12 points.
    const int64_t points = std::min(a2, areaA - 1) - std::max(a1, 1 - penA) + 1;
    if (points <= 0) return 0;
    const int64_t area = areaW * areaH;
    const int64_t perPoint = std::min(pw, areaW) * std::min(ph, areaH);
    // The division is tested first so that the product is formed only when it fits in the area. On
    // 400 x 300 with a 2 x 2 pen the limit is 120000 / 4 = 30000 points; beyond that the whole
    // area is charged. perPoint is at least 1 because the empty cases have already returned.
    return points > area / perPoint ? area : std::min(area, points * perPoint);
}

// A closed outline through the points, segment by segment.
int64_t PolylinePixels(const std::vector<int32_t>& points, int64_t pw, int64_t ph, int64_t areaW, int64_t areaH) {
    // The values are x, y pairs, and an odd one at the end is ignored. The modulo below joins the
    // last point to the first; a single point becomes a segment onto itself.
    const size_t n = points.size() / 2;
    int64_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        sum += LinePixels(points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1], pw, ph, areaW, areaH);
        // One segment adds at most the area of the surface, so stopping here also keeps the sum
        // from overflowing.
        if (sum > (int64_t(1) << 60)) break;  // far beyond any budget
    }
    return sum;
}

// A filled polygon: the visible part of the points' bounding rectangle.
int64_t PolygonPixels(const std::vector<int32_t>& points, int64_t areaW, int64_t areaH) {
    // Fewer than three points enclose nothing. With three or more, the starting extremes below are
    // sure to be replaced before they are subtracted from each other.
    if (points.size() < 6) return 0;
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        x0 = std::min<int64_t>(x0, points[i]);
        x1 = std::max<int64_t>(x1, points[i]);
        y0 = std::min<int64_t>(y0, points[i + 1]);
        y1 = std::max<int64_t>(y1, points[i + 1]);
    }
    // Both end points belong to the rectangle, hence the + 1: the points (0,0), (9,0) and (9,4)
    // give 10 x 5 = 50 when fully visible.
    return ClippedArea(x0, y0, x1 - x0 + 1, y1 - y0 + 1, areaW, areaH);
}

// Text: each character's cell is taken as two text sizes square, its lines as bands of that
// height across the area from the text's start (or as wide as the wrap width), at most a cell a
// character.
int64_t TextPixels(const QString& text, int64_t x, int64_t baseline, int64_t wrapWidth, int64_t textSize, int64_t areaW,
                   int64_t areaH) {
    if (text.isEmpty() || areaW <= 0 || areaH <= 0) return 0;
    const int64_t n = text.size();
    // A size of 12 gives a cell of 24. A size of 0 or less counts as 12, and a huge one is limited
    // by the surface, since larger glyphs could not cover more of it.
    const int64_t cell = 2 * std::min<int64_t>(textSize > 0 ? textSize : 12, areaW + areaH);
    // Wrapped text is taken at its worst, one line for each character. Without wrapping, the line
    // breaks are counted instead, and a CR LF pair counts as two.
    int64_t lines = n;
    if (wrapWidth <= 0) lines = text.count(QLatin1Char('\r')) + text.count(QLatin1Char('\n')) + 1;
    // The band starts one cell to the left of the text, and wrapped text gets another cell on the
    // right, so glyphs that reach over their edges are included.
    const int64_t left = x - cell;
    const int64_t width = wrapWidth > 0 ? wrapWidth + 2 * cell : areaW - left;
    const int64_t band = ClippedArea(left, baseline - cell, width, (lines + 1) * cell, areaW, areaH);
    // Worked out in floating point because the product can pass 64 bits; it is converted back only
    // when it is below the band. "Hello" at size 12 from (10, 50) on 400 x 300 has a band of 400 x
    // 48 = 19200 but cells of 5 * 24 * 24 = 2880, so 2880 is returned.
    const double cells = double(n) * double(cell) * double(cell);
    return cells < double(band) ? int64_t(cells) : band;
}

// The style's warning and critical icons at 32 x 32, made once on the main thread.
PicturePtr IconPicture(bool stop) {
    // The two icons are shared by all contexts in the process, so the lock covers both the lookup
    // and the creation.
    static std::mutex mutex;
    static PicturePtr icons[2];
    std::lock_guard lock(mutex);
    PicturePtr& icon = icons[stop ? 1 : 0];
    // A failed attempt leaves the slot null, so the next call tries again and callers must accept
    // a null icon.
    if (!icon) {
        QImage image;
        MainThread::RunBlocking([&image, stop] {
            // Without a widget application there is no style to ask; the image stays null and no
            // icon is stored.
            if (!MainThread::HasWidgetApplication()) return;
            const QIcon qicon = QApplication::style()->standardIcon(stop ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning);
            // A QIcon may hand back a pixmap smaller than asked for, or a larger one on a
            // high-density screen, so the image is scaled to the exact size.
            image = qicon.pixmap(kIconSide, kIconSide).toImage().scaled(kIconSide, kIconSide);
        });
        if (!image.isNull()) icon = Picture::FromQImage(image.convertToFormat(QImage::Format_ARGB32));
    }
    return icon;
}
}  // namespace

// A picture passed in is stored under the initial key while the current name stays empty, and it
// is not charged to the chain. Without one, the context makes its own test picture and window.
TSGraphicsContext::TSGraphicsContext(PicturePtr picture, std::shared_ptr<ZuRunChain> chain) : m_chainRef(std::move(chain)) {
    if (picture) {
        m_dicImg.insert(Key(kInitial), picture);
        m_targetName.clear();
        m_targetP = picture;
        m_targetG = &picture->Graphics();
        Bind(m_cur, picture.get());
    } else {
        Graphics_OpenTestWindow();
    }
}

TSGraphicsContext::~TSGraphicsContext() {
    // The test window shows its picture only now that nothing draws into it any more.
    if (m_testWindow && m_testPicture) {
        // The window can be closed before the posted call runs, so it is held by a pointer that
        // turns null. The copied PicturePtr keeps the picture alive until then.
        QPointer<TSGraphicsTestWindow> window = m_testWindow;
        PicturePtr shown = m_testPicture;
        MainThread::Post([window, shown] {
            if (window) window->TakePicture(shown);
        });
    }
    // The context's own references must go before GiveBackGone, which returns memory only for
    // pictures nobody holds any more. One still held elsewhere, such as by the call posted above,
    // stays counted.
    m_dicImg.clear();
    m_targetP.reset();
    m_secondP.reset();
    m_testPicture.reset();
    GiveBackGone();
}

// Names are case-folded, so "Photo" and "PHOTO" are the same entry. Insertions, lookups and
// removals must all go through here.
QString TSGraphicsContext::Key(const QString& name) { return (name.isEmpty() ? kInitial : name).toCaseFolded(); }

PicturePtr TSGraphicsContext::Registered(const QString& name) const { return m_dicImg.value(Key(name)); }

// Clearing the view first means that a null or empty picture leaves the surface unbound rather
// than pointing at old pixels.
void TSGraphicsContext::Bind(Surface& s, Picture* picture) {
    s = Surface();
    if (!picture || picture->IsNull()) return;
    QImage& image = picture->Image();
    // The non-const bits() detaches a QImage that shares its data, so the pointer belongs to this
    // picture's own buffer. It goes stale if that buffer is replaced or detached later.
    s.bits = image.bits();
    s.bpl = image.bytesPerLine();
    s.w = image.width();
    s.h = image.height();
    // Marks a surface with one byte per pixel, which pixel access has to treat differently from a
    // colour one.
    s.gray = image.format() == QImage::Format_Grayscale8;
    s.picture = picture;
}

// Takes the pixel pointers anew after drawing, which may have replaced the buffers. The picture
// pointer is passed by value, so it survives Bind clearing the surface that held it.
void TSGraphicsContext::RefreshSurfaces() {
    if (m_cur.picture) Bind(m_cur, m_cur.picture);
    if (m_sec.picture) Bind(m_sec, m_sec.picture);
}

// Counts 4 bytes per pixel, so a 400 x 300 picture costs 480000. Pictures already gone are given
// back first to make room. The entry is recorded only after the chain has accepted the bytes, so a
// refused picture is never given back.
void TSGraphicsContext::Charge(const PicturePtr& picture) {
    if (!picture || !m_chainRef) return;
    GiveBackGone();
    const int64_t bytes = int64_t(picture->Width()) * picture->Height() * 4;
    if (!m_chainRef->Charge(bytes)) throw ZuRuntimeError(ZuR_Memory);
    m_charges.emplace_back(picture, bytes);
}

// The charges hold weak references, so a dropped picture is noticed only when this runs, not at
// the moment it is freed. Until then the chain's memoryUsed still includes it.
void TSGraphicsContext::GiveBackGone() {
    if (!m_chainRef) return;
    for (auto it = m_charges.begin(); it != m_charges.end();) {
        if (it->first.expired()) {
            m_chainRef->memoryUsed -= it->second;
            it = m_charges.erase(it);
        } else {
            ++it;
        }
    }
}

// Script assignments change only the fields of this context. They reach the graphics here, so this
// must run before drawing and before m_targetG moves elsewhere.
void TSGraphicsContext::SetPropToGraphics() {
    if (!m_targetG) return;
    m_targetG->SetForeColor(ForeColor);
    m_targetG->SetItalic(Italic);
    m_targetG->SetBold(Bold);
    m_targetG->SetPenHeight(PenHeight);
    m_targetG->SetPenWidth(PenWidth);
    // An empty font name stands for "System" in the graphics, while the script's own field stays
    // empty.
    m_targetG->SetTextFont(TextFont.isEmpty() ? QStringLiteral("System") : TextFont);
    m_targetG->SetTextSize(TextSize);
    m_targetG->SetUnderline(UnderLine);
}

// The counterpart of SetPropToGraphics, run after the target has changed, so the script sees the
// settings last used on that surface.
void TSGraphicsContext::SetPropFromGraphisc() {
    if (!m_targetG) return;
    ForeColor = m_targetG->ForeColor();
    // Script colours carry no alpha, so it is set to 0 here. A text size of 0 or less becomes 12
    // below, the same default that TextPixels uses.
    ForeColor.Alpha = 0;
    Italic = m_targetG->Italic();
    Bold = m_targetG->Bold();
    PenHeight = m_targetG->PenHeight();
    PenWidth = m_targetG->PenWidth();
    TextFont = m_targetG->TextFont();
    TextSize = m_targetG->TextSize() > 0 ? m_targetG->TextSize() : 12;
    UnderLine = m_targetG->Underline();
}

// An unknown name returns false and leaves the earlier second picture bound. m_secondP holds the
// picture, so the raw view in m_sec stays usable even after its name is removed.
bool TSGraphicsContext::SetPictureToSecond(const QString& name) {
    const PicturePtr picture = Registered(name);
    if (!picture) return false;
    m_secondName = name;
    m_secondP = picture;
    m_hasSecond = true;
    Bind(m_sec, picture.get());
    return true;
}

// The order matters: the settings are saved while m_targetG is still the old graphics, and the old
// target becomes the second picture while m_targetName still names it. Only then do the name,
// picture, graphics and view move to the new one.
void TSGraphicsContext::MakeCurrent(const PicturePtr& picture, const QString& name, bool store) {
    SetPropToGraphics();
    if (store) m_dicImg.insert(Key(name), picture);
    SetPictureToSecond(m_targetName);
    m_targetName = name;
    m_targetP = picture;
    m_targetG = &picture->Graphics();
    Bind(m_cur, picture.get());
    SetPropFromGraphisc();
}

// Tries the current picture, then the remembered second one, and looks the name up only when
// neither matches, so a loop reading one other picture avoids repeated lookups. An unknown name
// gives 0, which is black.
uint32_t TSGraphicsContext::NamedPixel(const QString& name, int32_t x, int32_t y) {
    if (m_targetP && name.compare(m_targetName, Qt::CaseInsensitive) == 0) return PixelAt(x, y);
    if (!m_hasSecond || name.compare(m_secondName, Qt::CaseInsensitive) != 0) {
        if (!SetPictureToSecond(name)) return 0;
    }
    return Read(m_sec, x, y);
}

bool TSGraphicsContext::Graphics_OpenImgFile(const QString& path, const QString& name) {
    // An empty name is refused because it would stand for the initial picture and replace it.
    if (name.isEmpty()) return false;
    const FolderItem item = Protected_GetFolderItem(path);
    if (item.IsNull() || !item.Exists()) return false;
    const PicturePtr picture = OSLib::OpenAsPictureByCoreGraphics(item);
    if (!picture || picture->IsNull()) return false;
    // Charged before it becomes current: if the chain refuses, the exception leaves the old target
    // and the registered names as they were.
    Charge(picture);
    MakeCurrent(picture, name, true);
    return true;
}

bool TSGraphicsContext::Graphics_NewPicture(const QString& name, int32_t width, int32_t height) {
    if (name.isEmpty() || width < 1 || height < 1) return false;
    // The room is checked before the pixels are allocated; 1000 x 1000 needs 4000000 bytes.
    // Pictures already gone are looked for only when it does not fit, and then the sum is tried
    // once more.
    if (m_chainRef && m_chainRef->memoryUsed + int64_t(width) * height * 4 > m_chainRef->memoryCap) {
        GiveBackGone();
        if (m_chainRef->memoryUsed + int64_t(width) * height * 4 > m_chainRef->memoryCap) throw ZuRuntimeError(ZuR_Memory);
    }
    const PicturePtr picture = MPicMng::NewMPicture(width, height, 32);
    if (!picture || picture->IsNull()) return false;
    Charge(picture);
    MakeCurrent(picture, name, true);
    return true;
}

int64_t TSGraphicsContext::CurrentPixels() const { return int64_t(m_cur.w) * m_cur.h; }

void TSGraphicsContext::Graphics_OpenTestWindow() {
    PicturePtr picture = MPicMng::NewMPicture(kTestWidth, kTestHeight, 32);
    if (picture && !picture->IsNull()) {
        try {
            Charge(picture);
        } catch (const ZuRuntimeError&) {
            // Beyond the chain's memory: the test picture counts as one that cannot be made.
            picture.reset();
        }
    }
    if (MainThread::HasWidgetApplication()) {
        // Widgets must be created on the main thread, so this waits for it. The user may close the
        // window during the run, hence the guarded pointer.
        QPointer<TSGraphicsTestWindow> window;
        MainThread::RunBlocking([&window] {
            window = new TSGraphicsTestWindow();
            window->show();
        });
        m_testWindow = window;
    }
    if (!picture || picture->IsNull()) {
        // Nothing to draw on: no current picture rather than a broken one.
        m_targetName.clear();
        m_targetP.reset();
        m_targetG = nullptr;
        m_cur = Surface();
        return;
    }
    // Held until the destructor passes it to the window, so the picture outlives
    // Graphics_ClosePicture or a change of target.
    m_testPicture = picture;
    m_dicImg.insert(Key(kInitial), picture);
    m_targetName.clear();
    m_targetP = picture;
    m_targetG = &picture->Graphics();
    Bind(m_cur, picture.get());
    SetPropFromGraphisc();
}

// An unknown name changes nothing. Selecting a picture targets its colour graphics, so a focus on
// the mask ends here, even when the same picture is selected again.
void TSGraphicsContext::Graphics_SelectPicture(const QString& name) {
    const PicturePtr picture = Registered(name);
    if (picture) MakeCurrent(picture, name, false);
}

void TSGraphicsContext::Graphics_ClosePicture() {
    // The empty current name stands for no entry of its own: the initial picture stays.
    if (!m_targetName.isEmpty()) m_dicImg.remove(Key(m_targetName));
    // With no target graphics, drawing does nothing until another picture is made, opened or
    // selected. The closed picture may live on as the second one, and its memory is given back
    // only when no reference is left.
    m_targetName.clear();
    m_targetP.reset();
    m_targetG = nullptr;
    m_cur = Surface();
}

// Moves the graphics and the pixel view to the mask but leaves m_targetP on the picture itself,
// which is how Graphics_FocusRGB finds its way back. Mask and picture keep separate pen, font and
// colour settings, exchanged at each change of focus.
void TSGraphicsContext::Graphics_FocusMask() {
    if (!m_targetP) return;
    const PicturePtr mask = m_targetP->Mask(true);
    if (!mask) return;
    SetPropToGraphics();
    m_targetG = &mask->Graphics();
    Bind(m_cur, mask.get());
    SetPropFromGraphisc();
}

void TSGraphicsContext::Graphics_FocusRGB() {
    if (!m_targetP) return;
    SetPropToGraphics();
    m_targetG = &m_targetP->Graphics();
    Bind(m_cur, m_targetP.get());
    SetPropFromGraphisc();
}

// Draws at natural size: source and target sizes are equal, so the longer form finds nothing to
// scale. A missing picture costs nothing.
int64_t TSGraphicsContext::DrawPicture(const QString& name, int x, int y) {
    const PicturePtr picture = m_targetG ? Registered(name) : nullptr;
    if (!picture || picture->IsNull()) return 0;
    return DrawPicture(name, x, y, picture->Width(), picture->Height(), 0, 0, picture->Width(), picture->Height());
}

int64_t TSGraphicsContext::DrawPicture(const QString& name, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
    if (!m_targetG) return 0;
    const PicturePtr picture = Registered(name);
    int64_t pixels = 0;
    if (picture && !picture->IsNull() && w > 0 && h > 0 && sw > 0 && sh > 0) {
        // The part read from the source, the scaled copy drawing makes of it (its memory must fit
        // the chain's room) and the part of the surface it covers.
        const int64_t px = std::max<int64_t>(sx, 0), py = std::max<int64_t>(sy, 0);
        // The source rectangle is cut to the picture: sx = -5 and sw = 20 on a picture 100 wide
        // leave 15 columns. A rectangle wholly outside returns before anything is drawn.
        const int64_t pw = std::min<int64_t>(int64_t(sx) + sw, picture->Width()) - px;
        const int64_t ph = std::min<int64_t>(int64_t(sy) + sh, picture->Height()) - py;
        if (pw <= 0 || ph <= 0) return 0;
        // The visible source part is scaled by w / sw: 15 columns with w = 40 and sw = 20 become
        // 30. At least one pixel remains, however strong the reduction.
        const double tw = std::max(1.0, std::round(double(pw) * w / sw));
        const double th = std::max(1.0, std::round(double(ph) * h / sh));
        const bool scaled = tw != double(pw) || th != double(ph);
        // Two images of 4 bytes per pixel: a 100 x 100 result needs 80000 bytes. Floating point
        // keeps an extreme size from overflowing before it is refused.
        const double scaledBytes = tw * th * 8;  // the copy and its silhouette
        // The copy is temporary, so it is compared with the free room and not charged. The
        // INT32_MAX limits hold without a chain too, because image sides are ints.
        if (scaled && (tw > INT32_MAX || th > INT32_MAX ||
                       (m_chainRef && scaledBytes > double(m_chainRef->memoryCap - m_chainRef->memoryUsed))))
            throw ZuRuntimeError(ZuR_Memory);
        // A fully visible 32 x 32 picture at natural size costs 1024 for reading and 1024 for
        // covering, 2048 in all. Scaling adds the pixels of the copy.
        pixels = pw * ph + (scaled ? int64_t(tw) * int64_t(th) : 0) +
                 ClippedArea(x, y, int64_t(tw), int64_t(th), m_cur.w, m_cur.h);
    }
    SetPropToGraphics();
    if (picture) m_targetG->DrawPicture(*picture, x, y, w, h, sx, sy, sw, sh);
    RefreshSurfaces();
    return pixels;
}

// Returns the visible pixels for the caller to charge. When no icon could be made, nothing is
// drawn and the cost is 0.
int64_t TSGraphicsContext::DrawIcon(bool stop, int x, int y) {
    if (!m_targetG) return 0;
    const PicturePtr icon = IconPicture(stop);
    Draw([&](::Graphics& g) {
        if (icon) g.DrawPicture(*icon, x, y);
    });
    return icon ? ClippedArea(x, y, icon->Width(), icon->Height(), m_cur.w, m_cur.h) : 0;
}

QString TSGraphicsContext::TS_RunScript(const QString& source, const QString& contextName) {
    const QString name = contextName.isEmpty() ? QStringLiteral("Graphics") : contextName;
    // The current picture is published under this key for the time of the nested run, which is how
    // a context created for that script can find it. It is null when nothing is current.
    TS_SetObjectPref(QLatin1String(kPublishedPictureKey), m_targetP);
    QString result;
    try {
        result = TavraScriptGlobalContext::TS_RunScript(source, name);
    } catch (...) {
        // Withdrawn on failure as well, so that no later run finds the picture and the entry does
        // not keep it alive.
        TS_SetObjectPref(QLatin1String(kPublishedPictureKey), nullptr);
        throw;
    }
    TS_SetObjectPref(QLatin1String(kPublishedPictureKey), nullptr);
    // A nested run may have drawn into the current picture.
    RefreshSurfaces();
    return result;
}

const ZuHostClass& TSGraphicsContext::Table() {
    // Built once, on first use, as a copy of the global table with the drawing functions added, so
    // the base table is unchanged. The stored handlers capture by value because they outlive this
    // lambda; the helpers that capture by reference run only while the table is built.
    static const ZuHostClass table = [] {
        using C = TSGraphicsContext;
        const ZuParam I{ZuType::Integer};
        const ZuParam D{ZuType::Double};
        const ZuParam S{ZuType::String};
        const ZuParam Col{ZuType::Color};
        // The second member marks a parameter passed by reference, the third an array, which
        // handlers read through Ints().
        const ZuParam ColRef{ZuType::Color, true};
        const ZuParam Ints{ZuType::Integer, true, true};
        auto self = [](Object* o) { return static_cast<C*>(o); };
        ZuHostClass t(TavraScriptGlobalContext::Table());

        // The assigned value arrives as the last argument, after the indices. The mask keeps the
        // 24 colour bits.
        t.Setter(QStringLiteral("Pixel"), {I, I, Col},
                 [self](Object* o, ZuCallFrame& f) { self(o)->SetPixelAt(f.args[0].i, f.args[1].i, f.args[2].c & 0xFFFFFFu); });
        t.Method(QStringLiteral("Width"), {}, ZuType::Integer, [self](Object* o, ZuCallFrame& f) { f.result.i = self(o)->Width(); });
        t.Method(QStringLiteral("Height"), {}, ZuType::Integer, [self](Object* o, ZuCallFrame& f) { f.result.i = self(o)->Height(); });
        // Each drawing command is charged for the pixels it touches (see the counts above).
        enum Shape { Fill, Outline, Line };
        // Registers commands taking four integers. For DrawLine the last two are the end point,
        // not a size, which is why LinePixels gets them unchanged. A filled oval is charged for
        // its whole bounding rectangle.
        auto rect4 = [&](const char* name, void (::Graphics::*fn)(int, int, int, int), Shape shape) {
            t.Method(QString::fromLatin1(name), {I, I, I, I}, ZuType::None, [self, fn, shape](Object* o, ZuCallFrame& f) {
                C* c = self(o);
                const int32_t a = f.args[0].i, b = f.args[1].i, w = f.args[2].i, h = f.args[3].i;
                c->Draw([&](::Graphics& g) { (g.*fn)(a, b, w, h); });
                f.ChargeUnits(shape == Fill      ? ClippedArea(a, b, w, h, c->Width(), c->Height())
                              : shape == Outline ? OutlinePixels(a, b, w, h, c->PenWidth, c->PenHeight, c->Width(), c->Height())
                                                 : LinePixels(a, b, w, h, c->PenWidth, c->PenHeight, c->Width(), c->Height()));
            });
        };
        rect4("ClearRect", &::Graphics::ClearRect, Fill);
        t.Method(QStringLiteral("DrawCautionIcon"), {I, I}, ZuType::None,
                 [self](Object* o, ZuCallFrame& f) { f.ChargeUnits(self(o)->DrawIcon(false, f.args[0].i, f.args[1].i)); });
        t.Method(QStringLiteral("TextAscent"), {}, ZuType::Integer, [self](Object* o, ZuCallFrame& f) {
            // Set beforehand so that the script gets 0 when there is no surface and the drawing
            // lambda does not run. The other measuring functions do the same.
            f.result.i = 0;
            self(o)->Draw([&](::Graphics& g) { f.result.i = g.TextAscent(); });
        });
        t.Method(QStringLiteral("Pixel"), {I, I}, ZuType::Color,
                 [self](Object* o, ZuCallFrame& f) { f.result.c = self(o)->PixelAt(f.args[0].i, f.args[1].i); });
        rect4("DrawLine", &::Graphics::DrawLine, Line);
        rect4("DrawOval", &::Graphics::DrawOval, Outline);
        t.Method(QStringLiteral("DrawPicture"), {S, I, I}, ZuType::None,
                 [self](Object* o, ZuCallFrame& f) { f.ChargeUnits(self(o)->DrawPicture(f.args[0].s, f.args[1].i, f.args[2].i)); });
        t.Method(QStringLiteral("DrawPicture"), {S, I, I, I, I, I, I, I, I}, ZuType::None, [self](Object* o, ZuCallFrame& f) {
            f.ChargeUnits(self(o)->DrawPicture(f.args[0].s, f.args[1].i, f.args[2].i, f.args[3].i, f.args[4].i, f.args[5].i,
                                               f.args[6].i, f.args[7].i, f.args[8].i));
        });
        auto polygon = [&](const char* name, void (::Graphics::*fn)(const std::vector<int>&), Shape shape) {
            t.Method(QString::fromLatin1(name), {Ints}, ZuType::None, [self, fn, shape](Object* o, ZuCallFrame& f) {
                C* c = self(o);
                const std::vector<int32_t>& points = f.args[0].Ints();
                // The values are charged even without a surface, since the list is copied for the
                // call either way. The pixel count is added only when something is bound.
                f.ChargeUnits(int64_t(points.size()));
                if (c->Width() > 0)
                    f.ChargeUnits(shape == Fill ? PolygonPixels(points, c->Width(), c->Height())
                                                : PolylinePixels(points, c->PenWidth, c->PenHeight, c->Width(), c->Height()));
                c->Draw([&](::Graphics& g) { (g.*fn)(std::vector<int>(points.begin(), points.end())); });
            });
        };
        polygon("DrawPolygon", &::Graphics::DrawPolygon, Outline);
        rect4("DrawRect", &::Graphics::DrawRect, Outline);
        // The last two arguments shape the corners and do not enter the charge, which treats the
        // shape as a plain rectangle.
        auto round = [&](const char* name, void (::Graphics::*fn)(int, int, int, int, int, int), Shape shape) {
            t.Method(QString::fromLatin1(name), {I, I, I, I, I, I}, ZuType::None, [self, fn, shape](Object* o, ZuCallFrame& f) {
                C* c = self(o);
                const int32_t a = f.args[0].i, b = f.args[1].i, w = f.args[2].i, h = f.args[3].i;
                c->Draw([&](::Graphics& g) { (g.*fn)(a, b, w, h, f.args[4].i, f.args[5].i); });
                f.ChargeUnits(shape == Fill ? ClippedArea(a, b, w, h, c->Width(), c->Height())
                                            : OutlinePixels(a, b, w, h, c->PenWidth, c->PenHeight, c->Width(), c->Height()));
            });
        };
        round("DrawRoundRect", &::Graphics::DrawRoundRect, Outline);
        t.Method(QStringLiteral("DrawStopIcon"), {I, I}, ZuType::None,
                 [self](Object* o, ZuCallFrame& f) { f.ChargeUnits(self(o)->DrawIcon(true, f.args[0].i, f.args[1].i)); });
        rect4("FillOval", &::Graphics::FillOval, Fill);
        // Shared by both DrawString forms. The length is charged on top of the pixels, so text
        // outside the surface still costs one unit per character. The "Hello" of 2880 pixels comes
        // to 2885.
        auto drawString = [](ZuCallFrame& f, C* c, int32_t wrap) {
            const QString& text = f.args[0].s;
            f.ChargeUnits(text.size());
            f.ChargeUnits(TextPixels(text, f.args[1].i, f.args[2].i, wrap, c->TextSize, c->Width(), c->Height()));
            c->Draw([&](::Graphics& g) { g.DrawString(text, f.args[1].i, f.args[2].i, wrap, false); });
        };
        t.Method(QStringLiteral("DrawString"), {S, I, I, I}, ZuType::None,
                 [self, drawString](Object* o, ZuCallFrame& f) { drawString(f, self(o), f.args[3].i); });
        polygon("FillPolygon", &::Graphics::FillPolygon, Fill);
        rect4("FillRect", &::Graphics::FillRect, Fill);
        round("FillRoundRect", &::Graphics::FillRoundRect, Fill);
        t.Method(QStringLiteral("StringWidth"), {S}, ZuType::Integer, [self](Object* o, ZuCallFrame& f) {
            f.result.i = 0;
            f.ChargeUnits(f.args[0].s.size());
            self(o)->Draw([&](::Graphics& g) { f.result.i = g.StringWidth(f.args[0].s); });
        });
        t.Method(QStringLiteral("StringHeight"), {S, I}, ZuType::Integer, [self](Object* o, ZuCallFrame& f) {
            f.result.i = 0;
            f.ChargeUnits(f.args[0].s.size());
            self(o)->Draw([&](::Graphics& g) { f.result.i = g.StringHeight(f.args[0].s, f.args[1].i); });
        });
        t.Method(QStringLiteral("Graphics_FocusMask"), {}, ZuType::None, [self](Object* o, ZuCallFrame&) { self(o)->Graphics_FocusMask(); });
        t.Method(QStringLiteral("Graphics_FocusRGB"), {}, ZuType::None, [self](Object* o, ZuCallFrame&) { self(o)->Graphics_FocusRGB(); });
        // A picture made or read is charged for its pixels.
        t.Method(QStringLiteral("Graphics_OpenImgFile"), {S, S}, ZuType::Boolean, [self](Object* o, ZuCallFrame& f) {
            f.result.b = self(o)->Graphics_OpenImgFile(f.args[0].s, f.args[1].s);
            // On success the new picture is already current, so CurrentPixels gives its size. A
            // failed call costs nothing here.
            if (f.result.b) f.ChargeUnits(self(o)->CurrentPixels());
        });
        t.Method(QStringLiteral("Graphics_NewPicture"), {S, I, I}, ZuType::Boolean, [self](Object* o, ZuCallFrame& f) {
            f.result.b = self(o)->Graphics_NewPicture(f.args[0].s, f.args[1].i, f.args[2].i);
            if (f.result.b) f.ChargeUnits(self(o)->CurrentPixels());
        });
        t.Method(QStringLiteral("Graphics_OpenTestWindow"), {}, ZuType::None,
                 [self](Object* o, ZuCallFrame&) { self(o)->Graphics_OpenTestWindow(); });
        t.Method(QStringLiteral("Graphics_SelectPicture"), {S}, ZuType::None,
                 [self](Object* o, ZuCallFrame& f) { self(o)->Graphics_SelectPicture(f.args[0].s); });
        t.Method(QStringLiteral("Graphics_ClosePicture"), {}, ZuType::None,
                 [self](Object* o, ZuCallFrame&) { self(o)->Graphics_ClosePicture(); });

        // Components of a pixel of the current picture.
        const char* const rgbNames[] = {"Rof", "Gof", "Bof"};
        const int shifts[] = {16, 8, 0};
        for (int k = 0; k < 3; ++k) {
            // A local copy, so that the handler stores the number itself and not a reference to
            // the array.
            const int shift = shifts[k];
            t.Setter(QString::fromLatin1(rgbNames[k]), {I, I, I}, [self, shift](Object* o, ZuCallFrame& f) {
                C* c = self(o);
                const int32_t x = f.args[0].i, y = f.args[1].i;
                // Reads the pixel, swaps one byte and writes it back, so the other two components
                // keep their values.
                c->SetPixelAt(x, y, WithComponent(c->PixelAt(x, y), shift, f.args[2].i));
            });
            t.Method(QString::fromLatin1(rgbNames[k]), {I, I}, ZuType::Integer, [self, shift](Object* o, ZuCallFrame& f) {
                f.result.i = int32_t((self(o)->PixelAt(f.args[0].i, f.args[1].i) >> shift) & 0xFF);
            });
        }
        const char* const hsvNames[] = {"Hof", "Sof", "Vof"};
        for (int k = 0; k < 3; ++k) {
            t.Setter(QString::fromLatin1(hsvNames[k]), {I, I, D}, [self, k](Object* o, ZuCallFrame& f) {
                C* c = self(o);
                const int32_t x = f.args[0].i, y = f.args[1].i;
                // The unsigned comparison catches negatives as well: -1 becomes 4294967295. With
                // no surface the width is 0, so every position is turned away before the colour
                // conversion.
                if (uint32_t(x) >= uint32_t(c->Width()) || uint32_t(y) >= uint32_t(c->Height())) return;
                c->SetPixelAt(x, y, WithHSV(c->PixelAt(x, y), k, f.args[2].d));
            });
            t.Method(QString::fromLatin1(hsvNames[k]), {I, I}, ZuType::Double,
                     [self, k](Object* o, ZuCallFrame& f) { f.result.d = HSVPart(self(o)->PixelAt(f.args[0].i, f.args[1].i), k); });
        }
        // Without a width argument the wrap width is 32000. TextPixels therefore treats the text
        // as wrapped and allows a line per character, with the limit of one cell a character still
        // holding.
        t.Method(QStringLiteral("DrawString"), {S, I, I}, ZuType::None,
                 [self, drawString](Object* o, ZuCallFrame& f) { drawString(f, self(o), 32000); });
        // Components of a colour value, and the by-reference colour setters.
        for (int k = 0; k < 3; ++k) {
            const int shift = shifts[k];
            t.Method(QString::fromLatin1(rgbNames[k]), {Col}, ZuType::Integer,
                     [shift](Object*, ZuCallFrame& f) { f.result.i = int32_t((f.args[0].c >> shift) & 0xFF); });
            // The result is written into the argument itself; as it is passed by reference, the
            // script's variable changes and no picture is touched.
            t.Setter(QString::fromLatin1(rgbNames[k]), {ColRef, I},
                     [shift](Object*, ZuCallFrame& f) { f.args[0].c = WithComponent(f.args[0].c & 0xFFFFFFu, shift, f.args[1].i); });
        }
        for (int k = 0; k < 3; ++k) {
            t.Method(QString::fromLatin1(hsvNames[k]), {Col}, ZuType::Double,
                     [k](Object*, ZuCallFrame& f) { f.result.d = HSVPart(f.args[0].c & 0xFFFFFFu, k); });
        }
        t.Setter(QStringLiteral("Hof"), {ColRef, D}, [](Object*, ZuCallFrame& f) { f.args[0].c = WithHSV(f.args[0].c & 0xFFFFFFu, 0, f.args[1].d); });
        t.Setter(QStringLiteral("Sof"), {ColRef, D}, [](Object*, ZuCallFrame& f) { f.args[0].c = WithHSV(f.args[0].c & 0xFFFFFFu, 1, f.args[1].d); });
        t.Method(QStringLiteral("Vof"), {ColRef, D}, ZuType::None,
                 [](Object*, ZuCallFrame& f) { f.args[0].c = WithHSV(f.args[0].c & 0xFFFFFFu, 2, f.args[1].d); });
        t.Method(QStringLiteral("TextHeight"), {}, ZuType::Integer, [self](Object* o, ZuCallFrame& f) {
            f.result.i = 0;
            self(o)->Draw([&](::Graphics& g) { f.result.i = g.TextHeight(); });
        });
        // Pixels of a named picture.
        for (int k = 0; k < 3; ++k) {
            const int shift = shifts[k];
            // The same names serve the current picture, a colour value and a named picture; the
            // parameter list tells them apart. An unknown picture gives 0 for each component.
            t.Method(QString::fromLatin1(rgbNames[k]), {S, I, I}, ZuType::Integer, [self, shift](Object* o, ZuCallFrame& f) {
                f.result.i = int32_t((self(o)->NamedPixel(f.args[0].s, f.args[1].i, f.args[2].i) >> shift) & 0xFF);
            });
        }
        for (int k = 0; k < 3; ++k) {
            t.Method(QString::fromLatin1(hsvNames[k]), {S, I, I}, ZuType::Double, [self, k](Object* o, ZuCallFrame& f) {
                f.result.d = HSVPart(self(o)->NamedPixel(f.args[0].s, f.args[1].i, f.args[2].i), k);
            });
        }
        t.Method(QStringLiteral("Pixel"), {S, I, I}, ZuType::Color,
                 [self](Object* o, ZuCallFrame& f) { f.result.c = self(o)->NamedPixel(f.args[0].s, f.args[1].i, f.args[2].i); });

        // The drawing properties.
        t.Field(QStringLiteral("ForeColor"), ZuType::Color, [self](Object* o, ZuCallFrame& f) { f.result.SetColor(self(o)->ForeColor); },
                [self](Object* o, ZuCallFrame& f) { self(o)->ForeColor = f.args[0].AsColor(); });
        // The member pointer is captured by value, so one pair of handlers serves several fields
        // of the same type on whichever context is passed in.
        auto flagField = [&](const char* name, bool C::*member) {
            t.Field(QString::fromLatin1(name), ZuType::Boolean, [self, member](Object* o, ZuCallFrame& f) { f.result.b = self(o)->*member; },
                    [self, member](Object* o, ZuCallFrame& f) { self(o)->*member = f.args[0].b; });
        };
        auto intField = [&](const char* name, int32_t C::*member) {
            t.Field(QString::fromLatin1(name), ZuType::Integer, [self, member](Object* o, ZuCallFrame& f) { f.result.i = self(o)->*member; },
                    [self, member](Object* o, ZuCallFrame& f) { self(o)->*member = f.args[0].i; });
        };
        flagField("Italic", &C::Italic);
        intField("PenHeight", &C::PenHeight);
        intField("PenWidth", &C::PenWidth);
        t.Field(QStringLiteral("TextFont"), ZuType::String, [self](Object* o, ZuCallFrame& f) { f.result.s = self(o)->TextFont; },
                [self](Object* o, ZuCallFrame& f) { self(o)->TextFont = f.args[0].s; });
        intField("TextSize", &C::TextSize);
        flagField("UnderLine", &C::UnderLine);
        flagField("Bold", &C::Bold);
        return t;
    }();
    return table;
}
