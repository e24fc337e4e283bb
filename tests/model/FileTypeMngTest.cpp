/*
 * Tests the image format tables of FileTypeMng, the name and existence helpers of BasicFileInfo,
 * and the declared types of FileTypes. For a file, the stored Mac type is consulted first and the
 * name extension second; the format found then decides whether the file counts as an image,
 * loosely or strictly, and whether an edit is written back. The format tables are static and built
 * once, so the tests read them and use BuildTables when they need other definitions. Tests that
 * depend on stored types or creators skip themselves where the file system refuses user
 * attributes.
 */
#include <QString>

#include <gtest/gtest.h>

#include "FileActionTestSupport.h"
#include "support/Sandbox.h"
#include "framework/FolderItem.h"
#include "model/BasicFileInfo.h"
#include "model/FileTypeMng.h"
#include "model/FileTypes.h"

namespace {

// Sets the Mac type of the item; skips the test where the file system keeps no user attributes.
#define SET_TYPE_OR_SKIP(item, type)                                                        \
    do {                                                                                    \
        FolderItem typed_ = (item);                                                         \
        if (!typed_.SetMacType(type)) GTEST_SKIP() << "the file system refuses user attributes"; \
    } while (0)

TEST(FileTypeMngTest, TableHoldsFourteenFormatsWithCanonicalTypesAndExtensions) {
    struct Row {
        const char* format;
        const char* type;
        const char* extension;
    };
    // Mac types have four characters, so the trailing space in "BMP ", "PDF " and "EPS " is part
    // of the value. The order of the rows matters too, as the loop compares them with the table by
    // position.
    const std::vector<Row> rows = {
        {"BMP", "BMP ", "bmp"},  {"TIFF", "TIFF", "tif"},        {"GIF", "GIFf", "gif"},
        {"JPEG", "JPEG", "jpg"}, {"PICT", "PICT", "pict"},       {"PNG", "PNGf", "png"},
        {"QTImage", "qtif", "qtif"}, {"TGA", "TPIC", "tga"},     {"SGI", ".SGI", "sgi"},
        {"PhotoshopPSD", "8BPS", "psd"}, {"MacPaint", "PNTG", "pntg"}, {"PDF", "PDF ", "pdf"},
        {"EPS", "EPS ", "eps"},          {"WebP", "WEBP", "webp"},
    };
    const auto types = FileTypeMng::GetTypeList();
    const auto extensions = FileTypeMng::GetExList();
    ASSERT_EQ(types->Count(), 14);
    ASSERT_EQ(extensions->Count(), 14);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].format);
        EXPECT_EQ(types->Key(int32_t(i)).StringValue(), QString::fromLatin1(rows[i].format));
        EXPECT_EQ(types->Value(rows[i].format).StringValue(), QString::fromLatin1(rows[i].type));
        EXPECT_EQ(extensions->Value(rows[i].format).StringValue(), QString::fromLatin1(rows[i].extension));
    }
    // Every type and extension of every line, the aliases included.
    EXPECT_EQ(FileTypeMng::GetRvTypeList()->Count(), 16);
    EXPECT_EQ(FileTypeMng::GetRvExList()->Count(), 21);
    EXPECT_EQ(FileTypeMng::GetRvTypeList()->Value("JFIF").StringValue(), QStringLiteral("JPEG"));
    // The reverse tables answer the name of the format, not its type: "ai" gives "PDF", while the
    // type of that format is "PDF " with a space.
    EXPECT_EQ(FileTypeMng::GetRvExList()->Value("ai").StringValue(), QStringLiteral("PDF"));
}

