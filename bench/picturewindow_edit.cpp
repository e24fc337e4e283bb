// Copy, crop and undo of a 24-megapixel picture (6000 x 4000) in a real picture window: the time
// from the command until its result is in hand (copy: on the clipboard; crop and undo: painted in
// the view). Target: at most 300 ms each. The median of the rounds is judged; every round is
// printed. A frame counts as painted when the view's paint event has run (QApplication::notify).
// On a machine shared with other work the figures vary; the printed verdicts are those of this run.
// Run: build/bench/bench_picturewindow_edit [rounds]
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BenchEventLoop.h"
#include "BenchTargets.h"
#include "controls/ImgViewerStatus.h"
#include "controls/KiriImgView.h"
#include "foundation/ModMessage.h"
#include "framework/FolderItem.h"
#include "controls/KiriImgViewEdit.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTWindowFactory.h"
#include "picturewindow/StackablePicture.h"
#include "picturewindow/WinPVT.h"
#include "picturewindow/WinPVTCommands.h"
#include "tasks/CPicMng.h"
#include "tasks/TaskMng.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kTargetMs = 300.0;

class EditBenchApp : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = event->type() == QEvent::Paint;
        const bool result = QApplication::notify(receiver, event);
        if (paint && qobject_cast<KiriImgView*>(receiver)) ++paints;
        return result;
    }
    int paints = 0;
};

QImage editBenchPhoto() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return image;
}

void editBenchSelect(WinPVT& w, const Coodinates::sRect& selection) {
    const std::shared_ptr<ImgViewerStatus> status = w.ImgView()->Status();
    status->SelectionRect = selection;
    w.ImgView()->SetStatus(status);
}

// Runs the command and waits until a view paint follows it; the milliseconds, -1 on timeout.
double editBenchPainted(EditBenchApp& app, const std::function<void()>& command) {
    const int before = app.paints;
    QElapsedTimer clock;
    clock.start();
    command();
    if (!bench::RunEventsUntil([&] { return app.paints > before; }, 5000)) return -1;
    return clock.nsecsElapsed() / 1e6;
}

void editBenchReport(const char* what, const std::vector<double>& samples) {
    std::printf("  %-6s", what);
    for (double ms : samples) std::printf(" %7.1f", ms);
    const double median = bench::Median(samples);
    const bool met = !samples.empty() && median >= 0 && median <= kTargetMs &&
                     std::none_of(samples.begin(), samples.end(), [](double s) { return s < 0; });
    std::printf("   median %7.1f ms  %s\n", median, bench::Verdict(met));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    EditBenchApp app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    CPicMng::InitCPicMngAt(FolderItem(dir.path() + QStringLiteral("/cache")));
    CPicMng::SetMaxMemSizeByte(int64_t(2048) * 1024 * 1024);
    PVTPref::ResetPVTPref();
    PVTDB::InitPVTDB();
    WinPVT::InstallFactory();

    std::printf("making the picture (6000 x 4000)...\n");
    const QImage photo = editBenchPhoto();
    const QString path = dir.path() + QStringLiteral("/photo.png");
    if (!photo.copy(0, 0, 16, 16).save(path, "PNG")) return 1;  // the file only names the tab
    auto* window = dynamic_cast<WinPVT*>(PVTWindowFactory::MakeWindow());
    if (!window) return 1;
    const PVTItemPtr item = PVTDB::NewPVTItem(FolderItem(path), Picture::FromQImage(photo));
    if (!item) return 1;
    window->Panel1()->AddItem(item);
    bench::RunEventsUntil([&] { return window->ImgView()->Image() != nullptr; }, 5000);
    bench::RunEventsUntil([] { return false; }, 200);

    std::printf("\nresult in hand after the command, %d rounds, ms (target <= %.0f ms):\n", rounds, kTargetMs);
    std::vector<double> copies, crops, undos;
    for (int round = 0; round < rounds; ++round) {
        // Copy of the whole picture: until the clipboard holds it.
        WinPVTCommands::_EditSelectNone_Action(*window);
        QElapsedTimer clock;
        clock.start();
        WinPVTCommands::_EditCopy_Action(*window);
        const QImage copied = QApplication::clipboard()->image();
        copies.push_back(copied.size() == QSize(kWidth, kHeight) ? clock.nsecsElapsed() / 1e6 : -1);

        // Crop to a 4000 x 3000 part, then undo: each until the view painted the result.
        editBenchSelect(*window, Coodinates::sRect{1000, 500, 4000, 3000});
        crops.push_back(editBenchPainted(app, [&] { WinPVTCommands::_MPicClop_Action(*window); }));
        undos.push_back(editBenchPainted(app, [&] { WinPVTCommands::_EditUndo_Action(*window); }));
        const PicturePtr shown = window->ImgView()->Image();
        if (!shown || shown->Width() != kWidth) {
            std::printf("  undo did not bring the whole picture back\n");
            bench::NoteMissed();
        }
        // The next crop's save drops the state the undo left, so every round starts alike.
    }
    editBenchReport("copy", copies);
    editBenchReport("crop", crops);
    editBenchReport("undo", undos);

    ModMessage::SetResponder([](const MessageRequest&) { return QStringLiteral("保存しない"); });
    window->Panel1()->CloseAtIndex(0);
    delete window;
    PVTDB::ReleasePVTDB();
    QCoreApplication::processEvents();
    CPicMng::TerminateCPicMng();
    return bench::TargetsExitCode();
}
