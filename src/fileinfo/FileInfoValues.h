#pragma once
// The values of one file that the information template shows: dates in the Japanese locale's
// forms, the kind (the MIME database's comment, in Japanese where it has one), the type, the
// extension, the label's name, the comment and the picture size from the picture's header.
// Every call reads the file afresh; a missing value answers the empty text. Any thread (the kind
// cache is guarded).
#include <QDateTime>
#include <QString>

class FolderItem;

namespace FileInfoValues {

enum class DateForm { Short, Long, Digits };
// Short "2026/03/05", long "2026年3月5日木曜日", digits "20260305"; empty for an invalid date.
QString DateText(const QDateTime& when, DateForm form);
QString KindText(const FolderItem& file);
// The Mac file type: the type attribute, else the format table's type for the extension, else
// "RIFF" for ".rif" and ".riff" (WAV, AVI and WebP share RIFF's first bytes, so the content is
// not asked).
QString FileType(const FolderItem& file);
QString Extension(const FolderItem& file);
QString LabelName(const FolderItem& file);
QString Comment(const FolderItem& file);
// The upright pixel size from the header: "W*H"; "COMP" "横Wdot*縦Hdot"; "-" for a folder;
// without a size "不明" ("サイズ不明" with "COMP", "-" with "SIMP").
QString PictureSizeText(const FolderItem& file, const QString& mode);

}  // namespace FileInfoValues
