#pragma once
// The developer windows' tests: the dialogs and message boxes answered by the test, every window
// closed and deleted afterwards.
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

#include <deque>

#include "devtools/DevToolsSupport.h"
#include "foundation/DebugStopwatch.h"

class DevToolsSandbox {
public:
    DevToolsSandbox() {
        m_files = DevTools::SetFileChooser([this](QWidget*) { return Next(files); });
        m_folders = DevTools::SetFolderChooser([this](QWidget*) { return Next(folders); });
        m_box = DevTools::SetMessageBox([this](const QString& text) { messages << text; });
        m_watch = DebugStopwatch::SetMessageBox([this](const QString& text) { messages << text; });
    }
    ~DevToolsSandbox() {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DevTools::SetFileChooser(std::move(m_files));
        DevTools::SetFolderChooser(std::move(m_folders));
        DevTools::SetMessageBox(std::move(m_box));
        DebugStopwatch::SetMessageBox(std::move(m_watch));
    }
    DevToolsSandbox(const DevToolsSandbox&) = delete;
    DevToolsSandbox& operator=(const DevToolsSandbox&) = delete;

    // Answers of the next dialogs, in order; an empty queue answers "cancelled".
    std::deque<FolderItem> files, folders;
    QStringList messages;

private:
    static FolderItem Next(std::deque<FolderItem>& queue) {
        if (queue.empty()) return FolderItem();
        FolderItem item = queue.front();
        queue.pop_front();
        return item;
    }
    DevTools::FileChooser m_files, m_folders;
    DevTools::MessageBox m_box;
    DebugStopwatch::MessageBoxFunction m_watch;
};

// Deletes what closing scheduled, so accessors see closed windows as gone.
inline void DevSettle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
