#pragma once
// Stand-in for the picture-saving step of the picture editing tasks: saves the given picture, or
// with none the previous step's result, as the destination file through a graphics exporter, and
// gives the file the extension of the exporter's type and that Mac type.
//
// Nothing is ever lost on the way: the new contents are written whole to a temporary file in the
// destination's folder first. When the destination's extension already fits the type, the
// temporary file is renamed over it. Otherwise it is linked under a free name with the type's
// extension, never replacing anything (another free name is tried when the name was taken
// meanwhile), and only then is the old file removed. The user attributes (label, comment) and the
// permission bits of the old file go with the new one.
//
// The stand-in asks for no other place (no place dialog), so a destination that cannot take the
// picture fails instead, leaving the old file as it was: no picture, no destination or no exporter
// ErrNothingToWork (4); a destination folder that is missing ErrFileMissing (102); a locked
// destination ErrDestinationLocked (101); a folder or file that cannot be written, or a write that
// fails (a full disk), ErrDestinationNotWritable (103); an encoder that gives nothing
// ErrException (10000). The step passes no picture on; SavedFile names what it wrote.
//
// Archived as "Class:TSavePicture", "ParamLocation" (absolute path) and "ParamQTG" (the
// exporter's Mac type), with "ArchiveInfoText".
//
// Threads: made on the main thread; runs on the worker that runs it; SavedFile is read once the
// task has finished.
#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "picedit/PicEditTask.h"
#include "picedit/GraphicsExporter.h"

class TSavePicture : public PicEditTask {
public:
    // The archive's construction: no picture, place or exporter.
    TSavePicture();
    TSavePicture(const PicturePtr& picture, const FolderItem& destination, const GraphicsExporterPtr& exporter);

    QString ClassName() const override { return QStringLiteral("TSavePicture"); }
    // Makes "TSavePicture" known to the archive (Task::Copy). Any thread; idempotent.
    static void RegisterArchiveClass();

    FolderItem Destination() const { return m_destination; }
    GraphicsExporterPtr Exporter() const { return m_exporter; }
    // The file written (the destination, or the free name with the type's extension); null
    // before a successful run.
    FolderItem SavedFile() const { return m_saved; }

    // The extension files of the exporter's type get: the image table's, else the exporter's own
    // without blanks, in lower case.
    static QString ExtensionFor(const GraphicsExporter& exporter);

protected:
    // Saves the picture given at construction, else the input; answers no picture.
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

private:
    PicturePtr m_picture;
    FolderItem m_destination;
    GraphicsExporterPtr m_exporter;
    FolderItem m_saved;
};
