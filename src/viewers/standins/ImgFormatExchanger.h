#pragma once
// Stand-in for the picture export job until the output subsystem is built: it keeps its file
// list and format, its dialog answers OK (or a test's hook), and DoExchange posts one task that
// only logs what it would export.
//
// Threads: main thread; the posted task runs on the manager's worker.
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"

class TaskMng;

class ImgFormatExchanger {
public:
    ImgFormatExchanger() = default;

    void AddFile(const FolderItem& file);
    // Shows the conversion dialog (modal without a parent); true when confirmed.
    bool OpenSettingWindow(QWidget* parent);
    // Posts the conversion task to the manager, or to a new one of 1 thread and priority 5.
    void DoExchange(const std::shared_ptr<TaskMng>& manager);

    const std::vector<FolderItem>& Files() const { return m_files; }
    QString Format() const { return m_format; }

    // ---- For tests.
    using DialogHook = std::function<bool(const ImgFormatExchanger& job, QWidget* parent)>;
    static DialogHook SetDialogHook(DialogHook hook);
    // Called with every job DoExchange posts.
    using PostObserver = std::function<void(const ImgFormatExchanger& job)>;
    static PostObserver SetPostObserver(PostObserver observer);

private:
    std::vector<FolderItem> m_files;
    QString m_format = QStringLiteral("JPEG");
};