TEST(FileTypeMngTest, LookupsBetweenTypesAndExtensions) {
    struct Case {
        const char* in;
        const char* typeForExtension;   // GetImgMacTypeForExtension(in)
        const char* extensionForType;   // GetImgExtensionForMacType(in)
    };
    // Each string goes through both lookups. Case is ignored in both, as "tiff" and "TIFF" show,
    // but a type needs its full four characters. An alias leads to the canonical value of its
    // format: the extension "ai" belongs to PDF and gives "PDF ", and the type "JFIF" belongs to
    // JPEG and gives "jpg". Whatever is unknown gives an empty string.
    const std::vector<Case> cases = {
        {"jpg", "JPEG", ""},    {"JPEG", "JPEG", "jpg"}, {"jpe", "JPEG", ""},   {"JFIF", "", "jpg"},
        {"bitmap", "BMP ", ""}, {"BMPf", "", "bmp"},    {"PDF ", "", "pdf"},   {"PDF", "PDF ", ""},  // the extension pdf, but no type "PDF"
        {"????", "", ""},       {".SGI", "", "sgi"},     {"ai", "PDF ", ""},    {"eps", "EPS ", ""},
        {"tiff", "TIFF", "tif"}, {"TIFF", "TIFF", "tif"}, {"", "", ""},         {"txt", "", ""},
        {"webp", "WEBP", "webp"}, {"WEBP", "WEBP", "webp"}, {"WebP", "WEBP", "webp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FileTypeMng::GetImgMacTypeForExtension(QString::fromLatin1(c.in)), QString::fromLatin1(c.typeForExtension));
        EXPECT_EQ(FileTypeMng::GetImgExtensionForMacType(QString::fromLatin1(c.in)), QString::fromLatin1(c.extensionForType));
    }
}

TEST(FileTypeMngTest, GettersBuildOnceAndKeepTheirDictionaries) {
    const auto rvEx = FileTypeMng::GetRvExList();
    const auto type = FileTypeMng::GetTypeList();
    ASSERT_TRUE(rvEx && type && FileTypeMng::GetExList() && FileTypeMng::GetRvTypeList());
    // A further Init must leave existing dictionaries in place. The pointer comparisons below
    // would fail if it built new ones, and code holding the old ones would then no longer share
    // the table.
    FileTypeMng::Init();
    EXPECT_EQ(FileTypeMng::GetRvExList(), rvEx);
    EXPECT_EQ(FileTypeMng::GetTypeList(), type);
}

TEST(FileTypeMngTest, MalformedDefinitionLineIsLoggedAndSkipped) {
    LogLines log;
    // Lines end with a carriage return, fields are split at commas and aliases at slashes. A line
    // needs exactly three fields: BROKEN has two and the JPEG line has four, so of the four lines
    // only PNG and GIF remain.
    const auto tables =
        FileTypeMng::BuildTables(QStringLiteral("PNG,PNGf,png\rBROKEN,XXXX\rJPEG,JPEG/JFIF,jpg/jpeg,extra\rGIF,GIFf,gif"));
    EXPECT_EQ(tables.typeList->Count(), 2);
    // The key was defined as "PNG", so this also shows that the dictionary ignores case.
    EXPECT_TRUE(tables.typeList->HasKey("png"));
    EXPECT_TRUE(tables.typeList->HasKey("GIF"));
    // A rejected line must leave nothing in the reverse tables either, or its type would lead to a
    // format that does not exist.
    EXPECT_FALSE(tables.rvTypeList->HasKey("XXXX"));
    EXPECT_TRUE(log.Has(QStringLiteral("画像形式の定義に誤りがあります : BROKEN,XXXX")));
    EXPECT_TRUE(log.Has(QStringLiteral("画像形式の定義に誤りがあります : JPEG,JPEG/JFIF,jpg/jpeg,extra")));
}

TEST(FileTypeMngTest, ImageTestByExtensionLooseAndStrict) {
    struct Case {
        const char* name;
        const char* type;  // GetImgFileMacType
        bool loose;
        bool strict;
        bool writtenBack;  // GetImageKind: an edit writes it back over the file
    };
    // Strict and written back are independent of each other: a GIF is written back but not strict,
    // while qtif and pct are strict but not written back. Both imply loose. The last rows have no
    // usable extension: ".jpg" is a name that starts with its only dot, and "trailing." has
    // nothing after it.
    const std::vector<Case> cases = {
        {"photo.jpeg", "JPEG", true, true, true},   {"IMG_0001.JPG", "JPEG", true, true, true},
        {"scan.bitmap", "BMP ", true, true, true},  {"shot.png", "PNGf", true, true, true},
        {"layers.psd", "8BPS", true, true, true},   {"movie.qtif", "qtif", true, true, false},
        {"old.pct", "PICT", true, true, false},     {"page.TIFF", "TIFF", true, true, true},
        {"anim.gif", "GIFf", true, false, true},    {"a.tga", "TPIC", true, false, true},
        {"a.sgi", ".SGI", true, false, true},       {"a.pntg", "PNTG", true, false, false},
        {"a.pdf", "PDF ", true, false, false},      {"a.ai", "PDF ", true, false, false},
        {"a.eps", "EPS ", true, false, false},      {"w.webp", "WEBP", true, true, true},
        {"SHOT.WEBP", "WEBP", true, true, true},    {"notes.txt", "", false, false, false},
        {"noext", "", false, false, false},         {".jpg", "", false, false, false},
        {"trailing.", "", false, false, false},
    };
    Sandbox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The files are made from a name alone, so the verdict comes from the extension and not
        // from any image data.
        const FolderItem item = box.MakeFile(QString::fromLatin1(c.name));
        EXPECT_EQ(FileTypeMng::GetImgFileMacType(item), QString::fromLatin1(c.type));
        EXPECT_EQ(FileTypeMng::IsImageFile(item, false), c.loose);
        EXPECT_EQ(FileTypeMng::IsImageFile(item, true), c.strict);
        EXPECT_EQ(BasicFileInfo::FInfo_IsImageFile(item), c.loose);
        EXPECT_EQ(BasicFileInfo::FInfo_IsImageFile(item, true), c.strict);
        // Written back is tested first because those rows are loose as well. Strictness plays no
        // part in the kind: movie.qtif is strict and still answers Loose.
        const FileTypeMng::ImageKind kind = c.writtenBack ? FileTypeMng::ImageKind::WrittenBack
                                            : c.loose     ? FileTypeMng::ImageKind::Loose
                                                          : FileTypeMng::ImageKind::None;
        EXPECT_EQ(FileTypeMng::GetImageKind(item), kind);
    }
    // A null item is simply not an image; none of these calls needs a check beforehand.
    EXPECT_EQ(FileTypeMng::GetImageKind(FolderItem()), FileTypeMng::ImageKind::None);
    EXPECT_FALSE(BasicFileInfo::FInfo_IsImageFile(FolderItem()));
    EXPECT_EQ(FileTypeMng::GetImgFileMacType(FolderItem()), QString());
}

