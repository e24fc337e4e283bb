#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <optional>

#include "app/App.h"
#include "app/AppQApplication.h"
#include "framework/DecoderWarnings.h"
#include "platform/CommandLineDocuments.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/SessionQuit.h"
#include "platform/SingleInstance.h"
#include "platform/WindowOrder.h"

namespace {

std::vector<FolderItem> LaunchItems(const QList<QByteArray>& paths) {
    std::vector<FolderItem> items;
    for (const QByteArray& path : paths) {
        FolderItem item = FolderItem::FromNativeBytes(path);
        if (!item.IsNull()) items.push_back(std::move(item));
    }
    return items;
}

void ReportHandedOver(const CommandLineDocuments& line) {
    if (line.StartupOptions())
        std::fputs("tavra: 起動オプションはタヴラの起動時にのみ開けます。起動中のタヴラを終了してから開いてください。\n", stderr);
}

constexpr const char* kNoAnswer = "tavra: 起動中のタヴラが応答しません。\n";

// A launch while the program runs hands its documents over before it builds the Qt application
// (plug-ins, fonts, the display connection): the exit status, or nullopt to start the usual way.
// Only a command line that Qt would leave as it is can be read this early; one with anything
// that looks like an option goes the usual way. The space bar needs no look here: it is read
// by the running program's own start only.
std::optional<int> HandOverBeforeApplication(int argc, char** argv) {
    QList<QByteArray> arguments;
    for (int i = 0; i < argc && argv[i]; ++i) arguments.append(QByteArray(argv[i]));
    if (!SingleInstance::ArgumentsReadableBeforeApplication(arguments)) return std::nullopt;
    const CommandLineDocuments line = CommandLineDocuments::FromProcess(argc, argv);
    SingleInstance early;
    const std::optional<SingleInstance::ClaimResult> result = early.HandOverIfRunning(line.Documents());
    if (!result) return std::nullopt;
    if (*result == SingleInstance::ClaimResult::HandedOver) {
        ReportHandedOver(line);
        return 0;
    }
    std::fputs(kNoAnswer, stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = HandOverBeforeApplication(argc, argv)) return *status;

    // The font configuration is read beside the Qt application's making; the first window's text
    // needs it.
    FontConfigWarmUp::Start();
    AppQApplication qtApp(argc, argv);
    // Qt has taken its own options (-platform, -style...) out of argv by now.
    const CommandLineDocuments line = CommandLineDocuments::FromProcess(argc, argv);

    // One running program per user: a later launch hands its documents over and ends here.
    SingleInstance instance;
    switch (instance.Claim(line.Documents())) {
    case SingleInstance::ClaimResult::HandedOver:
        ReportHandedOver(line);
        return 0;
    case SingleInstance::ClaimResult::NoAnswer:
        std::fputs(kNoAnswer, stderr);
        return 1;
    case SingleInstance::ClaimResult::Primary:
    case SingleInstance::ClaimResult::Standalone:
        break;
    }

    // The application object with its menu handlers and every module's services installed
    // (app/AppInstall.h), before the event loop; it answers the session's end too.
    const auto app = App::Create();
    app->SetArguments(QCoreApplication::arguments());
    app->SetLaunchDocuments(LaunchItems(line.Documents()));

    // Documents and activation from later launches, once start-up has finished.
    QObject::connect(&instance, &SingleInstance::DocumentsArrived, &qtApp,
                     [&app](const QList<QByteArray>& paths) { app->OpenOutsideDocuments(LaunchItems(paths)); });
    QObject::connect(&instance, &SingleInstance::ActivationAsked, &qtApp, [&app] {
        if (QWidget* front = WindowOrder::Window(0)) {
            if (front->isMinimized()) front->showNormal();
            front->raise();
            front->activateWindow();
        }
        app->Event_Activate();
    });
    // A quit under way stops taking documents: a launch from now on starts anew.
    QObject::connect(&qtApp, &QCoreApplication::aboutToQuit, &instance, [&instance] { instance.StopListening(); });
    QTimer::singleShot(0, &qtApp, [&app, &instance] {
        app->Event_Open();
        instance.StartDelivering();
    });
    const int loopStatus = QApplication::exec();
    // A quit chosen after an error went the ordinary way and still ends with its code.
    const int status = loopStatus != 0 ? loopStatus : app->ExitCode();
    SessionQuit::Uninstall();
    app->FinaliseModules();
    DecoderWarnings::Uninstall();
    return status;
}
