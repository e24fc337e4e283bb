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
// A worker cannot ask the user for another place, so a destination that cannot take the picture
// fails instead, leaving the old file as it was: a locked destination with ErrDestinationLocked
// (101), a folder that cannot be written or a failed write with ErrDestinationNotWritable (103);
// no picture gives ErrNoDrawablePicture (5), no exporter ErrNothingToWork (4).
//
// Threads: runs on the worker that runs it.
#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "tasks/Task.h"
#include "viewers/standins/GraphicsExporter.h"

class TSavePicture : public Task {
public:
    TSavePicture(const PicturePtr& picture, const FolderItem& destination, const GraphicsExporterPtr& exporter);

    QString ClassName() const override { return QStringLiteral("TSavePicture"); }
    FolderItem Destination() const { return m_destination; }
    GraphicsExporterPtr Exporter() const { return m_exporter; }

    // The extension files of the exporter's type get: the image table's, else the exporter's own
    // without blanks, in lower case.
    static QString ExtensionFor(const GraphicsExporter& exporter);

protected:
    // Answers the saved file's path.
    Variant RunTask(const Variant& input) override;

private:
    PicturePtr m_picture;
    const FolderItem m_destination;
    const GraphicsExporterPtr m_exporter;
};
