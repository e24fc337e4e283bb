#pragma once
// The picture-reading task: reads the file as a picture, upright (the orientation recorded in
// the file applied), as its result. It is the first step of the chains that edit or convert the
// files of a folder window, and the loader of the single-picture panel.
//
// Without a file (or with a file that names nothing) it opens the FolderItem its input value
// holds, when it holds one. Codes: no file, or a missing one: ErrFileMissing (102); a file that
// gives no picture: ErrCannotOpen (100), logged. A file whose data ends early (cut short) gives
// what was decoded, unless the task refuses it (SetCutShort(Refuse): the source of a save over
// the file itself, which would put the blank or grey rest in place of the lost original); then
// ErrCannotOpen, logged. The choice is not archived. Archived as "Class:TOpenImage" and "ParamF" (the
// absolute path); a task without a file archives nothing.
//
// Given a view size, it also makes the picture's copy fitted to that view (as a picture view
// scales it when fitting, never enlarged), so the first paint of a large picture scales nothing on
// the main thread. The view size is not archived.
//
// Threads: made on any thread; runs on the worker that runs it; File and Fitted are read once
// the task has finished.
#include "framework/Runtime.h"
#include <QImage>
#include <QSize>

#include <atomic>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "imaging/Imaging.h"
#include "tasks/Task.h"

class TOpenImage : public Task, public RuntimeCounted<TOpenImage> {
public:
    // The archive's construction: no file (the input value names it).
    TOpenImage();
    explicit TOpenImage(const FolderItem& file, const QSize& fitTo = QSize());

    QString ClassName() const override { return QStringLiteral("TOpenImage"); }
    // Makes "TOpenImage" known to the archive (Task::Copy). Any thread; idempotent.
    static void RegisterArchiveClass();

    // The road every picture file of an edit or a conversion is read by. Both read through the
    // imaging module's Imaging::Full, upright, with the transparency kept as the picture's mask
    // (what is read is edited and saved: laid on white it would lose its alpha in the saved file),
    // so the choice gives the same picture. The picture window's preferences keep it and write it
    // here (PVTPref::ShouldUseDefaultOpenAsPicture() names this same switch). Any thread.
    static bool UseFrameworkReader() { return s_useFrameworkReader.load(); }
    static void SetUseFrameworkReader(bool value) { s_useFrameworkReader.store(value); }
    // Reads the file as a picture by that road, upright, the pixel budget checked before decoding;
    // a file of 16 bits a component also gives the picture its deep pixels (Picture::DeepPixels)
    // from the same decode. Null when it gives none, and for a file cut short with Refuse. Any
    // thread.
    static PicturePtr OpenPicture(const FolderItem& file, Imaging::CutShort cutShort = Imaging::CutShort::Show);
    // Why OpenPicture answered null: the decoder's status, or Ok with cutShort for a file cut
    // short and refused.
    struct OpenOutcome {
        Imaging::Status status = Imaging::Status::Ok;
        bool cutShort = false;
    };
    static PicturePtr OpenPicture(const FolderItem& file, Imaging::CutShort cutShort, OpenOutcome* outcome);

    FolderItem File() const { return m_file; }
    // What the run makes of a file cut short (Show when made). Before the task runs.
    void SetCutShort(Imaging::CutShort cutShort) { m_cutShort = cutShort; }
    Imaging::CutShort CutShort() const { return m_cutShort; }
    // The fitted copy (RGB32); null without a view size, or when the picture needs no reduction.
    const QImage& Fitted() const { return m_fitted; }

protected:
    Variant RunTask(const Variant& input) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

private:
    static inline std::atomic<bool> s_useFrameworkReader{false};
    FolderItem m_file;
    Imaging::CutShort m_cutShort = Imaging::CutShort::Show;
    QSize m_fitTo;
    QImage m_fitted;
};
