#pragma once
// The values of one file that the information template shows: dates in the Japanese locale's
// forms, the kind (the MIME database's comment, in Japanese where it has one), the type, the
// extension, the label's name, the comment and the picture size from the picture's header.
// Every call reads the file afresh; a missing value answers the empty text. Any thread (the kind
// cache is guarded).
#include <QDateTime>
#include <QString>
#include <optional>

#include "framework/FolderItem.h"

namespace FileInfoValues {

enum class DateForm { Short, Long, Digits };
// Short "2026/03/05", long "2026年3月5日木曜日", digits "20260305"; empty for an invalid date.
QString DateText(const QDateTime& when, DateForm form);
// A stat time (nanoseconds since 1970) as a date; invalid for 0.
QDateTime DateOfNs(int64_t ns);
// The same as DateText(DateOfNs(ns), form): the local calendar day of a stat time, without
// building a date and time.
QString DateTextOfNs(int64_t ns, DateForm form);
QString KindText(const FolderItem& file);
// `info` is the file's stat when the caller has it: a regular file then needs no second stat.
QString KindText(const FolderItem& file, const std::optional<FolderItem::Stat>& info);
// The Mac file type: the type attribute, else the format table's type for the extension, else
// "RIFF" for ".rif" and ".riff" (WAV, AVI and WebP share RIFF's first bytes, so the content is
// not asked).
QString FileType(const FolderItem& file);
QString Extension(const FolderItem& file);
QString LabelName(const FolderItem& file);
QString Comment(const FolderItem& file);
// The upright pixel size from the header: "W*H"; "COMP" "横Wdot*縦Hdot"; "-" for a folder;
// without a size "不明" ("サイズ不明" with "COMP", "-" with "SIMP").
// `info` is the file's stat when the caller has it (nullopt: a missing file).
QString PictureSizeText(const FolderItem& file, const std::optional<FolderItem::Stat>& info, const QString& mode);

}  // namespace FileInfoValues
