// The rotation dialog on a 24-megapixel photo (6000 x 4000), canvas growth on: the time from a
// keystroke in the angle field until the preview has been painted. Target: at most 30 ms, the
// median of the keystrokes judged and every one printed. The dialog's opening (the photo scaled
// once into the preview's working picture, the first turn and paint) is printed beside it, with
// no target. A preview counts as painted when the canvas's paint event has run
// (QApplication::notify).
// Run: build/bench/bench_picedit_turn_dialog [rounds]
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BenchEventLoop.h"
#include "BenchPictures.h"
#include "BenchTargets.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/WinPicEdit_Turn.h"

namespace {

constexpr double kTargetMs = 30.0;

class TurnDialogBenchApp : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = event->type() == QEvent::Paint;
        const bool result = QApplication::notify(receiver, event);
        if (paint && receiver->objectName() == QLatin1String("Canvas1") &&
            qobject_cast<WinPicEdit_Turn*>(receiver->parent()))
            ++paints;
        return result;
    }
    int paints = 0;
};

// Runs the action and waits until the canvas painted after it; the milliseconds, -1 on timeout.
double turnDialogPainted(TurnDialogBenchApp& app, const std::function<void()>& action) {
    const int before = app.paints;
    QElapsedTimer clock;
    clock.start();
    action();
    if (!bench::RunEventsUntil([&] { return app.paints > before; }, 5000)) return -1;
    return clock.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dialog reads and stores its answers: keep them out of the user's settings.
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    TurnDialogBenchApp app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::printf("making the photo (6000 x 4000)...\n");
    const PicturePtr photo = bench::PhotoLikePicture(6000, 4000);

    std::vector<double> opens, keys;
    for (int round = 0; round < rounds; ++round) {
        WinPicEdit_Turn window;
        window.CBReSize()->setChecked(true);
        window.EFAngle()->setText(QString());
        opens.push_back(turnDialogPainted(app, [&] {
            window.SetParmPreviewPic(photo);
            window.show();
        }));
        // "30", back to "3", "", then "45" and back: each keystroke turns the preview again.
        const Qt::Key sequence[] = {Qt::Key_3, Qt::Key_0, Qt::Key_Backspace, Qt::Key_Backspace,
                                    Qt::Key_4, Qt::Key_5, Qt::Key_Backspace, Qt::Key_Backspace};
        for (const Qt::Key key : sequence)
            keys.push_back(turnDialogPainted(app, [&] { QTest::keyClick(window.EFAngle(), key); }));
        window.hide();
    }

    std::printf("\nrotation dialog, 6000 x 4000 photo, canvas growth on, %d rounds:\n", rounds);
    std::printf("  opening (no target):");
    for (double ms : opens) std::printf(" %7.1f", ms);
    std::printf("   median %7.1f ms\n", bench::Median(opens));
    std::printf("  keystroke to painted preview, ms (target <= %.0f ms):\n   ", kTargetMs);
    for (double ms : keys) std::printf(" %5.1f", ms);
    const double median = bench::Median(keys);
    const double worst = *std::max_element(keys.begin(), keys.end());
    const bool met = median >= 0 && median <= kTargetMs &&
                     std::none_of(keys.begin(), keys.end(), [](double s) { return s < 0; });
    std::printf("\n   median %5.1f ms, max %5.1f ms  %s\n", median, worst, bench::Verdict(met));
    PicEditPrefCenter::ReleasePicEditPrefCenter();
    return bench::TargetsExitCode();
}
