/*
 * Samples the luma of a picture on a coarse grid and passes the picture on with its pixels
 * untouched. RunPicEditTask clears the previous measurement, finds pixels it can read (copying the
 * picture if needed), walks the grid and stores the new figures in one go. Measured can be called
 * from another thread meanwhile, so the stored measurement is touched only under its mutex.
 */
#include "picedit/TPicEditChangeColorAuto.h"

#include <QImage>

#include <algorithm>

#include "picedit/PicEditServices.h"
#include "settings/DictionaryServices.h"

namespace {

// Formats whose 32-bit pixels give the colour channels as they are (the picture's own and what
// Qt's readers make of opaque pictures); premultiplied pixels are taken back first.
bool AutoReadsPixels(QImage::Format format) {
    // Premultiplied pixels are accepted because the sampling loop undoes the premultiplication for
    // each sample, which spares a copy of the picture.
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

TPicEditChangeColorAuto::TPicEditChangeColorAuto(const PicturePtr& picture) : ParamImg(picture) {
    SetTaskName(QStringLiteral("自動補正"));
}

void TPicEditChangeColorAuto::RegisterArchiveClass() {
    DictionaryServices::RegisterClassID(
        2001, [] { return std::static_pointer_cast<Object>(std::make_shared<TPicEditChangeColorAuto>()); },
        [](const Object& o) { return dynamic_cast<const TPicEditChangeColorAuto*>(&o) != nullptr; });
}

TPicEditChangeColorAuto::Measurement TPicEditChangeColorAuto::Measured() const {
    std::lock_guard lock(m_measuredMutex);
    return m_measured;
}

PicturePtr TPicEditChangeColorAuto::RunPicEditTask(const PicturePtr& input) {
    const PicturePtr picture = ParamImg ? ParamImg : input;
    {
        // Cleared before anything can fail, so a run that is cancelled or ends with an error
        // leaves done false instead of older figures.
        std::lock_guard lock(m_measuredMutex);
        m_measured = Measurement();
    }
    if (!picture) {
        SetErrorCode(ErrNothingToWork);
        return nullptr;
    }
    SetTaskInfo(QStringLiteral("準備中..."));
    // Only source is swapped for a readable copy; picture keeps pointing at the one given, and
    // that is what the step answers.
    PicturePtr source = picture;
    if (source->IsNull() || !AutoReadsPixels(source->Image().format())) {
        source = PicEditServices::CopyPicture(source);
        if (!source || source->IsNull() || !AutoReadsPixels(source->Image().format())) {
            SetErrorCode(ErrNoDrawablePicture);
            return nullptr;
        }
        ParamImg = source;
    }

    const QImage& image = source->Image();
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const int width = image.width();
    const int height = image.height();
    // A side under 100 pixels would give a step of 0: every pixel of it is a sample then.
    const int stepX = std::max(1, width / 100);
    const int stepY = std::max(1, height / 100);
    // Counts the rows at 0, stepY, 2 × stepY and so on. A height of 1080 gives step 10 and 1079 /
    // 10 + 1 = 108 rows, so the grid can exceed 100.
    const int rows = (height - 1) / stepY + 1;
    SetTaskInfo(QStringLiteral("明度分布を集計中..."));

    // Both start at the opposite end of the range, so the first sample already replaces them.
    int32_t darkest = 255;
    int32_t brightest = 0;
    double sum = 0;
    int row = 0;
    for (int y = 0; y <= height - 1; y += stepY, ++row) {
        if (IsCanceled()) return nullptr;
        // Stays below 100 inside the loop: the last of 108 rows reports 107 × 100 / 108 = 99.
        SetProgress(int32_t(int64_t(row) * 100 / rows));
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x <= width - 1; x += stepX) {
            const QRgb pixel = premultiplied ? qUnpremultiply(line[x]) : line[x];
            const double luma = (qRed(pixel) * 0.3 + qGreen(pixel) * 0.59) + qBlue(pixel) * 0.11;
            sum += luma;
            // The fraction is dropped at each step, which gives the same result as dropping it at
            // the end: lumas 40.7 and 40.3 leave both extremes at 40 when they are the only
            // samples.
            brightest = int32_t(std::max(double(brightest), luma));
            darkest = int32_t(std::min(double(darkest), luma));
        }
    }

    Measurement measured;
    measured.done = true;
    measured.darkest = darkest;
    measured.brightest = brightest;
    measured.sum = sum;
    measured.mean = sum / 10000;
    measured.columns = (width - 1) / stepX + 1;
    measured.rows = rows;
    measured.stepX = stepX;
    measured.stepY = stepY;
    {
        // The complete set is copied under the lock, so a reader sees either the cleared
        // measurement or all the new figures, never a mixture.
        std::lock_guard lock(m_measuredMutex);
        m_measured = measured;
    }
    SetProgress(100);
    SetTaskInfo(QStringLiteral("完了"));
    return picture;
}
