// Graphics plug-ins: the editing step with the script test window's gradient on a 6000 x 4000
// picture, posted to a picture manager behind a copy step, from the post until the main thread
// has the result back (goal 4 s), with the steps the script used; one preview of a 200 x 200
// picture with a plug-in reading and writing every pixel (goal 15 ms), and a slider dragged
// through 100 values, each preview with the window's repaint (median and worst, goal 15 ms each);
// GetPluginObj of a plug-in with 30 items (goal 2 ms). One core for the script.
#include "BenchTargets.h"
#include "commands/PicturePluginMenu.h"
#include "foundation/ModMessage.h"
#include "picedit/TCopyPicture.h"
#include "scripting/GraphicsPlugin.h"
#include "scripting/TPicEditExecuteImgPlugin.h"
#include "scripting/TSGraphicsPluginWindow.h"
#include "scripting/TavraZUScript.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskMng.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Writes a plug-in folder: script.zus and, beside it, the pluginsetting.ppref that names it. The
// extra lines go after the fixed header, so each must end with its own newline. Returns the
// document, not the folder; a caller that needs the folder takes Parent().
FolderItem WritePlugin(const QString& folder, const QByteArray& lines, const QByteArray& script) {
    QDir().mkpath(folder);
    QFile s(folder + QStringLiteral("/script.zus"));
    s.open(QIODevice::WriteOnly);
    s.write(script);
    s.close();
    QFile d(folder + QStringLiteral("/pluginsetting.ppref"));
    d.open(QIODevice::WriteOnly);
    d.write("!Format=[PlanePrefs]\n!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[100]\n!CompVersion=[100]\n"
            "ScriptFile=[script.zus]\n" + lines);
    d.close();
    return FolderItem(d.fileName());
}

// Sets the flag when it runs (on the worker, after the steps).
class Done : public Task {
public:
    // Both pointers refer to locals of main's round, which must outlive this task. They do,
    // because main stays in the round until the flag is set and the task does not touch them after
    // that.
    explicit Done(std::atomic<bool>* flag, PicturePtr* out) : m_flag(flag), m_out(out) {}

protected:
    Variant RunTask(const Variant& input) override {
        *m_out = input.ObjectAs<Picture>();
        // The flag is set after the picture is stored. Main reads the result only once it has seen
        // true, so this order is what lets it read the pointer without a lock.
        m_flag->store(true);
        return input;
    }

private:
    std::atomic<bool>* m_flag;
    PicturePtr* m_out;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Answers every message with an empty string, so that no box waits for a user during the run.
    ModMessage::SetResponder([](const MessageRequest&) { return QString(); });
    TCopyPicture::RegisterArchiveClass();
    TPicEditExecuteImgPlugin::RegisterArchiveClass();
    QTemporaryDir dir;

    // ---- The editing step at full size.
    const QByteArray gradient = "Dim X,Y,W,H as Integer\rW = Width\rH = Height\rFor Y = 0 to H - 1\r  For X = 0 to W - 1\r"
                                "    Rof(X,Y) = (X / W) * 255\r    Gof(X,Y) = (Y / H) * 255\r  Next\rNext";
    const FolderItem gradientDoc = WritePlugin(dir.filePath(QStringLiteral("gradient")), "", gradient);
    const PicturePtr big = Picture::New(6000, 4000);
    {
        // Counts the steps in a separate, untimed run. It works on a clone, so the picture posted
        // in the rounds below stays as it was made.
        TavraZUScript counter(QStringLiteral("Graphics"), {}, big->Clone());
        counter.Source = QString::fromUtf8(gradient);
        // stepsLeft counts down, so the steps used are the value before the run minus the value
        // after it.
        const int64_t before = counter.RunChain()->stepsLeft;
        counter.Run();
        std::printf("Gradient script on 6000x4000: %lld steps of %lld\n", (long long)(before - counter.RunChain()->stepsLeft),
                    (long long)before);
    }
    std::vector<double> posts;
    for (int round = 0; round < 3; ++round) {
        // The step, the group and the manager are made anew in each round and before the clock
        // starts, so their setup is not timed.
        auto step = std::make_shared<TPicEditExecuteImgPlugin>(nullptr, std::make_shared<GraphicsPlugin>(gradientDoc));
        step->OpenSettingWindow(nullptr);
        std::atomic<bool> done{false};
        PicturePtr result;
        auto chain = std::make_shared<TaskGroup>();
        // The order matters: the copy comes first so that the script draws on a copy and not on
        // the shared picture, and Done comes last so that its flag means both steps have ended.
        chain->AddTaskToGroup(std::make_shared<TCopyPicture>());
        chain->AddTaskToGroup(step);
        chain->AddTaskToGroup(std::make_shared<Done>(&done, &result));
        std::shared_ptr<TaskMng> mng = TaskMng::Create(1, 5);
        QElapsedTimer t;
        t.start();
        // TaskGroup hands its input to the first member: post a task that carries the picture.
        struct Start : Task {
            std::shared_ptr<TaskGroup> group;
            PicturePtr picture;
            // Runs the whole group inside this one posted task, on the thread that runs Start,
            // with the picture as the group's input.
            Variant RunTask(const Variant&) override { return group->Run(Variant(picture)); }
        };
        auto start = std::make_shared<Start>();
        start->group = chain;
        start->picture = big;
        mng->AddTask(start);
        while (!done.load()) app.processEvents(QEventLoop::AllEvents, 5);
        // The wait above handles events for at most 5 ms at a time and then looks at the flag
        // again, so the main thread keeps serving its event queue while the worker runs.
        posts.push_back(Ms(t));
        // A null result means no picture came through; the same pointer as the input means that
        // the chain handed back the original instead of a copy.
        if (!result || result == big) std::printf("  round %d: no result\n", round);
    }
    std::printf("Plug-in step, gradient, 6000x4000, post to put-back: median %.0f ms, worst %.0f ms (goal 4000)\n", bench::Median(posts),
                *std::max_element(posts.begin(), posts.end()));

