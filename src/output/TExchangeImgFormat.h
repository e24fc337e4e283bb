#pragma once
// The conversion task of the picture export: writes a copy of every listed picture in the
// exporter's format into the destination folder (a file whose destination has gone goes next to
// its source). The sources are never changed.
//
// Made set up ("画像形式を変換", "待機中....") only with files, an exporter, an existing writable
// folder and a usable extension; otherwise blank (no name, no state text, not visible), and a
// blank task ends at once with 4, as does a list whose files have all gone.
//
// The files are decoded (upright) and encoded on every core, one file per worker, each worker
// holding its picture's share of the output memory gate while it works. The state text follows
// the earliest file still in work ("<name>を展開中...", then "<new name>を保存中..."), the progress
// the files done in list order (i / n × 100, truncated, after file i; 100 at the end).
//
// Every file is written by the atomic-save helper into a temporary file in the target folder and
// renamed to its free name (FileAction::FindName) without replacing anything; a name taken
// meanwhile gets the next free number. A JPEG keeps the source's Exif and ICC profile (the
// orientation made 1: the picture is written upright).
//
// Results: 0 and "完了" when every file was written; 103 when a file could not be written, else
// 100 when a file could not be opened (damaged, cut short, no picture, over the pixel budget),
// the state text naming the counts and every such file logged by name; 2 after a cancel request,
// which stops the run before its next file (files written stay). A file whose data ends early is
// refused whole (imaging's CutShort::Refuse), never written half grey. Once the run has ended,
// one message ("書き出せなかったファイルがあります") names every file not written and why.
//
// Threads: made on the main thread; runs on a task manager's worker, which it helps with threads
// of the program's pool. The counts and Written are read once the task has finished.
#include "framework/Runtime.h"
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/FolderItem.h"
#include "model/FList.h"
#include "platform/GraphicsExporter.h"
#include "tasks/Task.h"

class PicBatchReport;

class TExchangeImgFormat : public Task, public RuntimeCounted<TExchangeImgFormat> {
public:
    // The files are counted from the first: the bar starts at 0, not busy.
    bool CountsProgress() const override { return true; }
    // A blank task (the archive's construction).
    TExchangeImgFormat();
    TExchangeImgFormat(const FList& files, const GraphicsExporterPtr& exporter, const FolderItem& folder,
                       const QString& extension);

    QString ClassName() const override { return QStringLiteral("TExchangeImgFormat"); }

    bool IsBlank() const { return m_blank; }
    int32_t CannotOpenCount() const { return m_cannotOpen.load(); }
    int32_t CannotWriteCount() const { return m_cannotWrite.load(); }
    // The files written, in list order.
    std::vector<FolderItem> Written() const;

    // Whether the typed extension can name converted files: no "/" or NUL, and not a name of its
    // own ("." or ".." once its leading dot is taken off). "", "." and "png" or ".png" are usable.
    static bool IsUsableExtension(const QString& extension);
    // The report a run tells its failures through (also the job's, for a task that cannot run).
    static std::shared_ptr<PicBatchReport> NewReport();

    // ---- For tests.
    // Called on the worker after a file's free name was chosen and before the file is written (a
    // test may take the name meanwhile, or cancel). Answers the previous hook.
    using NameChosenHook = std::function<void(TExchangeImgFormat& task, const FolderItem& folder, const QString& name)>;
    static NameChosenHook SetNameChosenHook(NameChosenHook hook);
    // The most workers a run uses (0: one per core). Answers the previous limit.
    static int SetWorkerLimit(int limit);
    // Every progress value the task sets, in order (on the worker).
    void SetProgressObserver(std::function<void(int32_t)> observer) { m_progressObserver = std::move(observer); }

protected:
    Variant RunTask(const Variant& input) override;

private:
    enum class Stage { Waiting, Opening, Saving, Done };
    struct Slot {
        Stage stage = Stage::Waiting;
        QString text;
        FolderItem written;
    };

    bool ConvertOne(int32_t index);
    void SetSlot(int32_t index, Stage stage, const QString& text);
    void FinishSlot(int32_t index, const FolderItem& written);
    void ShowEarliest();  // holds m_slotMutex
    void SetProgressValue(int32_t value);

    bool m_blank = true;
    std::vector<FolderItem> m_files;
    GraphicsExporterPtr m_exporter;
    FolderItem m_folder;
    QString m_extension;

    mutable std::mutex m_slotMutex;
    std::vector<Slot> m_slots;
    int32_t m_donePrefix = 0;
    std::atomic<int32_t> m_cannotOpen{0};
    std::atomic<int32_t> m_cannotWrite{0};
    std::function<void(int32_t)> m_progressObserver;
    std::shared_ptr<PicBatchReport> m_report;
};
