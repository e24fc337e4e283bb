#pragma once
// Opens a list of picture files, each into the default picture window (PVTDB). Posted to the
// shared background manager by the viewer manager, one task per request.
//
// Each file is read on the worker: a JPEG only as a reduced picture (DecodeReduced) that the new
// item shows while it reads the full picture on its own queue, other formats whole
// (DecodePicture); the registry and window work is handed to the main thread as a queued
// call, in file order, and the worker never pumps events. A file already open is not decoded: its
// window is shown and its tab selected. A file whose item was closed while a save of it still runs
// is opened after that save: its opening goes to the end of the queue the save runs on.
// A list that is empty or missing makes a task cancelled at once (code 2, no name, invisible).
// A file that opens nothing (missing, empty, no picture, damaged or cut short, too large) is
// logged and handed to the failure handler on the main thread with the reason for the user.
//
// Threads: made on the main thread, run on a worker; cancel from any thread.
#include "framework/Runtime.h"
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "model/FList.h"
#include "tasks/PVTPictureSource.h"
#include "tasks/Task.h"

class PVTItem;

class PVT_TOpenImgOnDef : public Task, public RuntimeCounted<PVT_TOpenImgOnDef> {
public:
    explicit PVT_TOpenImgOnDef(const FList& files);
    QString ClassName() const override { return QStringLiteral("PVT_TOpenImgOnDef"); }

    // The files still held (empty once the run ended).
    FList Files() const;

    // For tests of the callers: called with the files of every task made from now on (an empty
    // function stops it); answers the previous observer. Any thread.
    using MadeObserver = std::function<void(const FList& files)>;
    static MadeObserver SetMadeObserver(MadeObserver observer);

    // Called on the main thread for each file a task could not open, with the reason in words
    // for the user. Process-wide; an empty function (the default) only logs. Answers the
    // previous handler. Any thread.
    using FailedHandler = std::function<void(const FolderItem& file, const QString& reason)>;
    static FailedHandler SetFailedHandler(FailedHandler handler);
    // Why the file gives no picture, in words for the user: the status of its reading (Pending
    // when only the whole decode failed) and what the file itself shows (missing, empty).
    static QString FailureReason(const FolderItem& file, PVTPictureSource::Status status);

    // The picture of a file, read with its orientation; null when the file gives none. Runs on
    // the worker; replaceable for a reduced first stage.
    static PicturePtr DecodePicture(const FolderItem& file);
    // The first stage for a box of fitTo (the default window size): a reduced picture for JPEG,
    // status Skipped for formats without one. Runs on the worker.
    static PVTPictureSource::ReducedPicture DecodeReduced(const FolderItem& file, QSize fitTo);

protected:
    Variant RunTask(const Variant& input) override;
    void TaskCanceled() override;

private:
    // One file: decoded here and handed to the main thread, or shown when already open, or
    // queued behind the work of its closed item.
    void OpenOne(const FolderItem& file);
    // Hands the failure to the handler on the main thread.
    static void Failed(const FolderItem& file, PVTPictureSource::Status status);

    mutable std::mutex m_filesMutex;
    FList ParamFL;
    std::atomic<bool> IsTRaskCanceled{false};
    // Set on an opening queued behind a closed item's work, so that it does not queue again. It
    // holds that item until its run ends: an item that ends drops the work still queued on it.
    bool m_behindPendingWork = false;
    std::shared_ptr<PVTItem> m_waitedItem;
};