TEST(FileTypeMngTest, OwnMacTypeWinsOverTheExtension) {
    Sandbox box;
    const FolderItem jfif = box.MakeFile(QStringLiteral("photo.png"));
    // The macro sets the type through a copy of the item, and the checks read it through `jfif`.
    // The type therefore has to be stored with the file and not in the item object.
    SET_TYPE_OR_SKIP(jfif, QStringLiteral("JFIF"));
    // The stored type comes back as it is, neither turned into the canonical "JPEG" nor replaced
    // by the "PNGf" of the extension.
    EXPECT_EQ(FileTypeMng::GetImgFileMacType(jfif), QStringLiteral("JFIF"));
    EXPECT_TRUE(FileTypeMng::IsImageFile(jfif, true));
    // A strict own type makes a loose extension strict, and a loose one a strict extension loose;
    // likewise whether an edit writes it back.
    const FolderItem gifAsJpeg = box.MakeFile(QStringLiteral("anim.gif"));
    SET_TYPE_OR_SKIP(gifAsJpeg, QStringLiteral("JPEG"));
    EXPECT_TRUE(FileTypeMng::IsImageFile(gifAsJpeg, true));
    const FolderItem jpegAsGif = box.MakeFile(QStringLiteral("shot.jpg"));
    SET_TYPE_OR_SKIP(jpegAsGif, QStringLiteral("GIFf"));
    // By its extension alone shot.jpg would pass the strict test; the stored GIF type takes that
    // away.
    EXPECT_FALSE(FileTypeMng::IsImageFile(jpegAsGif, true));
    const FolderItem pdfAsJpeg = box.MakeFile(QStringLiteral("page.pdf"));
    SET_TYPE_OR_SKIP(pdfAsJpeg, QStringLiteral("JPEG"));
    EXPECT_EQ(FileTypeMng::GetImageKind(pdfAsJpeg), FileTypeMng::ImageKind::WrittenBack);
    const FolderItem jpegAsPdf = box.MakeFile(QStringLiteral("photo.jpg"));
    SET_TYPE_OR_SKIP(jpegAsPdf, QStringLiteral("PDF "));
    // The kind follows the stored type as well: .jpg alone would be WrittenBack, and PDF lowers it
    // to Loose.
    EXPECT_EQ(FileTypeMng::GetImageKind(jpegAsPdf), FileTypeMng::ImageKind::Loose);

    // A type the table does not know leaves the decision to the extension.
    const FolderItem text = box.MakeFile(QStringLiteral("photo.gif"));
    SET_TYPE_OR_SKIP(text, QStringLiteral("TEXT"));
    EXPECT_EQ(FileTypeMng::GetImgFileMacType(text), QStringLiteral("GIFf"));

    // A known type makes a file without a usable extension an image.
    const FolderItem bare = box.MakeFile(QStringLiteral("picture"));
    // The name "picture" has no extension to fall back on, so the answer rests on the stored type
    // alone.
    SET_TYPE_OR_SKIP(bare, QStringLiteral("8BPS"));
    EXPECT_TRUE(FileTypeMng::IsImageFile(bare, true));
}

