/*
 * Applies a colour change to a picture in place, pixel by pixel, and keeps the parameters that
 * describe it. The parameters arrive through the constructor, the dialog's answer or an archive,
 * and the mode decides which three of them a run uses. A run picks its picture, brings the pixels
 * to a readable format, then has bands of rows changed in parallel. Numbers from a dialog or an
 * archive pass through one reader that replaces unusable ones with neutral values, so they must be
 * set before the run starts.
 */
#include "picedit/TPicEditChangeColor.h"

#include <QImage>

#include <cmath>
#include <exception>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/Format.h"
#include "picedit/PicEditBands.h"
#include "picedit/PicEditGeometrySteps.h"
#include "picedit/PicEditServices.h"
#include "picedit/PictureResizer.h"
#include "picedit/WinPicEdit_HSV.h"

namespace {

// ArchiveTask and InitTaskWithArchive both build the marker key from this name; changing it would
// leave stored archives unrecognised.
const QString kColorStepClass = QStringLiteral("TPicEditChangeColor");

// A number of a dictionary, or the neutral value when the key is missing, holds no number or
// holds one that is not finite (a damaged archive or answer must not reach the pixels).
double colorNumber(const DictionaryPtr& dict, const char* key, double neutral) {
    try {
        const Variant value = dict->Lookup(Variant(key), Variant());
        if (value.IsNull() || !value.IsNumeric()) return neutral;
        const double number = value.DoubleValue();
        // Only finiteness is tested, not range: an "S" of 250 passes and becomes a factor of 2.5.
        return std::isfinite(number) ? number : neutral;
    } catch (...) {
        return neutral;
    }
}

// The pixels the per-pixel routines read as they stand: opaque or straight-alpha 32-bit ones.
bool colorReadsPixels(QImage::Format format) {
    // Premultiplied pixels are excluded because their colours are already scaled by alpha: full
    // red at half opacity is stored as about 128, not 255, and would be changed from the wrong
    // value.
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32;
}

}  // namespace

TPicEditChangeColor::TPicEditChangeColor() : TPicEditChangeColor(nullptr, ModeHSV, 0.0, 1.0, 1.0) {}

TPicEditChangeColor::TPicEditChangeColor(const PicturePtr& picture, int32_t mode, double a, double b, double c)
    : ParamTargetImg(picture), ParamColorMode(mode) {
    if (mode != ModeHSV) {
        ParamR = a;
        ParamG = b;
        ParamB = c;
    } else {
        ParamH = a;
        ParamS = b;
        ParamV = c;
    }
    SetTaskName(QStringLiteral("色調の変更"));
}

void TPicEditChangeColor::RegisterArchiveClass() { PicEditGeometrySteps::RegisterStep<TPicEditChangeColor>(2000); }

PicturePtr TPicEditChangeColor::RunPicEditTask(const PicturePtr& input) {
    SetTaskInfo(QStringLiteral("パラメータを評価中..."));
    if (!ParamTargetImg) ParamTargetImg = input;
    if (!ParamTargetImg) return nullptr;
    const PicturePtr picture = ParamTargetImg;
    SetTaskInfo(QStringLiteral("色調の調整中..."));
    // The band lambdas capture these locals by reference, so the workers read fixed values and not
    // the members.
    const double h = ParamH, s = ParamS, v = ParamV;
    const double r = ParamR, g = ParamG, b = ParamB;

    // Stays true when no band runs, so an unknown mode or a null image ends as a finished step
    // with its picture unchanged.
    bool whole = true;
    if ((ParamColorMode == ModeHSV || ParamColorMode == ModeRGB) && !picture->IsNull()) {
        QImage& image = picture->Image();
        // Pictures are 32-bit straight alpha; one from elsewhere (premultiplied, indexed) is
        // brought to that first, so the routines read its colours as they are.
        if (!colorReadsPixels(image.format())) image.convertTo(QImage::Format_ARGB32);
        const int32_t width = image.width();
        // Has to come after the conversion, which can give the image a new pixel buffer.
        const PicEditBands::Rows rows(image);
        const PicEditBands::Progress progress{[this](int32_t percent) { ReportProgress(percent); }, 0, 100};
        if (ParamColorMode == ModeHSV) {
            SetTaskInfo(QStringLiteral("色調の調整中(HSV)..."));
            whole = PicEditBands::Run(
                image.height(), 1, width,
                [&](int32_t y0, int32_t y1) {
                    // y1 is excluded, so bands 0 to 50 and 50 to 100 share no row. That matters
                    // because the change is made in place: a row done twice would have its hue
                    // turned twice.
                    for (int32_t y = y0; y < y1; ++y) {
                        QRgb* row = rows.Pixels(y);
                        for (int32_t x = 0; x < width; ++x) row[x] = PicEditServices::ChangePixelHSV(row[x], h, s, v);
                    }
                },
                &CancelFlag(), progress);
        } else {
            SetTaskInfo(QStringLiteral("色調の調整中(RGB)..."));
            whole = PicEditBands::Run(
                image.height(), 1, width,
                [&](int32_t y0, int32_t y1) {
                    for (int32_t y = y0; y < y1; ++y) {
                        QRgb* row = rows.Pixels(y);
                        for (int32_t x = 0; x < width; ++x) row[x] = PicEditServices::ChangePixelRGB(row[x], r, g, b);
                    }
                },
                &CancelFlag(), progress);
        }
    }
    if (!whole) {
        SetTaskInfo(QStringLiteral("中断されました"));
        return nullptr;
    }
    SetTaskInfo(QStringLiteral("完了"));
    SetProgress(100);
    // Without this a second run would change the same picture again instead of taking its own
    // input; the local reference keeps it alive for the return.
    ParamTargetImg = nullptr;
    return picture;
}

