// Not a timing program: shows a contact sheet of the Core Image engine's filters and the colour
// adjustment over a photo-like scene at their dialogs' initial values, for a screenshot under Xvfb
// (xvfb-run, then `import -window root`). Usage: bench_coreimage_contact_sheet [seconds (5)]
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cstdlib>

#include "CoreImagePresets.h"
#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/ZuCoreImageClasses.h"

namespace {

// Every position and size is a fraction of w and h, so the scene keeps its composition at other
// sizes. The painter works directly on the picture's own pixels and ends when the function
// returns.
PicturePtr Scene(int w, int h) {
    PicturePtr p = Picture::New(w, h);
    QPainter g(&p->Image());
    g.setRenderHint(QPainter::Antialiasing);
    // The gradient stops at 0.6 h; below that Qt carries on the last colour, so no gap shows above
    // the hills, whose edge starts at 0.65 h on the left.
    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, QColor(40, 90, 180));
    sky.setColorAt(1, QColor(250, 200, 150));
    g.fillRect(0, 0, w, h, sky);
    g.setBrush(QColor(255, 230, 90));
    g.setPen(Qt::NoPen);
    g.drawEllipse(QPointF(w * 0.72, h * 0.28), h * 0.12, h * 0.12);
    QPainterPath hills;
    hills.moveTo(0, h * 0.65);
    hills.cubicTo(w * 0.3, h * 0.45, w * 0.55, h * 0.8, w, h * 0.55);
    hills.lineTo(w, h);
    // The left side is left open, since filling closes the path by itself.
    hills.lineTo(0, h);
    g.setBrush(QColor(50, 130, 60));
    g.drawPath(hills);
    g.setBrush(QColor(120, 60, 30));
    g.drawRect(QRectF(w * 0.2, h * 0.5, w * 0.04, h * 0.25));
    g.setBrush(QColor(30, 100, 40));
    g.drawEllipse(QPointF(w * 0.22, h * 0.47), w * 0.08, h * 0.1);
    // The shapes were drawn without a pen, but text is drawn with it, so one has to be set again
    // here.
    g.setPen(QColor(255, 255, 255));
    QFont f;
    f.setPixelSize(h / 10);
    g.setFont(f);
    g.drawText(QRectF(0, h * 0.78, w, h * 0.2), Qt::AlignCenter, QStringLiteral("Tavra 写真"));
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ZuCoreImageClasses::RegisterArchiveClasses();
    const int cell = 240, cellH = 160, cols = 6, label = 18;
    const PicturePtr scene = Scene(cell, cellH);
    std::vector<std::pair<QString, QImage>> cells{{QStringLiteral("original"), scene->Image()}};
    for (const auto& preset : CoreImagePresets::All()) {
        const ZuCIFilterPtr f = preset.make(false);
        ZuCIFilterApplier applier(scene, f);
        const PicturePtr out = applier.ExecuteFilter(nullptr, true);
        // A null result still takes its place as an empty image, so its caption shows under a
        // blank cell.
        cells.push_back({preset.name + QStringLiteral(" ") + f->DisplayName, out ? out->Image() : QImage()});
    }
    // Rounds up: 7 cells give (7 + 5) / 6 = 2 rows.
    const int rows = int(cells.size() + cols - 1) / cols;
    QImage sheet(cols * (cell + 8) + 8, rows * (cellH + label + 8) + 8, QImage::Format_RGB32);
    sheet.fill(QColor(48, 48, 48));
    QPainter g(&sheet);
    QFont font;
    font.setPixelSize(12);
    g.setFont(font);
    g.setPen(Qt::white);
    for (size_t i = 0; i < cells.size(); ++i) {
        // Cell 7 falls in column 1, row 1: x = 8 + 248 = 256, y = 8 + 186 = 194.
        const int x = 8 + int(i % cols) * (cell + 8), y = 8 + int(i / cols) * (cellH + label + 8);
        g.drawImage(x, y, cells[i].second);
        g.drawText(QRect(x, y + cellH, cell, label), Qt::AlignLeft | Qt::AlignVCenter, cells[i].first);
    }
    g.end();
    QLabel view;
    view.setPixmap(QPixmap::fromImage(sheet));
    view.setWindowTitle(QStringLiteral("Core Image filters"));
    view.move(0, 0);
    view.resize(sheet.size());
    view.show();
    // The wait counts from here; an argument that is not a number gives 0 and quits as soon as the
    // event loop runs.
    QTimer::singleShot((argc > 1 ? std::atoi(argv[1]) : 5) * 1000, &app, &QApplication::quit);
    return app.exec();
}