TEST(FileTypeMngTest, CreatorMustBeFourBytesNotStartingWithZero) {
    Sandbox box;
    FolderItem item = box.MakeFile(QStringLiteral("a.jpg"));
    // The first write doubles as the probe for attribute support. Once it has worked, later
    // failures are real errors, hence the ASSERTs below.
    if (!item.SetAttribute("user.tavra.creator", QByteArray("ogle"))) GTEST_SKIP() << "no user attributes";
    EXPECT_EQ(FileTypeMng::GetFileCreator(item), QStringLiteral("ogle"));
    // The length is right here, but the first byte is zero, so the creator counts as not set.
    ASSERT_TRUE(item.SetAttribute("user.tavra.creator", QByteArray(4, '\0')));
    EXPECT_EQ(FileTypeMng::GetFileCreator(item), QString());
    ASSERT_TRUE(item.SetAttribute("user.tavra.creator", QByteArray("abc")));
    EXPECT_EQ(FileTypeMng::GetFileCreator(item), QString());
    ASSERT_TRUE(item.SetAttribute("user.tavra.creator", QByteArray("ab\xc3\xa9")));  // three characters, four bytes
    EXPECT_EQ(FileTypeMng::GetFileCreator(item), QString());
    // With the attribute gone the answer is the same empty string as for an unusable value;
    // callers cannot tell the two apart.
    ASSERT_TRUE(item.RemoveAttribute("user.tavra.creator"));
    EXPECT_EQ(FileTypeMng::GetFileCreator(item), QString());
    EXPECT_EQ(FileTypeMng::GetFileCreator(FolderItem()), QString());
}

