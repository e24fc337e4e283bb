/*
 * Turns the desktop's file associations into sorted application lists, sub-menu entries, a chooser
 * prompt and started programs. AppsForFolderItem feeds both the sub-menu and the prompt, and they
 * give it just the first file. OpenFilesWithApp therefore asks IsOpenable for each file, because
 * the rest of a mixed selection may not suit the chosen application. Failed starts are gathered
 * during that loop and shown in one message after it. The chooser hook and the collator are static
 * and live on between calls.
 */
#include "viewers/OpenApp.h"

#include <QCollator>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMenu>

#include <algorithm>
#include <numeric>

#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "framework/Hook.h"
#include "model/FList.h"
#include "platform/DesktopApplications.h"
#include "platform/DesktopLaunch.h"
#include "platform/FileIconProvider.h"
#include "platform/IconTheme.h"
#include "viewers/OpenAppMenuItem.h"
#include "viewers/WinOpenerSelecter.h"

namespace {

const QString kOpenAppSender = QStringLiteral("OpenApp");

// Function-local, so the hook is built on first use and does not depend on the order in which
// sources initialise their statics.
Hook<OpenApp::Chooser>& openAppChooser() {
    static Hook<OpenApp::Chooser> chooser;
    return chooser;
}

FolderItem openAppDefaultChooser(const std::vector<FolderItem>& apps, QWidget* parent) {
    WinOpenerSelecter selecter;
    return selecter.ShowDialogWithApplications(apps, parent);
}

// Why an opening failed, as the user reads it.
QString openAppFailureText(DesktopLaunch::Result result, const FolderItem& app) {
    switch (result) {
    case DesktopLaunch::Result::EntryMissing:
        return QStringLiteral("アプリケーションの登録ファイルが見つかりません：\r") + app.NativePath();
    case DesktopLaunch::Result::NotInstalled:
        return QStringLiteral("アプリケーションがインストールされていません：\r") + app.NativePath();
    case DesktopLaunch::Result::BadCommand:
        return QStringLiteral("アプリケーションの起動コマンドが正しくありません：\r") + app.NativePath();
    case DesktopLaunch::Result::StartFailed:
    case DesktopLaunch::Result::Started:
        break;
    }
    return QStringLiteral("アプリケーションを起動できませんでした。");
}

void openAppReport(DesktopLaunch::Result result, const FolderItem& app, const QStringList& files) {
    const QString name = OpenApp::AppDisplayName(app);
    ErrMng::LogError(kOpenAppSender, QStringLiteral("open failed (%1) app=%2 files=%3")
                                         .arg(int(result))
                                         .arg(app.NativePath(), files.join(QLatin1Char(','))));
    QString explanation = openAppFailureText(result, app);
    // Empty when the application itself is missing. With three failed files the message shows the
    // first path and "ほか2項目", while the log line above has all three paths.
    if (!files.isEmpty()) {
        explanation += QStringLiteral("\r\r") + files.first();
        if (files.size() > 1) explanation += QStringLiteral(" ほか%1項目").arg(files.size() - 1);
    }
    ModMessage::Msg_ShowMessage(QStringLiteral("「") + name + QStringLiteral("」でファイルを開けませんでした。"),
                                explanation, QStringLiteral("OK"), QString(), 2);
}

}  // namespace

