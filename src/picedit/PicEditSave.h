#pragma once
// PicEditSave: the one road by which a picture is saved to a file. The picture window's saves
// (PVTItem::SavePicture, SavePictureAs) and the folder window's conversions and batch edits
// (ViewerOFI_ExchangeTo, ViewerOFI_PostPicEditTask) take from here the checks before an overwrite
// and their texts, the exporter for a file's type, the steps of a save (the picture's source, an
// edit when there is one, then TSavePicture) and the text of a failed save.
//
// A save never rewrites a file whose picture would not change: the save step (TSavePicture) and
// first asks FileHoldsPicture, and leaves such a file as it is (bytes, modification time,
// attributes), logs it and counts the save as done.
//
// Threads: the checks, texts and makers on the main thread (they read the file system);
// FileHoldsPicture and SamePicture on any thread (the save step asks on its worker).
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "platform/GraphicsExporter.h"
#include "tasks/Task.h"

class TSavePicture;

namespace PicEditSave {

// Why a file cannot be overwritten.
enum class Refusal {
    None,
    Missing,              // no file, or it is gone
    LockedOrNotWritable,  // locked, or no permission to write it
};
Refusal CheckOverwrite(const FolderItem& file);
// The title and the explanation of the picture window's message for a refused overwrite.
QString RefusalTitle();
QString RefusalText(Refusal refusal);

// The Mac type a save as the file writes: the file's own (its recorded type, else the one of its
// extension), else fallbackType (the type the picture was opened as).
QString TypeFor(const FolderItem& file, const QString& fallbackType = QString());
// The exporter for that type; null when nothing here writes it ("PICT", "qtif", "PNGT").
GraphicsExporterPtr ExporterFor(const FolderItem& file, const QString& fallbackType = QString());
// The exporter an edited picture is written back over its file with (the picture window's save, a
// batch edit): ExporterFor, and null also for a page document (PDF), which a one-page picture
// would replace. GIF, TGA and SGI files are written through Magick++.
GraphicsExporterPtr SaveOverExporterFor(const FolderItem& file);
// Whether SaveOverExporterFor has an exporter for the file (GraphicsExporter::WritesBackOver of
// its type): a picture file a batch edit writes back.
bool SavesOver(const FolderItem& file);
// The title of the messages of a save that cannot be done or failed ("画像を保存できません"), and
// the explanation for a type nothing here writes.
QString CannotSaveTitle();
QString NoExporterText(const QString& macType);
// The explanation after a save of the file ended with the code.
QString FailureText(const FolderItem& destination, int32_t code);
// The same with the reason as a text (a failed write's own message).
QString FailureText(const FolderItem& destination, const QString& why);

// The steps of one save, in the order they run: the source (a step that answers the picture:
// the opened picture's, or a file's TOpenImage), the edit when given (it gets the source's
// picture and hands its own on), and the save step writing what it is handed over the
// destination through the exporter. `save` is that last step (SavedFile, once run). A JPEG keeps
// the Exif and ICC profile of the file it replaces, else of metadataSource (the file the picture
// came from: the opened picture's file, the batch's file).
struct SaveSteps {
    std::vector<TaskPtr> steps;
    std::shared_ptr<TSavePicture> save;
};
SaveSteps MakeSaveSteps(const TaskPtr& source, const TaskPtr& edit, const FolderItem& destination,
                        const GraphicsExporterPtr& exporter, const FolderItem& metadataSource = FolderItem());
// The same with the file itself as the source (TOpenImage) and the destination: the steps of one
// file of a folder window's conversion or batch edit. A file whose data ends early is refused by
// its source step (ErrCannotOpen) and stays as it is. A file whose format changes takes the image
// format table's extension of the exporter's type (FileTypeMng::GetImgExtensionForMacType).
SaveSteps MakeFileSaveSteps(const FolderItem& file, const TaskPtr& edit, const GraphicsExporterPtr& exporter);

// Whether the file already holds the picture, so that writing it would change nothing but the
// encoding: the file is of the writer's format (by its contents; "jpeg", "png"...) and its
// picture, read upright by the road every edit reads files by (TOpenImage::OpenPicture), has the
// picture's size, pixels and transparency. False when it cannot be read. Any thread.
bool FileHoldsPicture(const FolderItem& file, const Picture& picture, const QByteArray& writerFormat);
// The file's own pixels at 16 bits a component, when it has them and they are the picture (read
// upright through Imaging::Full within the pixel budget, at the picture's size, every component within the rounding to 8 bits, the same
// transparency): what a writer that keeps the depth (GraphicsExporter::KeepsDeepPixels) writes
// instead of the picture, so that a conversion or a save as without an edit keeps the depth. A null
// image otherwise (8-bit files, edited pictures, files that cannot be read). Any thread.
QImage DeepPixelsOf(const FolderItem& file, const Picture& picture);
// The picture in the exporter's format with the metadata: the deep pixels of `source` where the
// exporter keeps them and they are the picture (DeepPixelsOf), else the picture itself. Empty on
// failure (logged by the exporter).
QByteArray Encode(const GraphicsExporter& exporter, const Picture& picture, const ExportMetadata& metadata,
                  const FolderItem& source);
// The pixel comparison of FileHoldsPicture: size, colour of every pixel, and the mask (none on
// both, or the same alpha everywhere).
bool SamePicture(const Picture& a, const Picture& b);

}  // namespace PicEditSave
