// The item-fed side of the file cell: what the cell takes from its TavraFile (the loaded preview
// or the icon, the name, the selection and the Finder label) before it draws through
// BuildImgView and PlotContent.
#include "model/TavraFileView.h"

#include "foundation/DebugStopwatch.h"
#include "foundation/ErrMng.h"
#include "foundation/MacSysInfoMng.h"
#include "framework/Graphics.h"
#include "model/BasicFileInfoFinder.h"
#include "model/ModelPictures.h"
#include "model/TavraFile.h"

namespace {
// The icon square of this thread's last cell without a preview, white again, while nobody holds
// it: the single view asks for a square of the same size at every step, and fresh memory costs a
// page fault per 4 KiB. The fill gives the pixels a new cache key, so no copy of the last square
// is taken for this one.
PicturePtr fileViewItemIconSquare(int32_t side) {
    thread_local PicturePtr last;
    if (last && last.use_count() == 1 && last->Width() == side && last->Height() == side && !last->HasMask()) {
        last->Image().fill(0xFFFFFFFFu);
        return last;
    }
    last = ModelPictures::NewPicture(side, side, 32);
    return last;
}
}  // namespace

FileCellContent TavraFileView::ContentOf(TavraFile& item, const PicturePtr& preview, int32_t side, bool icon) {
    FileCellContent content;
    content.Selected = item.IsSelected();
    content.Name = item.DisplayName();
    const FolderItem f = item.GetFolderItem();
    const bool isFile = !f.IsNull() && !f.Directory();
    if (isFile && preview) {
        content.Image = preview;
    } else {
        // The icon at half the square, centred on a square of its own.
        content.Image = fileViewItemIconSquare(side);
        if (content.Image) {
            item.IconSize = side / 2;
            const PicturePtr drawn = icon ? item.Icon() : nullptr;
            // Centred by the icon's own size: a worker may change IconSize meanwhile.
            if (drawn)
                content.Image->Graphics().DrawPicture(*drawn, (side - drawn->Width()) / 2,
                                                      (side - drawn->Height()) / 2);
        }
    }
    if (isFile) {
        const int32_t label = BasicFileInfo::FInfo_GetFileLabel(f);
        if (label != 0) {
            content.HasLabel = true;
            content.LabelColor = MacSysInfoMng::MacSys_GetLabelColorAtIndex(label);
        }
    }
    return content;
}

PicturePtr TavraFileView::GetImgView(TavraFile& item) { return GetImgView(item, Width, Height); }

PicturePtr TavraFileView::GetImgView(TavraFile& item, int32_t width, int32_t height) {
    if (PicturePtr cached = CachedFor(item.IsSelected(), width, height)) return cached;
    FileCellContent content;
    try {
        if (width >= 1 && height >= 1) {
            const PicturePtr preview = item.IsPreviewLoaded() ? item.LoadedPreview() : nullptr;
            content = ContentOf(item, preview, ImgSize);
        } else {
            content.Selected = item.IsSelected();
        }
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("TvFView"), QStringLiteral("Err@ImgView"));
        std::lock_guard lock(BGMutex);
        BG.reset();
        return nullptr;
    }
    return BuildImgView(content, width, height);
}

void TavraFileView::PlotImgView(Graphics& g, TavraFile& item, int32_t x, int32_t y, int32_t width, int32_t height,
                                bool load, int32_t resolution) {
    const int32_t pixels = int32_t(ImgSize * (double(resolution) / 72.0) + 0.5);
    DebugStopwatch::CheckEnter(QStringLiteral("_2-1:get prop"));
    PicturePtr preview;
    const FolderItem f = item.GetFolderItem();
    if (!f.IsNull() && !f.Directory()) {
        if (load)
            preview = item.Preview(pixels, pixels, true);
        else if (item.IsPreviewLoaded())
            preview = item.LoadedPreview();
    }
    PlotContent(g, ContentOf(item, preview, pixels), x, y, width, height);
}
