// Style reads as views make them on every paint: 100,000 TavraStyle reads of a property the theme
// sets and of one it lacks (no value at any package level, no built-in default). Target: the
// lacking one within twice the set one (a nil is remembered until the next style load, instead of
// the whole package walk on every read). Prints milliseconds per 100,000 reads and the ratio;
// exits 2 when the target is missed.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

#include "style/TavraStyle.h"
#include "style/TavraStyleMng.h"

namespace {

double timeReads(const TavraStyle& style, const QString& name, int reads) {
    const auto start = std::chrono::steady_clock::now();
    int32_t sink = 0;
    for (int i = 0; i < reads; ++i) sink += style.PropInteger(name);
    const auto end = std::chrono::steady_clock::now();
    if (sink == 42) std::puts("");
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString themes = dir.path() + QStringLiteral("/Theme");
    QDir().mkpath(themes + QStringLiteral("/bench"));
    QFile file(themes + QStringLiteral("/bench/style.ppref"));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write("!Format=[PlanePrefs]\n!DocumentName=[Class:TavraStyle]\n!DocumentVersion=[100]\n%\n%\n%\n"
               "app.*textSize=[12]\napp.folderView.*lineWidth=[2]\n");
    file.close();
    TavraStyleMng::SetThemeRoots([themes] { return std::vector<FolderItem>{FolderItem(themes)}; });
    if (!TavraStyleMng::LoadStyle(FolderItem(themes + QStringLiteral("/bench/style.ppref")))) return 1;

    const auto style = TavraStyle::StyleForPackage(QStringLiteral("app.folderView.tab.active"));
    constexpr int kReads = 100000;
    double set = 1e9;
    double lacking = 1e9;
    for (int round = 0; round < 5; ++round) {
        set = std::min(set, timeReads(*style, QStringLiteral("textSize"), kReads));
        lacking = std::min(lacking, timeReads(*style, QStringLiteral("notInTheTheme"), kReads));
    }
    const double ratio = lacking / set;
    std::printf("TavraStyle reads, 100,000 each (best of 5):\n");
    std::printf("  set property      %8.2f ms\n", set);
    std::printf("  lacking property  %8.2f ms   ratio %.2f (target <= 2.0)\n", lacking, ratio);
    return ratio <= 2.0 ? 0 : 2;
}
