// Plug-in authoring: the script editor opening on a 5,000-line script with 20 setting items, up to
// its first painted frame (goal 100 ms, median of 10 after the run's first), and a keystroke in
// the middle of that text with the repaint it causes (goal 16 ms, median and worst of 100); the
// setting-item editor opening a document of 200 items up to its first painted frame, and saving
// it (goal 50 ms each, median and worst of 10). Verdicts are on the medians.
#include "BenchTargets.h"
#include "foundation/ModMessage.h"
#include "scripting/TSGraphicsPluginCodeEditor.h"
#include "scripting/TSGraphicsPluginSettingEditor.h"
#include "scripting/TSGraphicsPluginWindow.h"
#include "settings/PlanePrefs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

QByteArray LongScript(int lines) {
    QByteArray text;
    for (int i = 0; i < lines; ++i) text += "Rof(" + QByteArray::number(i % 200) + ", 10) = " + QByteArray::number(i % 256) + "  ' line\n";
    return text;
}

void Key(QWidget* target, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ModMessage::SetResponder([](const MessageRequest&) { return QStringLiteral("保存しない"); });
    TSGraphicsPluginWindow::SetModalHookForTesting([](TSGraphicsPluginWindow&) {});
    QTemporaryDir dir;
    bench::PrintLoad();

    // ---- The script editor.
    const QByteArray script = LongScript(5000);
    QFile file(dir.filePath(QStringLiteral("script.zus")));
    file.open(QIODevice::WriteOnly);
    file.write(script);
    file.close();
    TSGraphicsPluginWindow settings;
    for (int i = 0; i < 20; ++i)
        settings.CreateElement_Slider(QStringLiteral("Item%1").arg(i), QStringLiteral("項目"), i, 0, 100);
    // An empty script keeps the settings window's own preview out of the figures.
    settings.InitWithScript(QString(), QStringLiteral("bench"), QString(), nullptr, FolderItem(file.fileName()));
    settings.OrgSource = QString::fromUtf8(script);

    // The program builds its menu bar and loads its fonts at start-up, before any editor opens:
    // the first opening here pays for both and is printed apart.
    double cold = 0;
    std::vector<double> opens;
    for (int round = 0; round < 11; ++round) {
        QElapsedTimer t;
        t.start();
        auto* editor = new TSGraphicsPluginCodeEditor(&settings);
        editor->InitWithSettingWindow(&settings);
        editor->repaint();
        if (round == 0)
            cold = Ms(t);
        else
            opens.push_back(Ms(t));
        delete editor;
    }
    const double openMedian = bench::Median(opens);
    std::printf("Script editor, 5000 lines and 20 items, opened to its first frame: median %.1f ms, worst %.1f ms (goal 100) %s"
                " (first opening of the run, menu bar and fonts included: %.1f ms)\n",
                openMedian, *std::max_element(opens.begin(), opens.end()), bench::Verdict(openMedian <= 100), cold);

    auto* editor = new TSGraphicsPluginCodeEditor(&settings);
    editor->InitWithSettingWindow(&settings);
    editor->repaint();
    QPlainTextEdit* area = editor->EFImp();
    QTextCursor middle(area->document()->findBlockByNumber(2500));
    middle.movePosition(QTextCursor::EndOfBlock);
    area->setTextCursor(middle);
    area->setFocus();
    QCoreApplication::processEvents();
    std::vector<double> keys;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer t;
        t.start();
        Key(area, Qt::Key_A, QStringLiteral("a"));
        editor->repaint();
        keys.push_back(Ms(t));
    }
    const double keyWorst = *std::max_element(keys.begin(), keys.end());
    std::printf("Keystroke in that text with its repaint: median %.2f ms, worst %.2f ms (goal 16) %s\n", bench::Median(keys), keyWorst,
                bench::Verdict(bench::Median(keys) <= 16));
    editor->PBSave()->setEnabled(false);
    delete editor;

    // ---- The setting-item editor on 200 items.
    QByteArray doc = "!Format=[PlanePrefs]\n!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[100]\n"
                     "ScriptFile=[script.zus]\nHasSetting=[True]\nPluginInfo=[bench]\n";
    for (int i = 0; i < 200; ++i) {
        const QByteArray n = "Item" + QByteArray::number(i);
        doc += "Item(" + QByteArray::number(i) + ")=[" + n + "]\n" + n + ".Type=[Slider]\n" + n + ".Caption=[C" + n + "]\n" + n +
               ".Value=[5]\n" + n + ".Maximum=[50]\n" + n + ".Minimum=[0]\n";
    }
    const QString docPath = dir.filePath(QStringLiteral("pluginsetting.ppref"));
    std::vector<double> loads, saves;
    bool allSaved = true;
    for (int round = 0; round < 10; ++round) {
        QFile d(docPath);
        d.open(QIODevice::WriteOnly);
        d.write(doc);
        d.close();
        QElapsedTimer t;
        t.start();
        TSGraphicsPluginSettingEditor::SetModalHookForTesting([&](TSGraphicsPluginSettingEditor& e) {
            e.repaint();
            loads.push_back(Ms(t));
            QElapsedTimer s;
            s.start();
            allSaved = e.Save() && allSaved;
            saves.push_back(Ms(s));
            e.PushButton4()->click();
        });
        TSGraphicsPluginSettingEditor itemEditor;
        itemEditor.InitWithPPref(std::make_shared<PlanePrefs>(FolderItem(docPath)));
    }
    TSGraphicsPluginSettingEditor::SetModalHookForTesting({});
    const double loadWorst = *std::max_element(loads.begin(), loads.end());
    const double saveWorst = *std::max_element(saves.begin(), saves.end());
    // Verdicts on the medians: on a shared machine single rounds catch other programs' bursts
    // (a save waits for two fsyncs).
    std::printf("Item editor, 200 items, opened to its first frame: median %.1f ms, worst %.1f ms (goal 50) %s\n",
                bench::Median(loads), loadWorst, bench::Verdict(bench::Median(loads) <= 50));
    std::printf("Item editor, 200 items, saved: median %.1f ms, worst %.1f ms (goal 50) %s%s\n", bench::Median(saves), saveWorst,
                bench::Verdict(bench::Median(saves) <= 50 && allSaved), allSaved ? "" : " (a save failed)");
    return bench::TargetsExitCode();
}
