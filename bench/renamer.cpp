// The batch renamer's speed: a batch over 10,000 files in one folder with a rule that changes every
// name, built, applied and executed end to end, beside a bare loop of 10,000 renameat2 calls in the
// same run; the file list window's preview of one rule change on 10,000 entries (median of 20
// alternating edits); the rule editor's check of one keystroke. Run: build/bench/bench_renamer
// (QT_QPA_PLATFORM=offscreen without a display).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "framework/FolderItem.h"
#include "renamer/Renamer.h"
#include "renamer/RenamerUI_Editor.h"
#include "renamer/RenamerUI_FileListWindow.h"

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }
// The vector comes by value, so sorting leaves the caller's order alone; it must hold at least one
// value. An even count takes the upper middle one: 20 samples give v[10], the 11th smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
constexpr int kFiles = 10000;

// Fills the folder with empty files, IMG_00000.jpg to IMG_09999.jpg. It has returned before the
// timed code starts, so making the files is in no figure.
QString makeFolder(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    for (int i = 0; i < kFiles; ++i) {
        QFile f(path + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
    }
    return path;
}

// The clock starts before the listing, so reading the folder, building the Renamer, setting the
// rule and executing it all count.
double batchRun(const QString& folder) {
    const auto start = Clock::now();
    std::vector<FolderItem> items;
    FolderItem(folder).ListEntries(FolderItem::ListDetail::Names, [&](FolderItem::ListEntry& e, size_t) { items.push_back(e.item); },
                                   nullptr, false);
    Renamer batch(items);
    batch.SetScript(QStringLiteral("[連番:00001から]「_」[ファイル名]"));
    if (!batch.Execute()) std::fprintf(stderr, "the batch failed\n");
    return msSince(start);
}

// Unlike batchRun, this lists and opens the folder before its clock starts, so the figure holds
// just the loop.
double bareRun(const QString& folder) {
    std::vector<QByteArray> names;
    FolderItem(folder).ListEntries(FolderItem::ListDetail::Names, [&](FolderItem::ListEntry& e, size_t) { names.push_back(e.item.NameBytes()); },
                                   nullptr, false);
    // With the folder's descriptor, each rename passes bare names and no full path has to be
    // built.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    const auto start = Clock::now();
    int n = 0;
    for (const QByteArray& name : names) {
        // The counter rises before use, so if IMG_00000.jpg is listed first it becomes
        // 1_IMG_00000.jpg. RENAME_NOREPLACE makes the call fail rather than overwrite a file that
        // already has the new name.
        const QByteArray to = QByteArray::number(++n) + '_' + name;
        ::syscall(SYS_renameat2, dirFd, name.constData(), dirFd, to.constData(), RENAME_NOREPLACE);
    }
    const double ms = msSince(start);
    ::close(dirFd);
    return ms;
}
}  // namespace

int main(int argc, char** argv) {
    // Must run before QApplication is constructed, which is when Qt picks its platform.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;

    std::vector<double> batchMs, bareMs;
    // Every run gets its own folder, because a run leaves its files renamed. Batch and bare runs
    // alternate, so a slow spell of the machine is likelier to touch both.
    for (int round = 0; round < 3; ++round) {
        batchMs.push_back(batchRun(makeFolder(dir, QStringLiteral("batch%1").arg(round))));
        bareMs.push_back(bareRun(makeFolder(dir, QStringLiteral("bare%1").arg(round))));
    }
    const double batch = median(batchMs), bare = median(bareMs);
    std::printf("batch of %d files, rule applied and executed: %.1f ms (goal <= 1000 ms)\n", kFiles, batch);
    std::printf("bare loop of %d renameat2 calls:             %.1f ms; ratio %.1f\n", kFiles, bare, batch / bare);

    // The preview: one rule change on the open file list window, with a paint of the visible rows.
    const QString folder = makeFolder(dir, QStringLiteral("preview"));
    std::vector<FolderItem> items;
    FolderItem(folder).ListEntries(FolderItem::ListDetail::Names, [&](FolderItem::ListEntry& e, size_t) { items.push_back(e.item); },
                                   nullptr, false);
    const RenamerPtr renamer = std::make_shared<Renamer>(items);
    std::vector<double> previewMs, keyMs;
    // Queued before OpenFileListWindow, whose modal event loop then fires it while the window is
    // up. Code placed after that call would run too late to find the window.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<RenamerUI_FileListWindow*>(QApplication::activeModalWidget());
        if (!window) return;
        // Two rules take turns, so each SetScript differs from the one before and there is a real
        // change to show.
        const QString rules[2] = {QStringLiteral("[連番:00001から]「_」[ファイル名]"), QStringLiteral("[ファイル名][を大文字にする]")};
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            renamer->SetScript(rules[i % 2]);
            // repaint() paints at once, where update() would only queue the paint and leave it out
            // of the time.
            window->LBFiles()->viewport()->repaint();
            previewMs.push_back(msSince(start));
        }
        window->close();
    });
    renamer->OpenFileListWindow();

    RenamerUI_Editor editor;
    QString text = QStringLiteral("[ファイル名][の数字部分][の最初の要素][を桁揃えする:4桁]");
    for (int i = 0; i < 200; ++i) {
        const auto start = Clock::now();
        // Odd rounds add an opening bracket with no closing one, so the text changes every time
        // and the check meets both a complete and a broken rule. setPlainText replaces the whole
        // text, not one character.
        editor.EFScript()->setPlainText(text + (i % 2 ? QStringLiteral("「") : QString()));
        keyMs.push_back(msSince(start));
    }
    std::printf("preview of one rule change on %d entries: median %.2f ms of 20 (goal <= 100 ms)\n", kFiles, median(previewMs));
    std::printf("editor check per keystroke: median %.3f ms of 200 (goal <= 1 ms)\n", median(keyMs));
    return 0;
}
