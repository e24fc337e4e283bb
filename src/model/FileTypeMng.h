#pragma once
// FileTypeMng: the image format table. Fourteen formats, each with its Mac file types and its
// name extensions (the first of each canonical), and the lookups built on it. The table decides
// what counts as an image: by the file's own Mac type (FolderItem::MacType, the extended
// attribute) when it carries one the table knows, else by the extension of its name.
//
// Texts compare without regard to letter case ("JPG" finds "jpg"); a Mac type keeps its
// trailing blanks ("BMP ", "PDF "). Lookups never raise: what the table does not hold gives an
// empty text or false, as does a null item.
// Threads: any thread. The dictionaries are built once (on the first call that needs them) and
// never changed afterwards; callers must not change them.
#include <QString>

#include <memory>

#include "framework/Dictionary.h"

class FolderItem;

namespace FileTypeMng {
using ConstDictionaryPtr = std::shared_ptr<const Dictionary>;

// Format name -> canonical Mac type.
ConstDictionaryPtr GetTypeList();
// Format name -> canonical extension (no ".").
ConstDictionaryPtr GetExList();
// Every Mac type of every format -> format name.
ConstDictionaryPtr GetRvTypeList();
// Every extension of every format -> format name.
ConstDictionaryPtr GetRvExList();

// The extension of the item's name (BasicFileInfo::FInfo_GetNameExtension); empty for null.
QString GetFileExtension(const FolderItem& item);
// The item's Mac creator when it is exactly four bytes and does not start with a zero byte.
QString GetFileCreator(const FolderItem& item);
// The canonical Mac type of the format the extension (without ".") belongs to.
QString GetImgMacTypeForExtension(const QString& extension);
// The canonical extension (without ".") of the format the Mac type belongs to.
QString GetImgExtensionForMacType(const QString& macType);
// The item's own Mac type when the table knows it (kept as it is: "JFIF" stays "JFIF"),
// otherwise the canonical type for its extension; empty when neither is known.
QString GetImgFileMacType(const FolderItem& item);
// The format name ("JPEG", "PNG", ...) of a Mac type; empty when unknown.
QString GetFormatNameForMacType(const QString& macType);
// Any known format loosely; strictly only "BMP", "JPEG", "PICT", "PNG", "PhotoshopPSD",
// "QTImage", "TIFF" and "WebP".
bool IsImageFile(const FolderItem& item, bool strict);
// What a folder window's menus need of a file from one read of the type attribute: WrittenBack
// for a picture whose type an edit writes back over the file (GraphicsExporter::WritesBackOver,
// the batch edits' rule: GIF, TGA, SGI too; never PDF, PICT), Loose for any other picture (the
// loose test of IsImageFile), None otherwise.
enum class ImageKind { None, Loose, WrittenBack };
ImageKind GetImageKind(const FolderItem& item);

// Builds the table once (the getters call it; calling it again does nothing).
void Init();

// The four dictionaries of a definition text.
struct FormatTables {
    DictionaryPtr typeList;
    DictionaryPtr exList;
    DictionaryPtr rvTypeList;
    DictionaryPtr rvExList;
};
// The shipped definition: one line per format ("name,TYPE/TYPE,ext/ext"), lines separated by a
// carriage return.
QString DefinitionText();
// Reads a definition text. A line without exactly three ","-fields is logged through
// ErrMng::LogError ("FileTypeMng") and left out; the other lines still count.
FormatTables BuildTables(const QString& definition);
}  // namespace FileTypeMng
