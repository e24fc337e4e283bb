#pragma once
// The automatic correction step ("自動補正"): measures the brightness of a picture on a grid of
// about 100 × 100 samples (every width ÷ 100-th column and height ÷ 100-th row, at least every
// one) and keeps the darkest and brightest luma (0.3 R + 0.59 G + 0.11 B, fraction dropped), the
// sum of the samples' lumas and their mean (the sum ÷ 10000, the nominal sample count). The
// correction itself is not defined: the step answers the picture it measured, unchanged, with
// progress 100 and "完了", so a chain that restores it (archives know it as class number 2001)
// never fails on it. No command builds it.
//
// It keeps no parameters of its own in its archive and has no settings dialog; the constructor
// without arguments leaves the name empty (the one the archive uses).
//
// Threads: made on any thread; the run on the worker that runs it; Measured() from any thread.
#include "framework/Runtime.h"
#include <cstdint>
#include <mutex>

#include "picedit/PicEditTask.h"

class TPicEditChangeColorAuto : public PicEditTask, public RuntimeCounted<TPicEditChangeColorAuto> {
public:
    TPicEditChangeColorAuto() = default;
    // Measures the picture instead of the chain's input (null: the chain's input).
    explicit TPicEditChangeColorAuto(const PicturePtr& picture);

    QString ClassName() const override { return QStringLiteral("TPicEditChangeColorAuto"); }
    // Joins the archive under class number 2001 (made again without arguments). Any thread.
    static void RegisterArchiveClass();

    struct Measurement {
        bool done = false;        // a run measured every sample
        int32_t darkest = 255;    // 0 to 255
        int32_t brightest = 0;    // 0 to 255
        double sum = 0;           // of the samples' lumas
        double mean = 0;          // sum / 10000
        int32_t columns = 0;      // samples per row
        int32_t rows = 0;         // sampled rows
        int32_t stepX = 0;        // sampling steps in pixels
        int32_t stepY = 0;
    };
    // What the last run measured (done false before a run ends, or after a cancelled one).
    Measurement Measured() const;

protected:
    // 4 without a picture, 5 when its pixels cannot be read; stops at the next row on cancel.
    PicturePtr RunPicEditTask(const PicturePtr& input) override;

    PicturePtr ParamImg;

private:
    mutable std::mutex m_measuredMutex;
    Measurement m_measured;
};