    // ---- The preview.
    const QByteArray everyPixel = "Dim X, Y As Integer\rFor Y = 0 To Height - 1\rFor X = 0 To Width - 1\r"
                                  "Rof(X, Y) = 255 - Rof(X, Y)\rGof(X, Y) = Level\rNext\rNext";
    TSGraphicsPluginWindow window;
    // The slider's name is the name the script reads for Gof, so moving the slider changes the
    // preview.
    window.CreateElement_Slider(QStringLiteral("Level"), QStringLiteral("Level"), 0, 0, 255);
    // Set before InitWithScript, so that the empty hook stands in for the modal wait.
    TSGraphicsPluginWindow::SetModalHookForTesting([](TSGraphicsPluginWindow&) {});
    const PicturePtr small = Picture::New(200, 200);
    window.InitWithScript(QString::fromUtf8(everyPixel), QStringLiteral("bench"), QString(), small, FolderItem());
    // The window has to be visible, since repaint() does nothing on a hidden widget. Handling the
    // events here keeps the first showing out of the figures.
    window.show();
    app.processEvents();
    std::vector<double> singles;
    for (int r = 0; r < 15; ++r) {
        QElapsedTimer t;
        t.start();
        // Runs the script over 40,000 pixels, with no repaint of the window asked for; the drag
        // below adds that.
        window.UpdatePreview();
        singles.push_back(Ms(t));
    }
    std::printf("Preview 200x200, every pixel read and written: median %.2f ms (goal 15)\n", bench::Median(singles));
    std::vector<double> drags;
    for (int v = 1; v <= 100; ++v) {
        QElapsedTimer t;
        t.start();
        // QSlider signals only when its value changes. Level was made with 0 and v starts at 1, so
        // each of the 100 calls is a real change.
        window.Item_Slider(1)->setValue(v);
        window.repaint();
        drags.push_back(Ms(t));
    }
    std::printf("Slider dragged through 100 values, preview and repaint each: median %.2f ms, worst %.2f ms (goal 15)\n",
                bench::Median(drags), *std::max_element(drags.begin(), drags.end()));

    // ---- GetPluginObj with 30 items.
    QByteArray lines = "HasSetting=[True]\n";
    for (int i = 0; i < 30; ++i) {
        const QByteArray n = "Item" + QByteArray::number(i);
        // For i = 0 this adds Item(0)=[Item0], then Item0.Type, Item0.Caption, Item0.Value and
        // Item0.Maximum, each on its own line.
        lines += "Item(" + QByteArray::number(i) + ")=[" + n + "]\n" + n + ".Type=[Slider]\n" + n + ".Caption=[c]\n" + n +
                 ".Value=[5]\n" + n + ".Maximum=[50]\n";
    }
    const FolderItem thirty = WritePlugin(dir.filePath(QStringLiteral("thirty")), lines, "Print 1");
    // The menu item gets its plug-in objects from this maker, so it is set before the first
    // GetPluginObj. It makes a GraphicsPlugin, the type that the cast in the loop expects.
    PicturePluginMenu::SetPluginMaker(
        [](const FolderItem& doc) -> GraphicsPluginObjectPtr { return std::make_shared<GraphicsPlugin>(doc); });
    PicturePluginMenu item;
    item.SetPluginFile(thirty.Parent());
    std::vector<double> gets;
    size_t items = 0;
    for (int r = 0; r < 50; ++r) {
        QElapsedTimer t;
        t.start();
        const auto plugin = std::dynamic_pointer_cast<GraphicsPlugin>(item.GetPluginObj());
        // Asking for the items inside the timing makes reading them part of the figure. The count
        // is printed, so a plug-in that did not load shows as 0 instead of 30.
        items = plugin ? plugin->SettingItems().size() : 0;
        gets.push_back(Ms(t));
    }
    std::printf("GetPluginObj with its %zu items read: median %.3f ms, worst %.3f ms (goal 2)\n", items, bench::Median(gets),
                *std::max_element(gets.begin(), gets.end()));
    return 0;
}
