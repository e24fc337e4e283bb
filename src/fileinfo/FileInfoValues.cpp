#include "fileinfo/FileInfoValues.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>
#include <QStandardPaths>
#include <QXmlStreamReader>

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
        if (f.open(QIODevice::ReadOnly) && f.size() < 1024 * 1024) {
            QXmlStreamReader xml(&f);
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("comment") &&
                    xml.attributes().value(QLatin1String("xml:lang")) == QLatin1String("ja"))
                    return xml.readElementText().trimmed();
            }
        }
    }
    return type.comment();
}

}  // namespace

QString DateText(const QDateTime& when, DateForm form) {
    if (!when.isValid()) return QString();
    const QDate date = when.toLocalTime().date();
    static const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    switch (form) {
    case DateForm::Short: return japanese.toString(date, QLocale::ShortFormat);
    case DateForm::Long: return japanese.toString(date, QLocale::LongFormat);
    case DateForm::Digits:
        return Format(date.year(), QStringLiteral("00")) + Format(date.month(), QStringLiteral("00")) +
               Format(date.day(), QStringLiteral("00"));
    }
    return QString();
}

QDateTime DateOfNs(int64_t ns) {
    if (ns == 0) return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(ns / 1000000);
}

QString KindText(const FolderItem& file) {
    static QMutex mutex;
    static QHash<QString, QString> kept;
    // The platform's answer is kept per kind of name, so most files cost no database lookup.
    const MimeTypeInfo info = MimeTypes::ForFile(file.NativePath());
    if (!info.IsValid()) return QString();
    {
        QMutexLocker lock(&mutex);
        if (auto it = kept.constFind(info.name); it != kept.constEnd()) return *it;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForName(info.name);
    const QString comment = type.isValid() ? japaneseComment(type) : QString();
    QMutexLocker lock(&mutex);
    kept.insert(info.name, comment);
    return comment;
}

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

QString PictureSizeText(const FolderItem& file, const std::optional<FolderItem::Stat>& info, const QString& mode) {
    if (info && info->directory) return QStringLiteral("-");
    QSize size;
    if (info) {
        const Imaging::HeaderInfo header = Imaging::Header(file, DecodeLimits{INT64_MAX, nullptr});
        if (header.status == Imaging::Status::Ok || header.status == Imaging::Status::OverBudget) size = header.size;
    }
    const bool known = size.isValid() && !size.isEmpty();
    if (mode == QLatin1String("COMP"))
        return known ? QStringLiteral("横%1dot*縦%2dot").arg(size.width()).arg(size.height()) : QStringLiteral("サイズ不明");
    if (mode == QLatin1String("SIMP") && !known) return QStringLiteral("-");
    return known ? QStringLiteral("%1*%2").arg(size.width()).arg(size.height()) : QStringLiteral("不明");
}

}  // namespace FileInfoValues
