/*
 * Parses the built-in definition into four dictionaries, two leading from a format name to its
 * canonical type and extension and two leading back, and answers questions about image files from
 * them. Conversions between types and extensions chain two lookups through the format name. The
 * item tests first settle on one Mac type in GetImgFileMacType and then judge that type. The
 * getters reach the tables through Init, so callers need no set-up call.
 */
#include "model/FileTypeMng.h"

#include <QStringList>

#include <array>
#include <mutex>

#include "foundation/ErrMng.h"
#include "framework/FolderItem.h"
#include "model/BasicFileInfo.h"
#include "platform/GraphicsExporter.h"

namespace FileTypeMng {
namespace {

// Format name, Mac types, extensions; the first type and extension are the canonical ones.
constexpr const char* kDefinition =
    "BMP,BMP /BMPf,bmp/bitmap\r"
    "TIFF,TIFF,tif/tiff\r"
    "GIF,GIFf,gif/giff\r"
    "JPEG,JPEG/JFIF,jpg/jpeg/jpe\r"
    "PICT,PICT,pict/pct\r"
    "PNG,PNGf,png\r"
    "QTImage,qtif,qtif\r"
    "TGA,TPIC,tga\r"
    "SGI,.SGI,sgi\r"
    "PhotoshopPSD,8BPS,psd\r"
    "MacPaint,PNTG,pntg\r"
    "PDF,PDF ,pdf/ai\r"
    "EPS,EPS ,eps\r"
    // WebP has no classic Mac type of its own: "WEBP" names it here. Last, so the older lines keep
    // their places.
    "WebP,WEBP,webp";

// The formats the program edits and saves.
constexpr std::array<const char*, 8> kStrictFormats = {"BMP", "JPEG", "PICT", "PNG", "PhotoshopPSD", "QTImage",
                                                       "TIFF", "WebP"};

// The same dictionaries BuildTables fills, held through const pointers so that the getters cannot
// hand out a changeable one.
struct Tables {
    ConstDictionaryPtr typeList;
    ConstDictionaryPtr exList;
    ConstDictionaryPtr rvTypeList;
    ConstDictionaryPtr rvExList;
};

std::once_flag g_typeMngOnce;
Tables g_tables;

// Init has to come before the read: returning from call_once is also what makes the finished
// g_tables visible to a thread that did not build it.
const Tables& tables() {
    Init();
    return g_tables;
}

// An empty key answers empty at once, so in a chained lookup a miss in the first dictionary passes
// straight through the second.
QString lookupText(const ConstDictionaryPtr& dict, const QString& key) {
    if (!dict || key.isEmpty()) return QString();
    const Variant value = dict->Lookup(Variant(key), Variant());
    return value.VarType() == 8 ? value.StringValue() : QString();
}

}  // namespace

QString DefinitionText() { return QString::fromLatin1(kDefinition); }

// Works only on its argument and fresh dictionaries, so another definition can be read without
// touching the shared tables.
FormatTables BuildTables(const QString& definition) {
    FormatTables t{NewDictionary(), NewDictionary(), NewDictionary(), NewDictionary()};
    const QStringList lines = definition.split(QChar(13));
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(','));
        // split keeps empty parts, so a separator at the end of the text, or an empty text, yields
        // an empty line that has one field and is logged too.
        if (fields.size() != 3) {
            ErrMng::LogError(QStringLiteral("FileTypeMng"), QStringLiteral("画像形式の定義に誤りがあります : ") + line);
            continue;
        }
        const QString& name = fields[0];
        const QStringList types = fields[1].split(QLatin1Char('/'));
        const QStringList extensions = fields[2].split(QLatin1Char('/'));
        // first() needs a non-empty list, which split gives even for an empty field. The JPEG line
        // stores "JPEG" and "jpg" here, then two types and three extensions that lead back to
        // "JPEG".
        t.typeList->SetValue(Variant(name), Variant(types.first()));
        t.exList->SetValue(Variant(name), Variant(extensions.first()));
        for (const QString& type : types) t.rvTypeList->SetValue(Variant(type), Variant(name));
        for (const QString& extension : extensions) t.rvExList->SetValue(Variant(extension), Variant(name));
    }
    return t;
}

void Init() {
    // Nothing called in here may use the getters: they would enter the same call_once again and
    // deadlock.
    std::call_once(g_typeMngOnce, [] {
        FormatTables built = BuildTables(DefinitionText());
        g_tables = Tables{built.typeList, built.exList, built.rvTypeList, built.rvExList};
    });
}

ConstDictionaryPtr GetTypeList() { return tables().typeList; }
ConstDictionaryPtr GetExList() { return tables().exList; }
ConstDictionaryPtr GetRvTypeList() { return tables().rvTypeList; }
ConstDictionaryPtr GetRvExList() { return tables().rvExList; }

QString GetFileExtension(const FolderItem& item) {
    if (item.IsNull()) return QString();
    return BasicFileInfo::FInfo_GetNameExtension(item.Name());
}

QString GetFileCreator(const FolderItem& item) {
    if (item.IsNull()) return QString();
    // Four bytes, not four characters: a code with letters beyond ASCII is no classic code.
    const QString creator = item.MacCreator();
    const QByteArray bytes = creator.toUtf8();
    if (bytes.size() != 4 || bytes.at(0) == '\0') return QString();
    return creator;
}

// For example "tiff" leads to the format "TIFF" and from there to the type "TIFF"; an unknown
// extension ends as an empty text.
QString GetImgMacTypeForExtension(const QString& extension) {
    const QString format = lookupText(GetRvExList(), extension);
    return lookupText(GetTypeList(), format);
}

// Alternate types end at the format's first extension: "JFIF" leads to "JPEG" and then to "jpg".
QString GetImgExtensionForMacType(const QString& macType) {
    const QString format = lookupText(GetRvTypeList(), macType);
    return lookupText(GetExList(), format);
}

QString GetFormatNameForMacType(const QString& macType) { return lookupText(GetRvTypeList(), macType); }

QString GetImgFileMacType(const FolderItem& item) {
    if (item.IsNull()) return QString();
    const QString own = item.MacType();
    // A known type outranks the name: a file named a.png that carries "GIFf" counts as GIF. A type
    // the table lacks does not rule the file out; its extension decides.
    if (!own.isEmpty() && GetRvTypeList()->HasKey(Variant(own))) return own;
    return GetImgMacTypeForExtension(GetFileExtension(item));
}

bool IsImageFile(const FolderItem& item, bool strict) {
    const QString type = GetImgFileMacType(item);
    if (type.isEmpty()) return false;
    // The loose answer needs no format name.
    if (!strict) return true;
    const QString format = GetFormatNameForMacType(type);
    for (const char* name : kStrictFormats) {
        // A file of type "GIFf" passes the loose test but fails here, since "GIF" is not among the
        // strict names.
        if (format.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

ImageKind GetImageKind(const FolderItem& item) {
    const QString type = GetImgFileMacType(item);
    if (type.isEmpty()) return ImageKind::None;
    // The type found above is passed on, so the item's attribute is not read a second time as it
    // would be through IsImageFile.
    return GraphicsExporter::WritesBackOver(type) ? ImageKind::WrittenBack : ImageKind::Loose;
}

}  // namespace FileTypeMng
