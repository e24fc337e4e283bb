/*
 * Runs one Core Image filter as an editing step over a whole picture or a rectangle of it. A run
 * picks its source and area, then either filters everything directly or filters a cut-out and lays
 * it back, colour and mask, into a copy of the source. The settings dialog works on the same
 * filter object that the run uses, with live preview when an editor is attached. For storage, the
 * filter and rectangle go into a signed dictionary, from which an empty step is filled again.
 */
#include "coreimage/TPicEditCoreImageFilter.h"

#include <QPainter>

#include <cstring>

#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/dialogs/ZuCoreImageSettingDialog.h"
#include "foundation/ErrMng.h"
#include "imaging/PixelPool.h"
#include "picedit/PicEditBands.h"
#include "framework/Format.h"
#include "settings/ArchiveService.h"
#include "settings/DictionaryServices.h"

namespace {
const QString kStepClass = QStringLiteral("TPicEditCoreImageFilter");
const QString kFilterKey = QStringLiteral("ParamFilter");

QString NameFor(const ZuCIFilter& filter) { return QStringLiteral("フィルタ：") + filter.DisplayName; }
}  // namespace

TPicEditCoreImageFilter::TPicEditCoreImageFilter() : TPicEditCoreImageFilter(ZuCIFilterPtr()) {}

TPicEditCoreImageFilter::TPicEditCoreImageFilter(ZuCIFilterPtr filter) : TPicEditCoreImageFilter(PicturePtr(), std::move(filter)) {}

// A given picture makes its full size the step's rectangle; without one the rectangle stays empty
// and is settled when the step runs.
TPicEditCoreImageFilter::TPicEditCoreImageFilter(PicturePtr picture, ZuCIFilterPtr filter)
    : TPicEditCoreImageFilter(picture, std::move(filter),
                              picture ? Coodinates::sRect{0, 0, picture->Width(), picture->Height()} : Coodinates::sRect{},
                              nullptr) {}

TPicEditCoreImageFilter::TPicEditCoreImageFilter(KiriImgEditor* editor, ZuCIFilterPtr filter)
    : TPicEditCoreImageFilter(PicturePtr(), std::move(filter), Coodinates::sRect{}, editor) {}

TPicEditCoreImageFilter::TPicEditCoreImageFilter(PicturePtr picture, ZuCIFilterPtr filter, Coodinates::sRect area,
                                                 KiriImgEditor* editor)
    : ParamP(std::move(picture)), ParamR(area), ParamFilter(std::move(filter)), ParamTargetView(editor) {
    // A step made without a filter gets its name later, when InitTaskWithArchive finds one.
    if (ParamFilter) SetTaskName(NameFor(*ParamFilter));
}

void TPicEditCoreImageFilter::RegisterArchiveClass() {
    // The factory makes an empty step; its filter and rectangle come from InitTaskWithArchive.
    ArchiveService::RegisterClass(kStepClass, {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> {
                                                    return std::make_shared<TPicEditCoreImageFilter>();
                                                }}});
}

PicturePtr TPicEditCoreImageFilter::RunPicEditTask(const PicturePtr& input) {
    // A picture given at construction wins over the one passed to the run.
    const PicturePtr source = ParamP ? ParamP : input;
    if (!source || source->IsNull() || !ParamFilter) return nullptr;
    Coodinates::sRect area{0, 0, source->Width(), source->Height()};
    // The rectangle of the step, else the selection the window captured when it posted the step;
    // clipped to the picture.
    Coodinates::sRect part = ParamR;
    if (part.Width <= 0 || part.Height <= 0) part = EditArea();
    // If the selection is empty too, the area stays the whole picture. Otherwise a 20 x 20 part at
    // (90, 70) on a 100 x 80 picture is cut to 10 x 10.
    if (part.Width > 0 && part.Height > 0) area = Coodinates::sRectAnd(part, area);
    // A part wholly outside the picture leaves nothing to filter, so the source object itself is
    // returned, not a copy.
    if (area.Width <= 0 || area.Height <= 0) return source;
    // The area already lies inside the picture, so equal sizes mean it covers all of it.
    const bool partial = area.Width != source->Width() || area.Height != source->Height();
    if (!partial) {
        // The output itself becomes the result (drawn over a copy of the source only where it does
        // not cover it).
        ZuCIFilterApplier applier(source, ParamFilter);
        return applier.ExecuteFilterOver(source, true);
    }

    // The picture around the area: a copy of the source in a pooled buffer, its rows copied in
    // bands (a fresh white picture and one thread's copy cost more than the filter of a small area).
    PicturePtr base;
    const QImage& from = source->Image();
    // The raw row copy needs four bytes per pixel in this exact layout; other formats are
    // converted below.
    if (from.format() == QImage::Format_ARGB32) {
        QImage copy = PixelPool::Take(from.size(), QImage::Format_ARGB32);
        if (copy.isNull()) return nullptr;
        const PicEditBands::Rows to(copy);
        const uchar* bits = from.constBits();
        // The two images may pad their rows differently, so each uses its own line start and only
        // the pixel bytes are copied: 200 for a width of 50.
        const qsizetype stride = from.bytesPerLine(), bytes = qsizetype(from.width()) * 4;
        PicEditBands::Run(
            from.height(), 16, from.width(),
            [&](int32_t first, int32_t end) {
                // The end row is excluded, so neighbouring bands do not write the same line.
                for (int32_t y = first; y < end; ++y) std::memcpy(to.Line(y), bits + qsizetype(y) * stride, size_t(bytes));
            },
            nullptr, {});
        base = std::make_shared<Picture>(0, 0, false);
        base->Image() = std::move(copy);
    } else {
        base = Picture::New(source->Width(), source->Height(), 32);
        if (!base) return nullptr;
        base->Image() = from.convertToFormat(QImage::Format_ARGB32);
    }
    // The area with its part of the mask: filtered with its alpha, put back with it.
    const PicturePtr sourceMask = const_cast<Picture&>(*source).Mask(false);
    // The whole mask goes on first, because only the area's part is replaced later and the rest
    // must keep the source's transparency.
    if (sourceMask) base->ApplyMask(*sourceMask);
    // The filter sees the cut-out as its entire input, so its result starts at (0, 0) and has to
    // be drawn back at the area's corner.
    const PicturePtr work = source->CopyRect(area.Left, area.Top, area.Width, area.Height);
    if (!work) return nullptr;
    ZuCIFilterApplier applier(work, ParamFilter);
    const PicturePtr done = applier.ExecuteFilter(work, true);
    if (!done) return nullptr;
    {
        QPainter painter(&base->Image());
        // Source mode replaces the pixels, alpha included; the default mode would blend the result
        // with the unfiltered pixels beneath it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area.Left, area.Top, done->Image());
    }
    if (const PicturePtr doneMask = done->Mask(false)) {
        // The result can carry a mask where the source had none, so one is requested here. If the
        // result has no mask, the base keeps the mask it already has.
        const PicturePtr mask = base->Mask(true);
        if (!mask) return nullptr;
        QPainter painter(&mask->Image());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area.Left, area.Top, doneMask->Image());
    }
    return base;
}