namespace OpenApp {

std::vector<FolderItem> AppsForFolderItem(const FolderItem& file) {
    if (file.IsNull() || !file.Exists()) return {};
    const QStringList paths = DesktopApplications::ApplicationsForFile(file.NativePath());
    std::vector<FolderItem> apps;
    // names[i] belongs to apps[i]. Reading each name once here keeps the entry lookup out of the
    // sort's comparisons.
    std::vector<QString> names;
    apps.reserve(size_t(paths.size()));
    for (const QString& path : paths) {
        apps.emplace_back(path);
        names.push_back(AppDisplayName(apps.back()));
    }
    static QCollator collator = [] {
        // Numeric mode compares runs of digits as numbers, so "App 2" sorts before "App 10".
        QCollator c{QLocale(QLocale::Japanese, QLocale::Japan)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    // Sorts positions, not items, so names and apps stay aligned. Names B, A, B give the order 1,
    // 0, 2: the stable sort leaves the first B ahead of the second.
    std::vector<size_t> order(apps.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return collator.compare(names[a], names[b]) < 0; });
    std::vector<FolderItem> sorted;
    sorted.reserve(apps.size());
    for (size_t i : order) sorted.push_back(apps[i]);
    return sorted;
}

bool IsOpenable(const FolderItem& file, const FolderItem& app) {
    if (file.IsNull() || app.IsNull() || !file.Exists()) return false;
    const QStringList paths = DesktopApplications::ApplicationsForFile(file.NativePath());
    return std::any_of(paths.begin(), paths.end(), [&](const QString& path) { return FolderItem(path) == app; });
}

void SetAppOpenMenuItem(QMenu* item, const std::vector<FolderItem>& files, bool clear) {
    if (!item) return;
    if (clear) {
        // actions() returns a copy of the list, so removing entries inside the loop does not
        // disturb the iteration.
        for (QAction* child : item->actions()) {
            item->removeAction(child);
            // Ours go; shared actions placed here by others stay theirs. Later, not now: the pass
            // may run inside the handler of the very item it replaces.
            if (child->parent() == item) child->deleteLater();
        }
    }
    // Tested after the clearing, so an empty selection with clear set leaves an empty menu instead
    // of the previous entries.
    if (files.empty()) return;
    const std::vector<FolderItem> apps = AppsForFolderItem(files.front());
    if (apps.empty()) return;
    const auto shared = std::make_shared<const std::vector<FolderItem>>(files);
    for (const FolderItem& app : apps) {
        auto* entry = new OpenAppMenuItem(app, shared, item);
        item->addAction(entry);
        // Sets the enabled state at once, so a new entry is right even before the next menu pass.
        entry->Event_EnableMenu();
    }
}

bool OpenFileWithPrompt(const FList& list, QWidget* parent) {
    if (list.Count() == 0) return false;
    const std::vector<FolderItem> apps = AppsForFolderItem(list.GetFileAtIndex(0));
    const Chooser& chooser = openAppChooser().Get();
    // Runs even when apps is empty. A null answer is a cancel, which still returns true because
    // the chooser was shown.
    const FolderItem chosen = chooser ? chooser(apps, parent) : openAppDefaultChooser(apps, parent);
    if (chosen.IsNull()) return true;
    OpenFilesWithApp(list.GetFiles(), chosen);
    return true;
}

int OpenFilesWithApp(const std::vector<FolderItem>& files, const FolderItem& app) {
    if (app.IsNull()) return 0;
    // Checked before the loop, so a vanished application is reported even if no file would get
    // past IsOpenable.
    if (!app.Exists()) {
        openAppReport(DesktopLaunch::Result::EntryMissing, app, {});
        return 0;
    }
    int started = 0;
    QStringList failed;
    // Read only when failed is not empty, and by then it holds the latest failing result. If the
    // second of three suitable files gives StartFailed and the others start, the answer is 2 and
    // the message names the second.
    DesktopLaunch::Result failure = DesktopLaunch::Result::Started;
    for (const FolderItem& file : files) {
        if (!IsOpenable(file, app)) continue;
        const DesktopLaunch::Result result = DesktopLaunch::OpenFile(app.NativePath(), file.NativePath());
        if (result == DesktopLaunch::Result::Started) {
            ++started;
            continue;
        }
        failure = result;
        failed << file.NativePath();
        // Only a start can fail for one file and not the next; the others hold for every file.
        if (result != DesktopLaunch::Result::StartFailed) break;
    }
    if (!failed.isEmpty()) openAppReport(failure, app, failed);
    return started;
}

QString AppDisplayName(const FolderItem& app) {
    if (app.IsNull()) return {};
    const DesktopEntry entry = DesktopApplications::Entry(app.NativePath());
    return entry.readable ? entry.DisplayName() : app.Name();
}

QIcon AppIcon(const FolderItem& app) {
    QIcon icon;
    if (!app.IsNull()) {
        const QString name = DesktopApplications::Entry(app.NativePath()).icon;
        // An absolute path that is not a file leaves the icon null, so the generic icons below
        // take over; a plain name is looked up in the theme.
        if (QFileInfo(name).isAbsolute())
            icon = QFileInfo(name).isFile() ? QIcon(name) : QIcon();
        else if (!name.isEmpty())
            icon = IconTheme::FromTheme(name);
    }
    if (icon.isNull()) icon = IconTheme::FromTheme(QStringLiteral("application-x-executable"));
    if (icon.isNull()) icon = FileIconProvider::Shared().icon(QFileIconProvider::File);
    return icon;
}

Chooser SetChooser(Chooser chooser) {
    return openAppChooser().Set(std::move(chooser));
}

}  // namespace OpenApp
