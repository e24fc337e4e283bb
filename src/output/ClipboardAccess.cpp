/*
 * Reads and writes the system clipboard by passing lambdas to MainThread::RunBlocking. Because
 * that call waits, the lambdas can fill or read the caller's locals by reference. Both directions
 * reach QClipboard through one helper, which also counts touches made off the main thread.
 */
#include "output/ClipboardAccess.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <atomic>

#include "foundation/MainThread.h"
#include "imaging/OfferedPictures.h"

namespace ClipboardAccess {
namespace {

std::atomic<int64_t> g_offMainTouches{0};

QClipboard* Board() {
    if (!MainThread::IsMainThread()) g_offMainTouches.fetch_add(1);
    return QGuiApplication::clipboard();
}

}  // namespace

PicturePtr ReadPicture() {
    PicturePtr picture;
    MainThread::RunBlocking([&picture] {
        QClipboard* board = Board();
        const QMimeData* data = board ? board->mimeData() : nullptr;
        if (!data || !data->hasImage()) return;
        const QImage image = OfferedPictures::First(*data);
        // An offered image can still come out null; the result then stays nullptr.
        if (!image.isNull()) picture = Picture::FromQImage(image);
    });
    return picture;
}

void WritePicture(const PicturePtr& picture) {
    if (!picture || picture->IsNull()) return;
    // Converted on the calling thread, so the main thread only has to set the image.
    const QImage image = picture->ToQImageWithAlpha();
    MainThread::RunBlocking([&image] {
        if (QClipboard* board = Board()) board->setImage(image);
    });
}

Offer Read() {
    Offer offer;
    MainThread::RunBlocking([&offer] {
        QClipboard* board = Board();
        const QMimeData* data = board ? board->mimeData() : nullptr;
        if (!data) return;
        // Picture and text are tested separately, so both can be true.
        offer.picture = data->hasImage();
        offer.text = data->hasText();
        if (offer.text) offer.textValue = data->text();
    });
    return offer;
}

void WriteText(const QString& text) {
    MainThread::RunBlocking([&text] {
        if (QClipboard* board = Board()) board->setText(text);
    });
}

int64_t OffMainThreadTouches() { return g_offMainTouches.load(); }

}  // namespace ClipboardAccess
