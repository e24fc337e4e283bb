/*
 * Computes the single values that describe a file: dates, kind, type, extension, label, comment
 * and picture size. The functions are independent of each other, and missing data becomes an empty
 * or placeholder text rather than an error. Two caches hold repeated work: dateText keeps the last
 * day per form and thread, and kindOf keeps kind names for all threads behind a mutex. Neither is
 * emptied here, so a changed locale or MIME description shows only after a restart.
 */
#include "fileinfo/FileInfoValues.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <array>
#include <ctime>
#include <limits>

#include "foundation/MacSysInfoMng.h"
#include "framework/FolderItem.h"
#include "framework/Format.h"
#include "imaging/Imaging.h"
#include "model/BasicFileInfoFinder.h"
#include "model/FileTypeMng.h"
#include "platform/MimeTypes.h"

namespace FileInfoValues {
namespace {

// The Japanese comment of a MIME type from its shared-MIME-info description, else Qt's comment.
QString japaneseComment(const QMimeType& type) {
    const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("mime/") + type.name() + QStringLiteral(".xml"));
    if (!file.isEmpty()) {
        QFile f(file);
        // The size limit bounds the parsing work; a larger file is passed over in favour of Qt's
        // own comment.
        if (f.open(QIODevice::ReadOnly) && f.size() < 1024 * 1024) {
            QXmlStreamReader xml(&f);
            // atEnd is also true after a parse error, so a malformed file ends the loop and falls
            // through to Qt's comment.
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("comment") &&
                    xml.attributes().value(QLatin1String("xml:lang")) == QLatin1String("ja"))
                    return xml.readElementText().trimmed();
            }
        }
    }
    return type.comment();
}

QString dateText(const QDate& date, DateForm form) {
    static const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    // The files of a folder mostly share a few days, and the locale parses its pattern on every
    // call: the last day's text of each form is kept per thread.
    struct Kept {
        qint64 day = std::numeric_limits<qint64>::min();
        QString text;
    };
    thread_local std::array<Kept, 3> kept;
    Kept& last = kept[size_t(form) % kept.size()];
    // The validity test matters because Qt gives a null date the same minimum day number that
    // marks an empty slot. Invalid dates are likewise not stored below.
    if (last.day == date.toJulianDay() && date.isValid()) return last.text;
    QString text;
    switch (form) {
    case DateForm::Short: text = japanese.toString(date, QLocale::ShortFormat); break;
    case DateForm::Long: text = japanese.toString(date, QLocale::LongFormat); break;
    case DateForm::Digits:
        text = Format(date.year(), QStringLiteral("00")) + Format(date.month(), QStringLiteral("00")) +
               Format(date.day(), QStringLiteral("00"));
        break;
    }
    if (date.isValid()) last = Kept{date.toJulianDay(), text};
    return text;
}

QString kindOf(const MimeTypeInfo& info) {
    static QMutex mutex;
    static QHash<QString, QString> kept;
    if (!info.IsValid()) return QString();
    {
        // The lock is released before the slow database and XML lookup. Two threads may then both
        // look up one name, and the second insert merely replaces an equal text. Empty comments
        // are kept too, so a failed lookup is not repeated.
        QMutexLocker lock(&mutex);
        if (auto it = kept.constFind(info.name); it != kept.constEnd()) return *it;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForName(info.name);
    const QString comment = type.isValid() ? japaneseComment(type) : QString();
    QMutexLocker lock(&mutex);
    kept.insert(info.name, comment);
    return comment;
}

}  // namespace

QString DateText(const QDateTime& when, DateForm form) {
    if (!when.isValid()) return QString();
    return dateText(when.toLocalTime().date(), form);
}

QDateTime DateOfNs(int64_t ns) {
    // Zero stands for "no date", so a time of exactly the 1970 epoch is treated as missing too.
    if (ns == 0) return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(ns / 1000000);
}

QString DateTextOfNs(int64_t ns, DateForm form) {
    if (ns == 0) return QString();
    // The C library keeps the zone it read once; Qt's local time asks for it again on every call,
    // which was most of a template's time on a folder of files.
    const int64_t ms = ns / 1000000;
    // Division truncates towards zero, so times before 1970 need rounding down: -1 ms becomes
    // second -1, still in 1969 in UTC, and -1500 ms becomes second -2.
    const time_t seconds = time_t(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    struct tm local {};
    if (!localtime_r(&seconds, &local)) return DateText(DateOfNs(ns), form);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
    return dateText(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), form);
}

QString KindText(const FolderItem& file) { return kindOf(MimeTypes::ForFile(file.NativePath())); }

QString KindText(const FolderItem& file, const std::optional<FolderItem::Stat>& info) {
    // The platform's answer is kept per kind of name, so most files cost no database lookup.
    if (info && info->regular && !info->alias) return kindOf(MimeTypes::ForRegularFile(file.NativePath()));
    return KindText(file);
}

// Tries the stored type first, then the extension table, then the two RIFF extensions. A stored
// type that begins with NUL counts as unset.
QString FileType(const FolderItem& file) {
    if (file.IsNull()) return QString();
    const QString own = file.MacType();
    if (!own.isEmpty() && own.front() != QChar(0)) return own;
    const QString extension = FileTypeMng::GetFileExtension(file);
    if (extension.isEmpty()) return QString();
    const QString byTable = FileTypeMng::GetImgMacTypeForExtension(extension);
    if (!byTable.isEmpty()) return byTable;
    if (extension.compare(QLatin1String("rif"), Qt::CaseInsensitive) == 0 ||
        extension.compare(QLatin1String("riff"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("RIFF");
    return QString();
}

QString Extension(const FolderItem& file) { return FileTypeMng::GetFileExtension(file); }

QString LabelName(const FolderItem& file) {
    return MacSysInfoMng::MacSys_GetLabelStrAtIndex(BasicFileInfo::FInfo_GetFileLabel(file));
}

QString Comment(const FolderItem& file) { return BasicFileInfo::FInfo_GetFileComment(file); }

// For 640 by 480, "COMP" gives 横640dot*縦480dot and other modes give 640*480. When the size is
// unknown, "COMP" gives サイズ不明, "SIMP" a dash and other modes 不明. Without stat data the header is
// not read at all.
QString PictureSizeText(const FolderItem& file, const std::optional<FolderItem::Stat>& info, const QString& mode) {
    if (info && info->directory) return QStringLiteral("-");
    QSize size;
    if (info) {
        const Imaging::HeaderInfo header = Imaging::Header(file, DecodeLimits{INT64_MAX, nullptr});
        // OverBudget is accepted because only the dimensions are wanted here, not the decoded
        // picture.
        if (header.status == Imaging::Status::Ok || header.status == Imaging::Status::OverBudget) size = header.size;
    }
    // A default QSize is invalid, and isEmpty also rules out a width or height of zero.
    const bool known = size.isValid() && !size.isEmpty();
    if (mode == QLatin1String("COMP"))
        return known ? QStringLiteral("横%1dot*縦%2dot").arg(size.width()).arg(size.height()) : QStringLiteral("サイズ不明");
    if (mode == QLatin1String("SIMP") && !known) return QStringLiteral("-");
    return known ? QString::number(size.width()) + QLatin1Char('*') + QString::number(size.height()) : QStringLiteral("不明");
}

}  // namespace FileInfoValues
