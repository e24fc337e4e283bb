// The feedback subsystem's speed goals, figures printed:
// - parsing a 64 KiB version-check reply (goal ≤ 1 ms);
// - a 10 MB reply from a loopback server is cut at the reply cap, with the resident memory
//   before and after (goal: flat);
// - the error-report window, the comment window and the about box each painted within 100 ms.
// Run: build/bench/bench_feedback [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "../tests/feedback/LoopbackHttpServer.h"
#include "BenchEventLoop.h"
#include "feedback/FeedbackSite.h"
#include "feedback/HTTPSocket.h"
#include "feedback/VerCheckParse.h"
#include "feedback/WinAboutTavra.h"
#include "feedback/WinAppErrReport.h"
#include "feedback/WinCommentReport.h"
#include "settings/AppPref.h"
#include "settings/AppSettings.h"

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

long ResidentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

// A version-check reply of about 64 KiB: the keys and a long message block.
QByteArray Reply64K() {
    QByteArray reply = "!ver=0510\n!url=https://tavra.korvane.example/dl/tavra.tar.gz\n!msg:\n";
    while (reply.size() < 64 * 1024 - 100) reply += "・大きなフォルダの表示を速くしました。サムネイルの読み込みも見直しました。\n";
    reply += "!end\n";
    return reply;
}

class FeedbackBenchSocket : public HTTPSocket {
public:
    int error = 0;
    bool page = false;

protected:
    void Event_PageReceived(const QUrl&, int, const QList<QNetworkReply::RawHeaderPair>&, const QByteArray&) override { page = true; }
    void Event_Error(int code) override { error = code; }
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Milliseconds from making the window to its first paint.
double ShowTime(const std::function<QWidget*()>& make) {
    PaintCounter counter;
    QElapsedTimer clock;
    clock.start();
    QWidget* window = make();
    window->installEventFilter(&counter);
    window->show();
    if (!bench::RunEventsUntil([&] { return counter.paints > 0; }, 5000)) return -1;
    const double ms = clock.nsecsElapsed() / 1e6;
    window->close();
    delete window;
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    AppPref::InitAppPref();

    const QByteArray reply = Reply64K();
    std::vector<double> parses;
    int lines = 0;
    for (int i = 0; i < rounds * 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        const VerCheckParse::Reply parsed = VerCheckParse::Parse(reply);
        parses.push_back(clock.nsecsElapsed() / 1e6);
        lines = parsed.valid ? int(parsed.msg.count(QChar(13))) + 1 : -1;
    }
    std::printf("parse %lld-byte reply (%d message lines): median %.3f ms (goal <= 1 ms)\n",
                static_cast<long long>(reply.size()), lines, Median(parses));

    LoopbackHttpServer server([](const LoopbackRequest&) { return LoopbackResponse::Of(LoopbackResponse::Kind::Huge); });
    AppPref::AppPref_SetPref(AppSettings::MakerServerKey(), QString::fromLatin1(server.Base()));
    const long before = ResidentKiB();
    long peak = before;
    for (int i = 0; i < 3; ++i) {
        FeedbackBenchSocket socket;
        QElapsedTimer clock;
        clock.start();
        socket.Get(FeedbackSite::VerCheckUrl());
        bench::RunEventsUntil([&] {
            peak = std::max(peak, ResidentKiB());
            return socket.error != 0 || socket.page;
        }, 10000);
        std::printf("10 MB reply: error %d after %.1f ms, %lld bytes sent by the server so far\n", socket.error,
                    clock.nsecsElapsed() / 1e6, static_cast<long long>(server.HugeBytesWritten()));
    }
    std::printf("resident memory: before %ld KiB, peak %ld KiB, after %ld KiB (cap %lld KiB)\n", before, peak,
                ResidentKiB(), static_cast<long long>(HTTPSocket::ReplyCapBytes() / 1024));

    struct Window {
        const char* name;
        std::function<QWidget*()> make;
    };
    const Window windows[] = {
        {"error-report window", [] {
             auto* w = new WinAppErrReport;
             w->SetReport(QStringLiteral("AppInfo:\rVersion      : 4.0.0\r\rExcptionReport:\rboom\rStackTrace:\rf()"));
             return static_cast<QWidget*>(w);
         }},
        {"comment window", [] { return static_cast<QWidget*>(new WinCommentReport); }},
        {"about box", [] { return static_cast<QWidget*>(WinAboutTavra::Instance()); }},
    };
    // These windows come up in a running program, after its first window: that window's one-time
    // costs (Qt's style, the Japanese font face) are paid here first, by a plain window with text.
    const double firstWindow = ShowTime([] {
        auto* w = new QWidget;
        auto* text = new QLabel(QStringLiteral("フォルダの最初のウインドウ"), w);
        text->move(10, 10);
        return w;
    });
    std::printf("the process's first window (a label): %.1f ms\n", firstWindow);
    for (const Window& w : windows) {
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) times.push_back(ShowTime(w.make));
        std::printf("%s shown: first %.1f ms, median %.1f ms (goal <= 100 ms)\n", w.name, times.front(), Median(times));
    }
    AppPref::ReleaseAppPref();
    return 0;
}
