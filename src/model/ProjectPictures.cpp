#include "model/ProjectPictures.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <mutex>

#include "settings/SpFolders.h"

namespace {

constexpr int kSide = 128;

// The shapes of one drawn picture over a transparent background.
using Artwork = std::function<void(QPainter& p)>;

QImage Canvas() {
    QImage art(kSide, kSide, QImage::Format_ARGB32);
    if (!art.isNull()) art.fill(Qt::transparent);
    return art;
}

QImage Drawn(const Artwork& draw) {
    QImage art = Canvas();
    if (art.isNull()) return art;
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return art;
}

// The artwork on white (what the picture shows where its mask is transparent).
PicturePtr ColourOf(const QImage& art) {
    PicturePtr picture = Picture::New(art.width(), art.height());
    if (!picture) return nullptr;
    QPainter p(&picture->Image());
    p.drawImage(0, 0, art);
    return picture;
}

// The artwork's opacity as a grey picture: white transparent, black opaque.
PicturePtr MaskOf(const QImage& art) {
    PicturePtr picture = Picture::New(art.width(), art.height());
    if (!picture) return nullptr;
    QImage& out = picture->Image();
    for (int y = 0; y < art.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(art.constScanLine(y));
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < art.width(); ++x) {
            const int level = 255 - qAlpha(in[x]);
            row[x] = qRgb(level, level, level);
        }
    }
    return picture;
}

PicturePtr WithMask(const QImage& art) {
    PicturePtr picture = ColourOf(art);
    PicturePtr mask = MaskOf(art);
    if (!picture || !mask) return nullptr;
    picture->ApplyMask(*mask);
    return picture;
}

void NotFoundArt(QPainter& p) {
    // A sheet with a folded corner and a question mark.
    QPainterPath sheet;
    sheet.moveTo(24, 8);
    sheet.lineTo(84, 8);
    sheet.lineTo(104, 28);
    sheet.lineTo(104, 120);
    sheet.lineTo(24, 120);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(120, 120, 120), 2));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(84, 8);
    fold.lineTo(84, 28);
    fold.lineTo(104, 28);
    fold.closeSubpath();
    p.setBrush(QColor(215, 215, 215));
    p.drawPath(fold);
    // The question mark is drawn as strokes, not as text: the first request may come from a
    // worker, where no font machinery should be started.
    QPainterPath hook;
    hook.arcMoveTo(QRectF(46, 36, 36, 32), 160);
    hook.arcTo(QRectF(46, 36, 36, 32), 160, -250);
    hook.quadTo(QPointF(64, 74), QPointF(64, 88));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(190, 40, 40), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 40, 40));
    p.drawEllipse(QPointF(64, 103), 6, 6);
}

void ComputerArt(QPainter& p) {
    // A monitor on a stand.
    p.setPen(QPen(QColor(70, 70, 78), 2));
    p.setBrush(QColor(196, 198, 204));
    p.drawRoundedRect(QRectF(10, 14, 108, 78), 6, 6);
    p.setBrush(QColor(40, 90, 160));
    p.drawRect(QRectF(18, 22, 92, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 170, 230));
    p.drawRect(QRectF(22, 26, 40, 20));
    p.setPen(QPen(QColor(70, 70, 78), 2));
    p.setBrush(QColor(170, 172, 178));
    p.drawRect(QRectF(56, 92, 16, 16));
    p.drawRoundedRect(QRectF(32, 106, 64, 10), 4, 4);
}

void BinArt(QPainter& p, bool full) {
    const QColor line(70, 75, 85);
    if (full) {
        // Crumpled sheets above the rim.
        p.setPen(QPen(QColor(140, 140, 140), 1.5));
        p.setBrush(QColor(252, 252, 245));
        p.drawEllipse(QRectF(30, 12, 34, 28));
        p.setBrush(QColor(235, 240, 250));
        p.drawEllipse(QRectF(54, 6, 40, 32));
        p.setBrush(QColor(250, 236, 210));
        p.drawEllipse(QRectF(44, 20, 30, 22));
    }
    QPainterPath body;
    body.moveTo(26, 38);
    body.lineTo(102, 38);
    body.lineTo(94, 122);
    body.lineTo(34, 122);
    body.closeSubpath();
    p.setPen(QPen(line, 2));
    p.setBrush(QColor(200, 206, 214));
    p.drawPath(body);
    p.setPen(QPen(QColor(150, 156, 166), 3));
    for (int x : {46, 64, 82}) p.drawLine(QPointF(x, 48), QPointF(x + (x - 64) * 0.1, 112));
    p.setPen(QPen(line, 2));
    p.setBrush(QColor(220, 225, 232));
    p.drawRoundedRect(QRectF(20, 32, 88, 10), 4, 4);
}

