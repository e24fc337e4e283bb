#pragma once
// The picture export job: the pictures to convert, the target format (a Mac file type) with its
// exporter, the extension and the destination folder; it shows its settings window and posts
// the conversion task (TExchangeImgFormat).
//
// The job owns its settings window (made on the first OpenSettingWindow, closed and deleted with
// the job); the window's pointer back to the job is cleared when it closes. A format nothing here
// writes ("PICT") keeps the type and its extension and shows "この画像形式は利用できません"; the window
// then offers no "実行".
//
// Threads: main thread. The task gets copies of what it needs, so the job may go at once after
// DoExchange.
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

#include "framework/FolderItem.h"
#include "model/FList.h"
#include "platform/GraphicsExporter.h"
#include "tasks/Task.h"

class QWidget;
class TaskMng;
class WinExchangeFormat;

class ImgFormatExchanger {
public:
    // An empty list and the format "JPEG".
    ImgFormatExchanger();
    ~ImgFormatExchanger();
    ImgFormatExchanger(const ImgFormatExchanger&) = delete;
    ImgFormatExchanger& operator=(const ImgFormatExchanger&) = delete;

    // Adds an existing picture file (by the image format table) not listed yet (same absolute
    // path). The first file added while no destination is set proposes its own folder. Files
    // that have gone leave the list when the window shows it and when the work starts.
    void AddFile(const FolderItem& file);
    int32_t Count() const { return FL.Count(); }
    FolderItem GetFileAtIndex(int32_t index) const { return FL.GetFileAtIndex(index); }

    // The type, its exporter (null when nothing writes it, with the message) and the type's first
    // extension ("" for a type the table does not know).
    void SetFormat(const QString& macType);
    void SetExtension(const QString& extension) { Extension = extension; }
    // A missing folder (or null) clears the destination; a writable one becomes it; an existing
    // folder that cannot be written leaves the destination as it was.
    void SetLocation(const FolderItem& folder);

    // Shows the settings window modally (made and given the job once); true when the user left it
    // through "実行".
    bool OpenSettingWindow(QWidget* parent);
    // Posts one conversion task to the manager, or to a manager of its own (one thread, priority 5,
    // progress window) when none is given. Answers the task. A task that cannot run (no exporter,
    // an unusable extension, a destination gone or not writable) is still posted, and a message
    // names the files not written and why.
    TaskPtr DoExchange(const std::shared_ptr<TaskMng>& manager);

    QString GetFormat() const { return Type; }
    QString GetExtension() const { return Extension; }
    FolderItem GetLocation() const { return Folder; }
    GraphicsExporterPtr GetExporter() const { return QTEx; }
    // The exporter's own settings dialog; false when it has none or the user cancelled.
    bool OpenOptions();
    // Whether a conversion can be posted that does some work: a writer for the format, a usable
    // extension and a writable destination.
    bool CanExchange() const;

    WinExchangeFormat* SettingWindow() const { return SettingW.get(); }
    bool ShouldUseEx = true;

    // ---- For tests: runs the modal showing of the window instead of the event loop (the
    // window is shown; the runner answers through its buttons). Answers the previous runner.
    using ModalRunner = std::function<void(WinExchangeFormat& window)>;
    static ModalRunner SetModalRunner(ModalRunner runner);

private:
    void dropGone();

    FList FL;
    QSet<QString> Listed;  // the absolute paths in FL
    QString Type;
    GraphicsExporterPtr QTEx;
    QString Extension;
    FolderItem Folder;
    std::unique_ptr<WinExchangeFormat> SettingW;
};