void TPicEditChangeColor::TaskCanceled() {
    SetTaskInfo(QStringLiteral("中断処理中..."));
}

// False covers every way of getting no settings: no picture, no preview, a declined dialog, or an
// exception, which is logged here and not passed on.
bool TPicEditChangeColor::SettingRequested(const PicturePtr& picture) {
    try {
        if (!picture) return false;
        const PicturePtr preview = PictureResizer::CreateMaxPixelResizer(PreviewWidth, PreviewHeight, true)->Resize(picture);
        if (!preview) return false;
        // The dialog is shown modally on the preview and answers a copy of its answer dictionary
        // whichever way it was left (null when it could not run).
        return TakeSettings(WinPicEdit_HSV::AskForColour(preview), preview);
    } catch (...) {
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(QStringLiteral("TPicEditChangeColorHSV"), QStringLiteral("ERROR@Setting : ") + failure.Message());
        return false;
    }
}

bool TPicEditChangeColor::TakeSettings(const DictionaryPtr& answer, const PicturePtr& preview) {
    if (!answer) return false;
    const Variant ok = answer->Lookup(Variant("UserSelectedOK"), Variant(false));
    // The type is compared first, so a number 1 or a text "true" does not count as consent. All
    // refusals come before the first assignment and leave the parameters untouched.
    if (ok.VarType() != Variant(true).VarType() || !ok.BooleanValue()) return false;
    if (!answer->HasKey(Variant("AnsExchangeType"))) return false;
    const Variant type = answer->Value(Variant("AnsExchangeType"));
    // A type that is not text becomes an empty string, which matches neither branch: the
    // parameters stay, yet the answer still counts as taken.
    const QString text = type.VarType() == Variant(QString()).VarType() ? type.StringValue() : QString();
    if (text.compare(QStringLiteral("HSV"), Qt::CaseInsensitive) == 0) {
        // The dialog answers in hundredths: H 25 becomes 0.25, a quarter turn, and S 150 becomes a
        // factor of 1.5. The neutral 100 therefore gives 1.0.
        ParamH = colorNumber(answer, "H", 0.0) / 100.0;
        ParamS = colorNumber(answer, "S", 100.0) / 100.0;
        ParamV = colorNumber(answer, "V", 100.0) / 100.0;
        ParamColorMode = ModeHSV;
    } else if (text.compare(QStringLiteral("RGB"), Qt::CaseInsensitive) == 0) {
        ParamR = colorNumber(answer, "R", 0.0);
        ParamG = colorNumber(answer, "G", 0.0);
        ParamB = colorNumber(answer, "B", 0.0);
        ParamColorMode = ModeRGB;
    }
    SetPreviewOfResult(preview);
    return true;
}

QString TPicEditChangeColor::ArchiveInfoText() const {
    // Shows the stored values, not the dialog's: S 150 reads as 1.5. The text is for reading only;
    // restoring uses the separate number keys.
    if (ParamColorMode != ModeHSV)
        return QStringLiteral("R:") + Str(ParamR) + QStringLiteral(" G:") + Str(ParamG) + QStringLiteral(" B:") + Str(ParamB);
    const QString pattern = QStringLiteral("###.#");
    return QStringLiteral("色相:") + Format(ParamH, pattern) + QStringLiteral(" 彩度:") + Format(ParamS, pattern) +
           QStringLiteral(" 明度:") + Format(ParamV, pattern);
}

DictionaryPtr TPicEditChangeColor::ArchiveTask() {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(MarkerKey(kColorStepClass)), Variant(true));
    // Both sets are written whatever the mode, so the unused one survives a copy too. The target
    // picture is not archived.
    dict->SetValue(Variant("ParamR"), Variant(ParamR));
    dict->SetValue(Variant("ParamG"), Variant(ParamG));
    dict->SetValue(Variant("ParamB"), Variant(ParamB));
    dict->SetValue(Variant("ParamH"), Variant(ParamH));
    dict->SetValue(Variant("ParamS"), Variant(ParamS));
    dict->SetValue(Variant("ParamV"), Variant(ParamV));
    dict->SetValue(Variant("ParamColorMode"), Variant(ParamColorMode));
    dict->SetValue(Variant("ArchiveInfoText"), Variant(ArchiveInfoText()));
    return dict;
}

void TPicEditChangeColor::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!HasMarker(dict, kColorStepClass)) return;
    ParamR = colorNumber(dict, "ParamR", 0.0);
    ParamG = colorNumber(dict, "ParamG", 0.0);
    ParamB = colorNumber(dict, "ParamB", 0.0);
    ParamH = colorNumber(dict, "ParamH", 0.0);
    // The factors fall back to 1 because 0 would not be neutral: a value factor of 0 turns the
    // picture black.
    ParamS = colorNumber(dict, "ParamS", 1.0);
    ParamV = colorNumber(dict, "ParamV", 1.0);
    // The mode is a whole number; a fraction or a number beyond Int32 reads as no mode it knows.
    const double mode = colorNumber(dict, "ParamColorMode", double(ModeHSV));
    // The range is tested before the cast, since converting a double outside Int32 is undefined.
    // 1.0 gives 1, while 0.5 and 3000000000 give -1, which a run treats as no change.
    ParamColorMode = (mode == std::trunc(mode) && mode >= -2147483648.0 && mode <= 2147483647.0) ? int32_t(mode) : -1;
}