// The six pictures the file model cannot do without, drawn when their files are missing.
PicturePtr DrawnPicture(ProjectPicture which) {
    switch (which) {
    case ProjectPicture::TavraFilePicNotFound: return WithMask(Drawn(NotFoundArt));
    case ProjectPicture::TavraFilePicComputer: return WithMask(Drawn(ComputerArt));
    case ProjectPicture::TavraFilePicTrashE: return ColourOf(Drawn([](QPainter& p) { BinArt(p, false); }));
    case ProjectPicture::TavraFilePicTrashEMask: return MaskOf(Drawn([](QPainter& p) { BinArt(p, false); }));
    case ProjectPicture::TavraFilePicTrashF: return ColourOf(Drawn([](QPainter& p) { BinArt(p, true); }));
    case ProjectPicture::TavraFilePicTrashFMask: return MaskOf(Drawn([](QPainter& p) { BinArt(p, true); }));
    default: return nullptr;
    }
}

struct ProjectPicRow {
    const char* name;
    const char* file;
    ProjectPicture mask;
};

#define TAVRA_PROJECT_PICTURE_ROW(name, file, mask) {#name, file, ProjectPicture::mask},
const ProjectPicRow kProjectPicRows[] = {TAVRA_PROJECT_PICTURES(TAVRA_PROJECT_PICTURE_ROW)};
#undef TAVRA_PROJECT_PICTURE_ROW
constexpr int kProjectPicCount = int(ProjectPicture::Count);
static_assert(sizeof kProjectPicRows / sizeof kProjectPicRows[0] == size_t(kProjectPicCount));

bool ProjectPicInTable(ProjectPicture which) { return int(which) >= 0 && int(which) < kProjectPicCount; }

std::mutex g_projectPicMutex;
PicturePtr g_projectPicKept[kProjectPicCount];
QString g_projectPicFolder;  // set by tests; empty: the resources folder

// The folder that holds the shipped library (resources/ or share/tavra); null when there is none.
FolderItem ProjectPicFolder() {
    if (!g_projectPicFolder.isEmpty()) return FolderItem(g_projectPicFolder);
    const FolderItem library = SpFolders::ShippedLibraryFolder();
    return library.IsNull() ? FolderItem() : library.Parent();
}

PicturePtr ProjectPicFromFile(ProjectPicture which) {
    const FolderItem folder = ProjectPicFolder();
    if (folder.IsNull()) return nullptr;
    const FolderItem file = folder.Child(QString::fromLatin1(kProjectPicRows[int(which)].file));
    if (file.IsNull() || !file.Exists() || file.Directory()) return nullptr;
    QImageReader reader(file.NativePath());
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 4096 || size.height() > 4096) return nullptr;
    return Picture::FromQImage(reader.read());
}

// With g_projectPicMutex held: loading a masked picture loads its mask picture too.
PicturePtr ProjectPicKeptLocked(ProjectPicture which) {
    PicturePtr& slot = g_projectPicKept[int(which)];
    if (slot) return slot;
    PicturePtr loaded = ProjectPicFromFile(which);
    if (!loaded) loaded = DrawnPicture(which);
    if (!loaded) return nullptr;
    // Kept before the mask is drawn: the mask is drawn once, and never again on later calls.
    slot = loaded;
    const ProjectPicture mask = kProjectPicRows[int(which)].mask;
    if (ProjectPicInTable(mask)) {
        if (const PicturePtr maskPicture = ProjectPicKeptLocked(mask)) loaded->ApplyMask(*maskPicture);
    }
    return slot;
}

}  // namespace

namespace ProjectPictures {

PicturePtr Get(ProjectPicture which) {
    if (!ProjectPicInTable(which)) return nullptr;
    std::lock_guard lock(g_projectPicMutex);
    return ProjectPicKeptLocked(which);
}

QString FileName(ProjectPicture which) {
    return ProjectPicInTable(which) ? QString::fromLatin1(kProjectPicRows[int(which)].file) : QString();
}

QString Name(ProjectPicture which) {
    return ProjectPicInTable(which) ? QString::fromLatin1(kProjectPicRows[int(which)].name) : QString();
}

ProjectPicture MaskOf(ProjectPicture which) {
    return ProjectPicInTable(which) ? kProjectPicRows[int(which)].mask : ProjectPicture::None;
}

void SetResourcesFolderForTesting(const QString& path) {
    std::lock_guard lock(g_projectPicMutex);
    g_projectPicFolder = path;
}

#define TAVRA_PROJECT_PICTURE_DEFINE(name, file, mask) \
    PicturePtr name() { return Get(ProjectPicture::name); }
TAVRA_PROJECT_PICTURES(TAVRA_PROJECT_PICTURE_DEFINE)
#undef TAVRA_PROJECT_PICTURE_DEFINE

}  // namespace ProjectPictures
