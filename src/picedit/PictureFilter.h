#pragma once
// A user's convolution filter: an odd square kernel of whole-number weights, the divisor
// (`Weight`), one of five composition modes (`PaintMode`) and the share of the unfiltered picture
// kept (`Alpher`, 0 the filtered picture alone, 1 the picture as it was). It changes a picture in
// place (AcceptFilterToPicture) and has one text form, that of the filter files, the custom filter
// window's stored "FilterString" and the filter step's archive:
//
//   Size,Weight,w(0,0),w(1,0),...,w(Size-1,Size-1),PaintMode,Alpher,
//
// every field followed by ",", weights row by row from the top, each row from the left, `Weight`
// in the shortest decimal form that reads back to the same double, `Alpher` with three decimals.
//
// Reading is strict (ParseText): an odd size 1 to 15, exactly Size² whole-number weights within
// ±65,535, a finite weight, a mode 0 to 4 and an amount 0 to 1, each field one number and nothing
// else; the last field may lack its comma and whatever follows the amount is ignored. Any other
// text gives no filter (FilterSize 0). Files are read up to their first line end, at most 64 KiB.
//
// The run: every pixel from the unfiltered picture into a result buffer (taps beyond the edges
// take the nearest edge pixel), divided by `Weight` (0 divides by 1), composed with the source
// pixel (a mode outside 0 to 4, which only code can set, keeps the source pixel), held to 0..255
// and blended by the amount, in row bands on every core; a rank-one kernel
// goes as two one-dimensional passes. The picture changes only when every row is done: a stop
// request (`ShouldStop`, read before each row) leaves it as it was and is cleared by the run
// that obeys it.
//
// Threads: one thread sets a filter up and runs it; `ShouldStop` may be set and `Progress` read
// from any thread while it runs. A copy shares nothing (its stop request and progress start
// clear). Failures: no kernel, a null picture or no memory for the result leave the picture as it
// was (AcceptFilterToPicture answers false).
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/Picture.h"

class FolderItem;

class PictureFilter {
public:
    enum Mode : int32_t { Overwrite = 0, Multiply = 1, LighterByLuma = 2, DarkerByLuma = 3, AbsoluteDifference = 4 };
    static constexpr int32_t kMaxSize = 15;
    static constexpr int32_t kMaxTap = 65535;
    static constexpr qsizetype kMaxFileBytes = 64 * 1024;

    // No kernel: FilterSize 0, changes no picture.
    PictureFilter() = default;
    // The identity kernel of the odd size at or below `size` (4 gives 3); nothing for size <= 0.
    // Weight, mode and amount keep their values (0).
    explicit PictureFilter(int32_t size);
    PictureFilter(const PictureFilter& other);
    PictureFilter& operator=(const PictureFilter& other);

    int32_t FilterSize() const { return m_size; }
    // The weight at (column, row), each 0 to FilterSize − 1.
    int32_t Tap(int32_t column, int32_t row) const { return m_table[size_t(row) * size_t(m_size) + size_t(column)]; }
    void SetTap(int32_t column, int32_t row, int32_t weight) { m_table[size_t(row) * size_t(m_size) + size_t(column)] = weight; }

    double Weight = 0;
    int32_t PaintMode = 0;
    double Alpher = 0;
    // Share of rows done by the running pass, 0 to 99.
    std::atomic<int32_t> Progress{0};
    // Stop request for the running pass; the pass that obeys it clears it.
    std::atomic<bool> ShouldStop{false};

    // Applies the filter to the picture in place. False when nothing changed: no kernel, no
    // picture, no memory, or a stop request.
    bool AcceptFilterToPicture(Picture& picture);

    // The text form.
    QString Archive() const;
    QByteArray ArchiveBytes() const;
    // Sets every field from the text form; text that holds no valid filter leaves no kernel
    // (FilterSize 0). Answers whether the text held a filter.
    bool InitWithArchive(const QString& text);
    // The filter of the file's first line (at most kMaxFileBytes read). A file that cannot be read
    // leaves the filter as it was; one that holds no valid filter leaves no kernel. Answers
    // whether the file held a filter.
    bool InitWithFolderItem(const FolderItem& file);

    // The strict reader: true and `out` filled (its progress and stop request untouched) when the
    // bytes hold a filter; false and `out` untouched otherwise.
    static bool ParseText(const QByteArray& text, PictureFilter& out);
    // The bytes of a filter file that InitWithFolderItem reads: its first line, at most
    // kMaxFileBytes; false when the file cannot be read.
    static bool ReadFileText(const FolderItem& file, QByteArray& text);
    // `Weight` as the text form writes it: the shortest decimal form that reads back the same.
    static QString WeightText(double weight);

    // Whether two filters have the same kernel, weight, mode and amount.
    bool SameSettings(const PictureFilter& other) const;

    // For tests and benchmarks: the threads a pass may use (0: every core). Answers the previous.
    static int32_t SetThreadLimitForTesting(int32_t threads);

private:
    int32_t m_size = 0;
    std::vector<int32_t> m_table;  // row-major: row × size + column
};
