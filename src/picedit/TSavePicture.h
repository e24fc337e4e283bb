#pragma once
// The save step: writes the picture it was given, or with none the previous step's result, to its
// place through a graphics exporter (platform's GraphicsExporter). The last step of the chains
// that save an opened picture (PVTItem's save and save-as), convert files to another format and
// edit selected files in place. It passes no picture on; SavedFile names what it wrote.
//
// The run, in order:
//  1. The picture: the one given, else the input; none: ErrNothingToWork (4).
//  2. The place, tested until it is usable: none 4; an existing locked file (101, then) 103; a file
//     or folder that cannot be written (the file, or its folder, which takes the new file before
//     it replaces the old one; a missing folder) 103. A place that fails the test, or any place
//     once when ShouldOpenSettingOnRun is set, is asked for again in the place dialog
//     (OpenSettingWindow, handed to the main thread through MainThread::RunBlocking while the
//     worker waits); Cancel ends the step with ErrCanceledByUser (1); the new place is tested in
//     turn, so a second locked choice asks again.
//  3. The exporter: the one given, else the one of the place's Mac type (its recorded type, else
//     its extension's); no type, or a type nothing writes ("PICT", "qtif", "PNGT"): 4, refused
//     before anything is written (logged in Japanese).
//  4. The write: the picture encoded (a JPEG keeps the Exif and ICC profile of the file it
//     replaces, else of MetadataSource: the file the picture came from), then written through the
//     atomic-save helper (a temporary file in the place's folder, fsynced, renamed over the old
//     file; the old file's user attributes go with it). A failed encoding ends with
//     ErrException (10000), a failed write (a full disk) with ErrDestinationNotWritable (103);
//     either way every existing file stays as it was, byte for byte. The exporter is then
//     forgotten.
//  5. After the write: the name's extension corrected to the Mac type's (FileAction::
//     CorrectExtension: a PNG name saved as JPEG ends ".jpg", under a free name; the step's
//     NameExtension when set and of that type), the file's
//     preview resource (TavraFile::UpdatePICTResource), the folder's modification time set to
//     now (folder windows list it again), the old file's creator code set again; "完了", and the
//     place and picture are forgotten.
// A file of the exporter's format, under a name of that format, that already holds the picture
// (PicEditSave::FileHoldsPicture) is not written at all: it keeps its bytes and time, the step logs
// it and ends as a save that succeeded.
//
// Archived as "Class:TSavePicture", "ParamLocation" (absolute path), "ParamQTG" (the exporter's
// SettingsDescription, "JPEG;quality=90") and "ArchiveInfoText". Restoring takes a location only
// from an absolute path text and an exporter only from a description GraphicsExporter knows; any
// other value leaves the step without it (it then asks, or picks by the file's type).
//
// Threads: made and given its settings on the main thread; runs on the worker that runs it, which
// waits while the place dialog runs on the main thread. The parameters sit behind the step's own
// lock; SavedFile is read once the task has finished.
#include "framework/Runtime.h"
#include <mutex>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "picedit/PicEditTask.h"
#include "platform/GraphicsExporter.h"

class TSavePicture : public PicEditTask, public RuntimeCounted<TSavePicture> {
public:
    // The archive's construction: no picture, place or exporter.
    TSavePicture();
    TSavePicture(const PicturePtr& picture, const FolderItem& destination, const GraphicsExporterPtr& exporter);

    QString ClassName() const override { return QStringLiteral("TSavePicture"); }
    // Makes "TSavePicture" known to the archive (Task::Copy). Any thread; idempotent.
    static void RegisterArchiveClass();

    // The place (ParamLocation); null when none is set, and after a successful save.
    FolderItem Destination() const;
    // The exporter (ParamQTG); null when none is set, and after the write.
    GraphicsExporterPtr Exporter() const;
    // When set, the run asks for the place once even when it is usable. False when made.
    bool ShouldOpenSettingOnRun() const;
    void SetShouldOpenSettingOnRun(bool ask);
    // The file whose Exif and ICC profile a JPEG keeps when the file it replaces has none (or
    // there is none): the file the picture was read from. Not archived.
    FolderItem MetadataSource() const;
    void SetMetadataSource(const FolderItem& file);
    // The extension the place's name takes when the write changed its type and its extension no
    // longer fits (FileAction::CorrectExtension's `preferred`); empty, the correction's own. Not
    // archived.
    QString NameExtension() const;
    void SetNameExtension(const QString& extension);
    // The file written (the place, renamed when its extension was corrected); null before a
    // successful run.
    FolderItem SavedFile() const;

    // The test of a place: 0 usable, 4 none, 103 locked or cannot be written (see above).
    static int32_t TestPlace(const FolderItem& place);
    // The texts of the place dialog.
    static QString DialogTitle();
    static QString PromptFor(const FolderItem& place);

protected:
    // Saves the picture given at construction, else the input; answers no picture.
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    // The place dialog ("保存"): the chosen file becomes the place (true); Cancel keeps the place
    // (false). Main thread.
    bool SettingRequested(const PicturePtr& picture) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

private:
    void forgetAfterSave(const FolderItem& saved);

    mutable std::mutex m_paramMutex;
    PicturePtr m_picture;
    FolderItem m_destination;
    GraphicsExporterPtr m_exporter;
    FolderItem m_metadataSource;
    QString m_nameExtension;
    FolderItem m_saved;
    bool m_shouldOpenSettingOnRun = false;
};
