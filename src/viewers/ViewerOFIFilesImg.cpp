// The commands that write a picture into a viewer's folder as a new TIFF file: the clipboard's
// picture (PasteImg) and a dropped one (CreateImgFile).
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>

#include "foundation/ErrMng.h"
#include "imaging/OfferedPictures.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOFIFiles.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {

const QString kOFIImgSender = QStringLiteral("ViewerOFI");

// The picture as TIFF bytes; empty when the writer refuses it (logged).
QByteArray OFIImgTiffBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArrayLiteral("tiff"));
    if (image.isNull() || !writer.write(image)) {
        ErrMng::LogError(kOFIImgSender, QStringLiteral("TIFF書き出し失敗:") + writer.errorString());
        return QByteArray();
    }
    return bytes;
}

// Writes the picture into the viewer's folder as "NewImg.TIFF" or its first free numbered form;
// the new item, or the null item.
FolderItem OFIImgWriteNewTiff(const ViewerPtr& viewer, const QImage& image) {
    const TavraFolderPtr folder = viewer->Folder();
    if (!folder || !folder->Exists()) return FolderItem();
    const QByteArray bytes = OFIImgTiffBytes(image);
    if (bytes.isEmpty()) return FolderItem();
    return ViewerOFIFiles::CreateFreeFile(folder->GetFolderItem(), QStringLiteral("NewImg"), QStringLiteral("TIFF"),
                                          bytes);
}

}  // namespace

namespace ViewerOptionalFuncsInterface {

bool ViewerOFI_PasteImg(const ViewerPtr& viewer) {
    if (!viewer) return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    const QMimeData* data = clipboard->mimeData();
    if (!data) return false;
    const QImage image = OfferedPictures::First(*data);
    if (image.isNull()) return false;
    const FolderItem made = OFIImgWriteNewTiff(viewer, image);
    if (made.IsNull()) return false;
    TavraFile::New(made)->UpdatePICTResource(nullptr);
    return true;
}

bool ViewerOFI_CreateImgFile(const ViewerPtr& viewer, const PicturePtr& picture) {
    if (!viewer || !picture) return false;
    return !OFIImgWriteNewTiff(viewer, picture->HasMask() ? picture->ToQImageWithAlpha() : picture->Image()).IsNull();
}

}  // namespace ViewerOptionalFuncsInterface