bool TPicEditCoreImageFilter::SettingRequested(const PicturePtr& picture) {
    if (!ParamFilter) return false;
    const std::unique_ptr<ZuCoreImageSettingDialog> dialog = ZuCoreImageSettingDialog::NewDialogForFilter(ParamFilter);
    if (!dialog) return false;
    std::shared_ptr<ZuCIFilterApplier> answer;
    // With an editor, the dialog previews on the editor's own pictures and reports through
    // OnPreview. The call is modal, so the callback's hold on this step ends before the method
    // returns, and the preview is ended whether or not the user accepted.
    if (KiriImgEditor* editor = ParamTargetView) {
        const PicturePtr in = editor->GetPreviewSource();
        const PicturePtr out = editor->GetPreviewOut();
        answer = dialog->ShowModalWithFilter(ParamFilter, in, out, [this] { OnPreview(); }, false);
        editor->OnPreviewEnd();
    } else {
        answer = dialog->ShowModalWithFilter(ParamFilter, picture, nullptr, nullptr, true);
    }
    dialog->Close();
    // Only the presence of an answer counts; the applier itself is dropped, and later runs make
    // their own from ParamFilter.
    return answer != nullptr;
}

void TPicEditCoreImageFilter::OnPreview() {
    if (ParamTargetView) ParamTargetView->OnPreviewUpdate(false);
}

// The keys must match those read in InitTaskWithArchive. The picture and the editor are not
// written here, so a step restored into an empty one works on the input passed to its run.
DictionaryPtr TPicEditCoreImageFilter::ArchiveTask() {
    DictionaryPtr dict = DictionaryServices::CreateSignedDict(*this);
    if (ParamFilter) dict->SetValue(kFilterKey, ParamFilter);
    dict->SetValue(QStringLiteral("ParamR.x"), ParamR.Left);
    dict->SetValue(QStringLiteral("ParamR.y"), ParamR.Top);
    dict->SetValue(QStringLiteral("ParamR.w"), ParamR.Width);
    dict->SetValue(QStringLiteral("ParamR.h"), ParamR.Height);
    return dict;
}

void TPicEditCoreImageFilter::InitTaskWithArchive(const DictionaryPtr& dict) {
    // A dictionary that fails the signature check leaves every field as it was.
    if (!dict || !DictionaryServices::CheckSignedDict(dict, *this)) {
        ErrMng::LogError(kStepClass, QStringLiteral("InitTaskWithArchive: Invalid archive dict. fail to init."));
        return;
    }
    if (dict->HasKey(kFilterKey)) {
        // A stored value of another type is passed over and the present filter stays; a step that
        // has none then returns null from its run.
        if (auto filter = dict->Value(kFilterKey).ObjectAs<ZuCIFilter>()) {
            ParamFilter = filter;
            SetTaskName(NameFor(*filter));
        }
    }
    const auto read = [&](const char* key, int32_t& field) {
        // A missing key or a value that is no number reads 0; a number beyond Int32 is held at its
        // limit, and the run clips the area to its picture.
        const Variant v = DictionaryServices::GetValue(dict, QString::fromLatin1(key), Variant(int32_t(0)));
        field = v.IsNumeric() ? SaturatedInt32(v.DoubleValue()) : 0;
    };
    read("ParamR.x", ParamR.Left);
    read("ParamR.y", ParamR.Top);
    // A missing width or height becomes 0, which makes the run fall back to the captured
    // selection.
    read("ParamR.w", ParamR.Width);
    read("ParamR.h", ParamR.Height);
}
