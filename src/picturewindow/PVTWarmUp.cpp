#include "picturewindow/PVTWarmUp.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QSlider>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/MainThread.h"
#include "framework/Exceptions.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/ProjectPictures.h"
#include "controls/DefaultScrollBar.h"
#include "picturewindow/PVTTabDrawer.h"
#include "imaging/JpegParallel.h"
#include "tasks/PVTPictureDecode.h"
#include "picturewindow/PVTPref.h"
#include "commands/Menu.h"

namespace PVTWarmUp {
namespace {

// The pictures of the strip and its tabs (the first also loads the image readers).
void warmPictures() {
    (void)ProjectPictures::PVTPicTabNormal();
    (void)ProjectPictures::PVTPicTabSelected();
    (void)ProjectPictures::PVTPicTabMask();
    (void)ProjectPictures::PVTPicShadow();
}

const QString& sampleName() {
    static const QString name = QStringLiteral("画像ファイル_0123.jpg");
    return name;
}

// A tab as the strip draws one: its two fonts and the shaping of Japanese text, Latin letters and
// digits (a file name and the "W*Hpx" line).
void warmTab() {
    (void)PVTTabDrawer::ComposeTab(true, PVTTabDrawer::TabHeight(), sampleName(), QStringLiteral("6000*4000px"), nullptr);
}

// Each font's faces load where the text first needs them: one font per step keeps the steps short.
void warmTabFont(int size, bool bold, const QString& text) {
    const PicturePtr picture = ::Picture::New(1, 1);
    if (!picture) return;
    ::Graphics& g = picture->Graphics();
    g.SetTextSize(size);
    g.SetBold(bold);
    (void)g.StringWidth(text);
    (void)g.TextAscent();
}
void warmNameFont() { warmTabFont(10, false, sampleName()); }
void warmCloseBoxFont() { warmTabFont(12, true, QStringLiteral("×")); }

// The window's menu bar, measured as the window measures its own before it shows: the bar's font
// with the titles' scripts.
void warmMenuBar() {
    QMenuBar bar;
    FillMenuBar(&bar);
    const int width = std::max(64, PVTPref::DefaultWindowWidth());
    if (bar.heightForWidth(width) < 0) (void)bar.sizeHint();
}

// The tool bar's slider and label, and the view's bars: style polish, the label's font and
// text, one drawing of each (the style's cached pieces).
void warmControls() {
    QWidget holder;
    holder.resize(160, 60);
    auto* slider = new QSlider(Qt::Horizontal, &holder);
    slider->setGeometry(14, 13, 142, 16);
    slider->setRange(10, 200);
    slider->setValue(100);
    auto* label = new QLabel(&holder);
    QFont font = label->font();
    font.setPixelSize(10);
    label->setFont(font);
    label->setGeometry(14, 33, 142, 23);
    label->setAlignment(Qt::AlignCenter);
    label->setText(QStringLiteral("表示サイズ：100%"));
    DefaultScrollBar vertical(Qt::Vertical);
    DefaultScrollBar horizontal(Qt::Horizontal);
    for (QWidget* widget : {static_cast<QWidget*>(&vertical), static_cast<QWidget*>(&horizontal)}) {
        widget->ensurePolished();
        (void)widget->sizeHint();
    }
    holder.ensurePolished();
    QImage image(holder.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    holder.render(&image);
}

// The main thread's steps, one per event-loop turn. Fonts' faces and text shapers are kept per
// thread, so the worker's tab leaves them to be loaded here.
const std::vector<void (*)()>& mainSteps() {
    static const std::vector<void (*)()> list{warmNameFont, warmCloseBoxFont, warmTab, warmMenuBar, warmControls};
    return list;
}

const QString kSender = QStringLiteral("PVTWarmUp");

// A step that fails is logged and passed over: the window pays later what it did not load.
void runGuarded(void (*step)(), const QString& name) {
    try {
        step();
    } catch (...) {
        const RuntimeException exception = ToRuntimeException(std::current_exception());
        ErrMng::LogError(kSender, name + QStringLiteral(":") + exception.Message());
    }
}

}  // namespace

// A small photo-like JPEG: gradients and fine noise, as a camera's file.

QByteArray SampleJpeg() {
    QImage image(256, 192, QImage::Format_RGB32);
    uint32_t noise = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int((noise >> 16) % 20);
            row[x] = qRgb((x + n) & 255, (y + n) & 255, ((x ^ y) + n) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 90)) return QByteArray();
    return bytes;
}

namespace {

// The first opening's reduced decode, in small: the parallel decoder's code and tables, and the
// pool threads its chunks run on (started here, where nobody waits for them). The sample is small
// enough that the buffers it leaves for the next decode are a few kilobytes.
void warmReducedDecode() {
    const QByteArray jpeg = SampleJpeg();
    if (jpeg.isEmpty()) return;
    JpegParallel::Options options = PVTPictureDecode::ParallelOptions();
    options.minChunkBytes = 256;  // a chunk or more for every worker
    std::vector<uint8_t> pixels;
    (void)JpegParallel::Decode(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size()), 8, 1 << 20,
                                  options, pixels, nullptr);
}

void warmShared() {
    warmPictures();
    warmReducedDecode();
    warmTab();
}

// Steps: 0 the worker's, then the main thread's.
int g_run = 0;           // steps run
bool g_started = false;  // the worker's step or a main-thread step is on its way
int g_generation = 0;    // ResetForTesting drops the queued step of an earlier run

void queueMain(int generation);

void runMain(int generation) {
    if (generation != g_generation) return;
    const auto& list = mainSteps();
    const int index = g_run - 1;
    if (index < 0 || index >= int(list.size())) return;
    // Counted first: a step that throws is not tried again.
    ++g_run;
    runGuarded(list[size_t(index)], QStringLiteral("step ") + QString::number(g_run));
    if (!Done()) queueMain(generation);
}

void queueMain(int generation) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [generation] { runMain(generation); });
}

}  // namespace

void Start() {
    if (g_started || Done() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    g_started = true;
    const int generation = g_generation;
    // The worker's step: what the process shares between threads (the image readers, the font
    // configuration and its fallback lists), and the tab's pictures. Then the main thread's steps.
    QThreadPool::globalInstance()->start([generation] {
        runGuarded(warmShared, QStringLiteral("step 1"));
        if (!QCoreApplication::instance()) return;
        MainThread::Post([generation] {
            if (generation != g_generation || g_run != 0) return;
            g_run = 1;
            queueMain(generation);
        });
    });
}

bool Done() { return g_run >= StepCount(); }

int StepsRun() { return g_run; }

int StepCount() { return 1 + int(mainSteps().size()); }

void ResetForTesting() {
    ++g_generation;
    g_run = 0;
    g_started = false;
}

}  // namespace PVTWarmUp