TEST(BasicFileInfoTest, NameParts) {
    struct Case {
        const char* name;
        const char* extension;
        const char* body;
    };
    // The extension is what follows the last dot, provided that dot is not the first character and
    // something comes after it. In "..x" the last dot is at index 1, giving "x" and the body ".";
    // in ".profile" it is at index 0, so the whole name is the body. "name." keeps its dot in the
    // body. Letter case is preserved, and spaces are allowed in an extension.
    const std::vector<Case> cases = {
        {"photo.JPG", "JPG", "photo"},        {"archive.tar.gz", "gz", "archive.tar"},
        {".profile", "", ".profile"},         {"..x", "x", "."},
        {".a.b", "b", ".a"},                  {"name.", "", "name."},
        {"noext", "", "noext"},               {".", "", "."},
        {"写真の名前.jpeg", "jpeg", "写真の名前"}, {"a.b c", "b c", "a"},
    };
    Sandbox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(BasicFileInfo::FInfo_GetNameExtension(name), QString::fromUtf8(c.extension));
        EXPECT_EQ(BasicFileInfo::FInfo_GetNameBody(name), QString::fromUtf8(c.body));
        // As a path "." means the sandbox folder itself, so that row is tested as a bare name
        // only. The other items are never created, since these helpers work on the name.
        if (name != QLatin1String(".")) {
            const FolderItem item = box.Item(name);
            EXPECT_EQ(BasicFileInfo::FInfo_GetFileNameBody(item), QString::fromUtf8(c.body));
            EXPECT_EQ(FileTypeMng::GetFileExtension(item), QString::fromUtf8(c.extension));
        }
    }
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileNameBody(FolderItem()), QString());
    EXPECT_EQ(FileTypeMng::GetFileExtension(FolderItem()), QString());
}

TEST(BasicFileInfoTest, CheckBasicalFileErr) {
    Sandbox box;
    const FolderItem file = box.MakeFile(QStringLiteral("a.txt"));
    const FolderItem folder = box.MakeFolder(QStringLiteral("sub"));
    const FolderItem dangling = box.MakeLink(QStringLiteral("link"), box.Path(QStringLiteral("gone")));
    // True means there is an error: the item is null or nothing exists at its path.
    EXPECT_TRUE(BasicFileInfo::CheckBasicalFileErr(FolderItem()));
    EXPECT_FALSE(BasicFileInfo::CheckBasicalFileErr(file));
    EXPECT_FALSE(BasicFileInfo::CheckBasicalFileErr(folder));
    EXPECT_FALSE(BasicFileInfo::CheckBasicalFileErr(dangling));  // the link itself is there
    ASSERT_TRUE(box.Remove(QStringLiteral("a.txt")));
    // The same item object answered false above. The check has to look at the disk on each call
    // and not rely on what was true when the item was made.
    EXPECT_TRUE(BasicFileInfo::CheckBasicalFileErr(file));
}

TEST(FileTypesTest, DeclaredTypesInOrder) {
    // Runs before the rows are built, because they bind references to the declared types.
    FileTypes::_Initialize();
    struct Row {
        // A reference and not a copy: the Find check below compares addresses, so it passes only
        // if Find returns the declared object itself.
        const FileType& type;
        const char* name;
        const char* extensions;
        const char* macType;
        const char* creator;
    };
    const std::vector<Row> rows = {
        {FileTypes::pFolder(), "Folder", "", "fold", "MACS"},
        {FileTypes::pImageJpeg(), "image/jpeg", ".jpeg;.jpg;.jpe", "JPEG", "ogle"},
        {FileTypes::pAll(), "All", "", "????", "????"},
        {FileTypes::pAliasFile(), "AliasFile", "", "????", "adrp"},
        {FileTypes::pVolume(), "Volume", "", "disk", "????"},
        {FileTypes::pPickup(), "Pickup", ".pickup", "", ""},
        {FileTypes::pApplication(), "Application", ".app", "????", "APPL"},
        {FileTypes::pPlanePref(), "PlanePref", ".ppref", "", ""},
        {FileTypes::pImageGif(), "image/gif", ".gif", "GIFf", "prvw"},
        {FileTypes::pImageJpeg2000(), "image/jpeg2000", ".jp2", "jp2 ", "????"},
        {FileTypes::pImagePict(), "image/pict", ".pict;.pic;.pct", "PICT", "ttxt"},
        {FileTypes::pImagePng(), "image/png", ".png", "PNGf", "ogle"},
        {FileTypes::pImageXQuicktime(), "image/x-quicktime", ".qtif;.qti", "qtif", "ogle"},
        {FileTypes::pImageTiff(), "image/tiff", ".jfx;.tif;.tiff", "TIFF", "????"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.type.Name, QString::fromLatin1(r.name));
        EXPECT_EQ(r.type.Extensions, QString::fromLatin1(r.extensions));
        EXPECT_EQ(r.type.MacType, QString::fromLatin1(r.macType));
        EXPECT_EQ(r.type.MacCreator, QString::fromLatin1(r.creator));
        // The name is upper-cased first to show that Find ignores case.
        EXPECT_EQ(FileTypes::Find(QString::fromLatin1(r.name).toUpper()), &r.type);
    }
    EXPECT_EQ(FileTypes::Find(QStringLiteral("Nothing")), nullptr);
    // A filter is built from the extension list: ".jfx;.tif;.tiff" becomes "*.jfx *.tif *.tiff". A
    // type without extensions, such as All, gets a plain "*".
    EXPECT_EQ(FileTypes::DialogFilter(QStringLiteral("PlanePref")), QStringLiteral("PlanePref (*.ppref)"));
    EXPECT_EQ(FileTypes::DialogFilter(QStringLiteral("All")), QStringLiteral("All (*)"));
    EXPECT_EQ(FileTypes::DialogFilter(QStringLiteral("image/tiff")), QStringLiteral("image/tiff (*.jfx *.tif *.tiff)"));
}

