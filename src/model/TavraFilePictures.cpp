// The picture side of TavraFile: icon, previews, scaled image, metadata, cell and the release
// operations.
//
// Workers ask for previews while the main thread draws the same item, so every cache is read and
// published under ItemMutex, and nothing is made while it is held: a request takes what is
// cached, makes what is missing without the lock and then stores it. Two requests that miss at
// the same time both make the picture and the later one is kept; that wastes work, never races.
// A picture leaves this file finished: nothing draws into it after it was cached or handed out.
// Update may find the file changed while a picture is being made; the picture is then handed to
// its caller but not cached (the recorded modification time serves as the cache's generation).
#include "model/TavraFile.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/ErrMng.h"
#include "framework/Graphics.h"
#include "model/BasicFileInfo.h"
#include "model/FileTypeIconPictures.h"
#include "model/ProjectPictures.h"
#include "model/TavraFileView.h"
#include "imaging/OSLibImages.h"
#include "imaging/Thumbnailer.h"

namespace {

const QString kFilePicturesSender = QStringLiteral("TavraFile");
// The area of the not-found picture that stands for the file.
constexpr int kNotFoundSide = 128;
// The preview edge without a cell.
constexpr int32_t kDefaultPreviewSize = 256;

// Icons come in multiples of 8, at least 12.
int32_t NormalisedIconSize(int32_t size) { return std::max(12, (std::max(size, 0) / 8) * 8); }

bool IsOnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A new size x size picture showing the not-found picture; nullptr when none can be made.
PicturePtr NotFoundIcon(int32_t size) {
    const PicturePtr picture = Picture::New(size, size, 32);
    if (!picture) return nullptr;
    const PicturePtr notFound = ProjectPictures::TavraFilePicNotFound();
    if (notFound)
        picture->Graphics().DrawPicture(*notFound, 0, 0, size, size, 0, 0, kNotFoundSide, kNotFoundSide);
    return picture;
}

// The thumbnail of the file (the private GetQLThumbnail of the item): a fresh picture of at most
// width x height (exactly that with fixedSize), or nullptr. Any thread.
PicturePtr GetQLThumbnail(const FolderItem& f, int32_t width, int32_t height, bool fixedSize) {
    try {
        if (f.IsNull()) return nullptr;
        const QImage image = Thumbnailer::Preview(f, width, height, fixedSize);
        if (image.isNull()) return nullptr;
        return Picture::FromQImage(image);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The thumbnailer's icon of the file's type, size pixels square (its own shared image), or a
// null image: a null or missing file (logged), a worker (the icon theme is a main-thread service;
// no error) or no icon at all.
QImage TypeIconImage(const FolderItem& f, int32_t size) {
    if (f.IsNull()) return QImage();
    if (!f.Exists()) {
        ErrMng::LogError(kFilePicturesSender, QStringLiteral("FSRefの取得に失敗しました : ") + f.AbsolutePath());
        return QImage();
    }
    if (!IsOnMainThread()) return QImage();
    return Thumbnailer::Icon(f, size);
}

}  // namespace

PicturePtr TavraFile::Icon() {
    const int32_t size = NormalisedIconSize(IconSize.load());
    IconSize.store(size);
    int64_t stamp = 0;
    {
        std::lock_guard lock(ItemMutex);
        if (More && More->PicIcon && More->PicIcon->Width() == size) return More->PicIcon;
        stamp = LastUpdate;
    }
    if (!Exists()) return NotFoundIcon(size);
    // Every file of a type shows the same picture: it is made once per drawn icon and shared.
    const QImage drawn = TypeIconImage(GetFolderItem(), size);
    PicturePtr picture;
    if (drawn.width() == size && drawn.height() == size) {
        picture = FileTypeIconPictures::OnWhite(drawn);
    } else if (!drawn.isNull()) {
        // An icon of another size is scaled into a square of this item's own.
        picture = Picture::New(size, size, 32);
        if (picture)
            if (const PicturePtr masked = FileTypeIconPictures::Masked(drawn))
                picture->Graphics().DrawPicture(*masked, 0, 0, size, size, 0, 0, masked->Width(), masked->Height());
    }
    if (!picture) return NotFoundIcon(size);
    std::lock_guard lock(ItemMutex);
    if (LastUpdate == stamp) MoreLocked().PicIcon = picture;
    return picture;
}

PicturePtr TavraFile::Preview(bool refit) {
    try {
        if (!Exists()) {
            {
                std::lock_guard lock(ItemMutex);
                if (More) More->PicPreview.reset();
            }
            return ProjectPictures::TavraFilePicNotFound();
        }
        std::shared_ptr<TavraFileView> view;
        PicturePtr preview;
        int64_t stamp = 0;
        {
            std::lock_guard lock(ItemMutex);
            if (More) {
                view = More->View;
                preview = More->PicPreview;
            }
            stamp = LastUpdate;
        }
        int32_t size = view ? view->ImgSize.load() : 0;
        if (size <= 0) size = kDefaultPreviewSize;
        if (!preview || (refit && std::max(preview->Width(), preview->Height()) != size)) {
            preview = GetQLThumbnail(GetFolderItem(), size, size, true);
            std::lock_guard lock(ItemMutex);
            if (LastUpdate == stamp) MoreLocked().PicPreview = preview;
        }
        // A failed preview is not remembered: the next request asks the thumbnailer again.
        if (preview) return preview;
        return Icon();
    } catch (const std::exception&) {
        ErrMng::LogError(kFilePicturesSender, QStringLiteral("Err@Preview"));
        return nullptr;
    }
}

std::shared_ptr<TavraFileView> TavraFile::FileView() {
    std::lock_guard lock(ItemMutex);
    Extras& more = MoreLocked();
    if (!more.View) more.View = std::make_shared<TavraFileView>();
    return more.View;
}

void TavraFile::ReleaseImg() {
    // The cell goes first, so ReleasePreview finds none to ask.
    try {
        ReleaseView();
        ReleasePreview();
        std::lock_guard lock(ItemMutex);
        if (More) More->PicImg.reset();
    } catch (const std::exception&) {
    }
}

PicturePtr TavraFile::Img(int32_t size) {
    const FolderItem f = GetFolderItem();
    int64_t stamp = 0;
    {
        std::lock_guard lock(ItemMutex);
        if (More && More->PicImg && std::max(More->PicImg->Width(), More->PicImg->Height()) == size)
            return More->PicImg;
        stamp = LastUpdate;
    }
    if (size < 1 || f.IsNull() || !f.Exists()) return nullptr;
    {
        std::lock_guard lock(ItemMutex);
        if (IsNotOpenableAsPicture) return nullptr;
    }
    if (!BasicFileInfo::FInfo_IsImageFile(f)) return nullptr;
    {
        std::lock_guard lock(ItemMutex);
        if (More) More->PicImg.reset();
    }
    const PicturePtr decoded = OSLib::OpenAsPictureByCoreGraphics(f);
    if (!decoded || decoded->IsNull()) {
        std::lock_guard lock(ItemMutex);
        IsNotOpenableAsPicture = true;
        return nullptr;
    }
    const double w = decoded->Width();
    const double h = decoded->Height();
    const double longSide = std::max(w, h);
    // Multiplying before dividing keeps the long side exact. A side that would round to nothing
    // (a 1 x 10000 picture asked for 100) keeps one pixel, so every image has a picture.
    const int32_t outW = std::max(1, int32_t(std::floor(w * size / longSide + 0.5)));
    const int32_t outH = std::max(1, int32_t(std::floor(h * size / longSide + 0.5)));
    const int32_t drawW = std::max(1, int32_t(std::floor(w * size / longSide)));
    const int32_t drawH = std::max(1, int32_t(std::floor(h * size / longSide)));
    PicturePtr picture = Picture::New(outW, outH, 32);
    if (!picture) return nullptr;
    picture->Graphics().DrawPicture(*decoded, 0, 0, drawW, drawH, 0, 0, decoded->Width(), decoded->Height());
    std::lock_guard lock(ItemMutex);
    if (LastUpdate == stamp) MoreLocked().PicImg = picture;
    return picture;
}

void TavraFile::UpdatePICTResource(const PicturePtr&) {
    ErrMng::LogError(kFilePicturesSender,
                     QStringLiteral("UpdatePICTResources:このメソッドは未実装です。廃止または実装を提供してください"));
}

void TavraFile::ReleaseView() {
    std::lock_guard lock(ItemMutex);
    if (More) More->View.reset();
}

void TavraFile::ReleasePreview() {
    std::shared_ptr<TavraFileView> view;
    {
        std::lock_guard lock(ItemMutex);
        if (More) view = More->View;
    }
    if (view) view->ReleaseImg();
    std::lock_guard lock(ItemMutex);
    if (More) {
        More->PicPreview.reset();
        More->PicIcon.reset();
    }
}

bool TavraFile::HasPICTResources() {
    ErrMng::LogError(kFilePicturesSender, QStringLiteral("HasPICTResources:このメソッドは未実装です。実装してください"));
    return false;
}

PicturePtr TavraFile::Preview(int32_t width, int32_t height, bool fixedSize) {
    return GetQLThumbnail(GetFolderItem(), width, height, fixedSize);
}

bool TavraFile::IsPreviewLoaded() {
    std::lock_guard lock(ItemMutex);
    return More && More->PicPreview != nullptr;
}

PicturePtr TavraFile::LoadedPreview() {
    std::lock_guard lock(ItemMutex);
    return More ? More->PicPreview : nullptr;
}

bool TavraFile::PlotIcon(Graphics& g, int32_t x, int32_t y, int32_t size) {
    if (size < 1) size = IconSize.load();
    const QImage icon = TypeIconImage(GetFolderItem(), size);
    if (icon.isNull()) return false;
    const PicturePtr picture = FileTypeIconPictures::Masked(icon);
    if (!picture) return false;
    g.DrawPicture(*picture, x, y, size, size, 0, 0, picture->Width(), picture->Height());
    return true;
}

Variant TavraFile::MetaInfo(const QString& key) {
    DictionaryPtr properties;
    int64_t stamp = 0;
    {
        std::lock_guard lock(ItemMutex);
        if (More) properties = More->MetaInfoDic;
        stamp = LastUpdate;
    }
    if (!properties) {
        const FolderItem f = GetFolderItem();
        if (f.IsNull() || !f.Exists()) return Variant();
        properties = OSLib::GetImageSourceCopyProperties(f, true);
        // Unreadable properties are not remembered: the next request reads again.
        if (!properties) return Variant();
        std::lock_guard lock(ItemMutex);
        if (More && More->MetaInfoDic)
            properties = More->MetaInfoDic;
        else if (LastUpdate == stamp)
            MoreLocked().MetaInfoDic = properties;
    }
    // The cached dictionary is never changed after it was stored, so it is read without the lock.
    if (!properties->HasKey(Variant(key))) return Variant();
    return properties->Value(Variant(key));
}