TEST(FileTypesTest, MatchesItemsByKindTypeAndExtension) {
    FileTypes::_Initialize();
    Sandbox box;
    // A folder whose name carries the extension of PlanePref. It must match Folder but not
    // PlanePref, so the kind of the item counts as well as its name.
    const FolderItem folder = box.MakeFolder(QStringLiteral("folder.ppref"));
    const FolderItem pref = box.MakeFile(QStringLiteral("Blur.PPREF"));
    const FolderItem jpeg = box.MakeFile(QStringLiteral("a.jpe"));
    const FolderItem link = box.MakeLink(QStringLiteral("link"), box.Path(QStringLiteral("a.jpe")));
    EXPECT_TRUE(FileTypes::Matches(QStringLiteral("All"), pref));
    EXPECT_TRUE(FileTypes::Matches(QStringLiteral("All"), folder));
    EXPECT_TRUE(FileTypes::Matches(QStringLiteral("Folder"), folder));
    EXPECT_FALSE(FileTypes::Matches(QStringLiteral("Folder"), pref));
    EXPECT_TRUE(FileTypes::Matches(QStringLiteral("PlanePref"), pref));
    EXPECT_FALSE(FileTypes::Matches(QStringLiteral("PlanePref"), folder));
    EXPECT_TRUE(FileTypes::Matches(QStringLiteral("image/jpeg"), jpeg));
    EXPECT_FALSE(FileTypes::Matches(QStringLiteral("image/png"), jpeg));
    // The link is judged as itself here, although its target is a plain JPEG file that does not
    // match AliasFile.
    EXPECT_TRUE(FileTypes::Matches(QStringLiteral("AliasFile"), link));
    EXPECT_FALSE(FileTypes::Matches(QStringLiteral("AliasFile"), jpeg));
    // An item that does not exist matches nothing, not even All; an undeclared type name gives
    // false instead of failing.
    EXPECT_FALSE(FileTypes::Matches(QStringLiteral("All"), box.Item(QStringLiteral("missing"))));
    EXPECT_FALSE(FileTypes::Matches(QStringLiteral("Unknown"), pref));

    // The extension .dat says nothing about PNG, so the match can come only from the stored Mac
    // type.
    FolderItem typed = box.MakeFile(QStringLiteral("picture.dat"));
    SET_TYPE_OR_SKIP(typed, QStringLiteral("PNGf"));
    EXPECT_TRUE(FileTypes::Matches(QStringLiteral("image/png"), typed));
}

}  // namespace
