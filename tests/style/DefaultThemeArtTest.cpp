// The standard theme "default" as committed: its pictures are exactly what the generator draws,
// each picture has the kind and size the theme's documents expect, and every document reads as a
// settings document whose file names lead to files that are there.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "support/ImageCompare.h"
#include "framework/FolderItem.h"
#include "settings/PlanePrefs.h"
#include "support/Sandbox.h"
#include "themeart/DefaultThemeArt.h"

namespace default_theme_art_test {

// TAVRA_SOURCE_DIR has to be defined as a string literal, because it is joined to the rest of the
// path while compiling. The tests only read below this folder; whatever they draw or write goes to
// paths made by Path or MakeFile.
const QString CommittedTheme = QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/Theme/default");

// Paths relative to the folder of every file below it with the suffix, sorted.
QStringList FilesBelow(const QString& folder, const QString& suffix) {
    // QDirIterator promises no order, so the list is sorted before it is returned. Callers compare
    // whole lists with ==, which would otherwise depend on the file system.
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.") + suffix}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// A missing or unreadable file gives a null QImage rather than an error, so callers notice it
// through isNull() or through a size that does not match.
QImage LoadCommitted(const QString& relative) { return QImage(CommittedTheme + QLatin1Char('/') + relative); }


// Matches piece masks such as 1Mask.png as well as frameMask.png and pictureMask.png. The
// comparison is case-sensitive.
bool IsMaskName(const QString& relative) { return relative.endsWith(QStringLiteral("Mask.png")); }

class DefaultThemeArtTest : public ::testing::Test, public Sandbox {};

// Draws the whole theme into a scratch folder, then compares file lists first and pixels second,
// so a picture that is missing or left over on either side fails as well as a changed one.
TEST_F(DefaultThemeArtTest, GeneratorReproducesEveryCommittedPicture) {
    QString error;
    ASSERT_TRUE(ThemeArt::DrawDefaultThemeArt(Path(QStringLiteral("default")), &error)) << error.toStdString();
    const QStringList committed = FilesBelow(CommittedTheme, QStringLiteral("png"));
    const QStringList made = FilesBelow(Path(QStringLiteral("default")), QStringLiteral("png"));
    // Two empty lists would be equal and the loop would check nothing, so an empty committed
    // folder has to stop the test here.
    ASSERT_FALSE(committed.isEmpty());
    EXPECT_EQ(made, committed) << "run scripts/make-default-theme.sh after changing the generator";
    for (const QString& relative : committed) {
        // The list comparison above does not end the test. A picture the generator did not make is
        // already reported there, and the remaining ones still get their pixel check.
        if (!made.contains(relative)) continue;
        const QImage expected = LoadCommitted(relative);
        const QImage actual(Path(QStringLiteral("default/") + relative));
        ASSERT_FALSE(expected.isNull()) << relative.toStdString();
        ASSERT_FALSE(actual.isNull()) << relative.toStdString();
        // FirstPixelDifference answers with a text, and the empty text stands for equal pictures.
        // Otherwise the text shows up in the failure message.
        EXPECT_EQ(FirstPixelDifference(expected, actual), "") << relative.toStdString();
    }
}

TEST_F(DefaultThemeArtTest, GeneratorRewritesPicturesAndLeavesTheDocumentsAlone) {
    // Both files must exist before the generator runs: the document has to survive with its bytes
    // unchanged, while the text posing as toolBG/5.png has to be replaced by a real picture.
    MakeFile(QStringLiteral("default/style.ppref"), "hand-written");
    MakeFile(QStringLiteral("default/toolBG/5.png"), "not a picture");
    QString error;
    ASSERT_TRUE(ThemeArt::DrawDefaultThemeArt(Path(QStringLiteral("default")), &error)) << error.toStdString();
    EXPECT_EQ(Read(QStringLiteral("default/style.ppref")), QByteArray("hand-written"));
    EXPECT_EQ(FirstPixelDifference(LoadCommitted(QStringLiteral("toolBG/5.png")),
                              QImage(Path(QStringLiteral("default/toolBG/5.png")))), "");

    // A theme folder that cannot be made (a file is in the way) is a failure with a message.
    MakeFile(QStringLiteral("blocked"), "file");
    // Emptied so that the text checked below can only come from the second call. A plain file
    // named "blocked" makes it impossible to create a folder beneath it.
    error.clear();
    EXPECT_FALSE(ThemeArt::DrawDefaultThemeArt(Path(QStringLiteral("blocked/default")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("blocked"))) << error.toStdString();
}

TEST_F(DefaultThemeArtTest, PiecesAreOpaqueMasksGreyAndIconsTwoColoured) {
    struct Size {
        const char* path;
        int width;
        int height;
    };
    // Corners are 4x4, while the pieces along an edge are one pixel long in the direction of that
    // edge: 2.png is 1x4 and 4.png is 4x1. Only the tabActive names are listed, since the loop
    // derives the tabInactive ones.
    const std::vector<Size> sizes = {
        {"closebox.png", 12, 12}, {"addtab.png", 16, 16},
        {"toolBG/2.png", 1, 1}, {"toolBG/5.png", 1, 58}, {"toolBG/8.png", 1, 1},
        {"tabBarBG/2.png", 1, 1}, {"tabBarBG/5.png", 1, 24}, {"tabBarBG/8.png", 1, 1},
        {"tabActive/1.png", 4, 4}, {"tabActive/1Mask.png", 4, 4}, {"tabActive/2.png", 1, 4},
        {"tabActive/3.png", 4, 4}, {"tabActive/3Mask.png", 4, 4}, {"tabActive/4.png", 4, 1},
        {"tabActive/5.png", 1, 1}, {"tabActive/6.png", 4, 1},
        {"printFrame/frame.png", 256, 256}, {"printFrame/frameMask.png", 256, 256},
        {"printFrame/pictureMask.png", 256, 256},
    };
    for (const Size& s : sizes) {
        const QImage image = LoadCommitted(QString::fromLatin1(s.path));
        EXPECT_EQ(image.size(), QSize(s.width, s.height)) << s.path;
        // Turns tabActive/1.png into tabInactive/1.png. Paths outside tabActive come back
        // unchanged, and the comparison below uses that to skip them.
        const QString inactive = QString::fromLatin1(s.path).replace(QStringLiteral("tabActive/"), QStringLiteral("tabInactive/"));
        if (inactive != QLatin1String(s.path)) {
            EXPECT_EQ(LoadCommitted(inactive).size(), QSize(s.width, s.height)) << inactive.toStdString();
        }
    }

    // Runs over every picture found on disk, not just those in the table, so a newly added one is
    // held to the same rule: transparency lives in a separate grey mask file, never in an alpha
    // channel.
    for (const QString& relative : FilesBelow(CommittedTheme, QStringLiteral("png"))) {
        const QImage image = LoadCommitted(relative);
        ASSERT_FALSE(image.isNull()) << relative.toStdString();
        EXPECT_FALSE(image.hasAlphaChannel()) << relative.toStdString();
        EXPECT_EQ(image.format(), IsMaskName(relative) ? QImage::Format_Grayscale8 : QImage::Format_RGB32)
            << relative.toStdString();
    }

    for (const char* icon : {"closebox.png", "addtab.png"}) {
        const QImage image = LoadCommitted(QString::fromLatin1(icon)).convertToFormat(QImage::Format_RGB32);
        // The set keeps one entry per distinct colour. A single softened edge pixel would bring in
        // a third colour and fail the count.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
        EXPECT_EQ(colours.size(), 2) << icon;
        EXPECT_TRUE(colours.contains(qRgb(255, 255, 255))) << icon;
    }
}

TEST_F(DefaultThemeArtTest, TabPiecesJoinAndCornersAreRound) {
    // The two tab folders differ only in their fill, F6F6F6 or DEDEDE, and share one border
    // colour.
    for (const auto& [folder, fill] : {std::pair{"tabActive", qRgb(0xF6, 0xF6, 0xF6)}, std::pair{"tabInactive", qRgb(0xDE, 0xDE, 0xDE)}}) {
        const QString f = QString::fromLatin1(folder) + QLatin1Char('/');
        const QRgb border = qRgb(0x9A, 0x9A, 0x9A);
        const QImage top = LoadCommitted(f + QStringLiteral("2.png"));
        const QImage left = LoadCommitted(f + QStringLiteral("4.png"));
        const QImage right = LoadCommitted(f + QStringLiteral("6.png"));
        // Edge pieces have the border on the outer side and the fill on the inner one. For the 1x4
        // top piece that is row 0 against row 3, for the left piece column 0 against column 3, and
        // for the right piece the reverse.
        EXPECT_EQ(top.pixel(0, 0), border) << folder;
        EXPECT_EQ(top.pixel(0, 3), fill) << folder;
        EXPECT_EQ(left.pixel(0, 0), border) << folder;
        EXPECT_EQ(left.pixel(3, 0), fill) << folder;
        EXPECT_EQ(right.pixel(3, 0), border) << folder;
        EXPECT_EQ(right.pixel(0, 0), fill) << folder;
        EXPECT_EQ(LoadCommitted(f + QStringLiteral("5.png")).pixel(0, 0), fill) << folder;
        // Corner 1 is transparent at the outer corner, opaque fill inside the arc; corner 3 mirrors it.
        const QImage mask1 = LoadCommitted(f + QStringLiteral("1Mask.png"));
        const QImage mask3 = LoadCommitted(f + QStringLiteral("3Mask.png"));
        // In a mask 255 means transparent and 0 means opaque, the opposite of an alpha channel.
        EXPECT_EQ(qGray(mask1.pixel(0, 0)), 255) << folder;
        EXPECT_EQ(qGray(mask1.pixel(3, 3)), 0) << folder;
        EXPECT_EQ(LoadCommitted(f + QStringLiteral("1.png")).pixel(3, 3), fill) << folder;
        // Flips left to right only, so pixel (0, 0) lands on (3, 0). Equality here carries the
        // checks made on corner 1 over to corner 3.
        EXPECT_EQ(FirstPixelDifference(mask1.mirrored(true, false), mask3), "") << folder;
        EXPECT_EQ(FirstPixelDifference(LoadCommitted(f + QStringLiteral("1.png")).mirrored(true, false),
                                  LoadCommitted(f + QStringLiteral("3.png"))), "") << folder;
    }
}

TEST_F(DefaultThemeArtTest, PrintFrameShowsThePictureInsideAShadowedPrint) {
    const QImage frame = LoadCommitted(QStringLiteral("printFrame/frame.png")).convertToFormat(QImage::Format_RGB32);
    // The scan lines below are indexed as one byte per pixel, which holds only for an 8-bit
    // format, so both masks are converted whatever format they were loaded in.
    const QImage frameMask = LoadCommitted(QStringLiteral("printFrame/frameMask.png")).convertToFormat(QImage::Format_Grayscale8);
    const QImage pictureMask = LoadCommitted(QStringLiteral("printFrame/pictureMask.png")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(frame.size(), QSize(256, 256));
    // White alone is not enough, because a white pixel may lie where the mask hides it. A print
    // pixel must also be fully opaque.
    const auto isPrint = [&](int x, int y) {
        return frame.pixel(x, y) == qRgb(255, 255, 255) && frameMask.constScanLine(y)[x] == 0;
    };
    // Starts as a null rectangle and grows by uniting with each print pixel, ending as the
    // bounding box of them all. It stays invalid if there is none.
    QRect print;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (isPrint(x, y)) print |= QRect(x, y, 1, 1);
    ASSERT_TRUE(print.isValid());
    EXPECT_GT(print.width(), 200);
    EXPECT_EQ(print.width(), print.height());

    // The print is one white rectangle and the picture's window lies 14 pixels inside it.
    const QRect window = print.adjusted(14, 14, -14, -14);
    // Mismatches are counted and checked once after the loop, since an expectation per pixel could
    // report up to 65536 failures.
    int wrongPrint = 0;
    int wrongWindow = 0;
    bool fades = false;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // The bounding box already holds every print pixel, so a mismatch here is a hole: a
            // pixel inside the box that is not opaque white.
            if (print.contains(x, y) != isPrint(x, y)) ++wrongPrint;
            // The picture mask must be 0 inside the window and 255 outside it. A level in between
            // counts as wrong anywhere, so the window has a hard edge.
            if ((pictureMask.constScanLine(y)[x] == 0) != window.contains(x, y) ||
                (pictureMask.constScanLine(y)[x] != 0 && pictureMask.constScanLine(y)[x] != 255))
                ++wrongWindow;
            const int level = frameMask.constScanLine(y)[x];
            if (level > 0 && level < 255) fades = true;
        }
    }
    EXPECT_EQ(wrongPrint, 0);
    EXPECT_EQ(wrongWindow, 0);

    // The shadow falls right and below, fades out and leaves the picture's corners transparent.
    EXPECT_TRUE(fades);
    // This row number also serves as a column in the top and bottom comparison. With a square
    // print over 200 pixels wide in a 256 pixel frame, the centre row lies between 100 and 155,
    // and a column in that range always crosses the print.
    const int middle = print.center().y();
    // right() and left() are the last and first columns of the print itself, so an offset of 3
    // reads the third pixel outside it. The shadow side has to be the darker one.
    EXPECT_LT(qGray(frame.pixel(print.right() + 3, middle)), qGray(frame.pixel(print.left() - 3, middle)));
    EXPECT_LT(qGray(frame.pixel(middle, print.bottom() + 3)), qGray(frame.pixel(middle, print.top() - 3)));
    EXPECT_LT(qGray(frame.pixel(print.right() + 3, middle)), 235);
    for (const QPoint corner : {QPoint(0, 0), QPoint(255, 0), QPoint(0, 255), QPoint(255, 255)})
        EXPECT_EQ(frameMask.constScanLine(corner.y())[corner.x()], 255) << corner.x() << "," << corner.y();
}

// Checks the layout that PlanePrefs writes, line by line: the three tags, three comment lines, then
// one key=[value] line per setting with no duplicate (a duplicate would read as one setting).
void ExpectDocumentLayout(const QString& relative, const PlanePrefs& doc) {
    QFile file(CommittedTheme + QLatin1Char('/') + relative);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    // DocumentText gives the text PlanePrefs would write for what it has read, so the comparison
    // is a round trip from the file through the parser and back.
    const QList<QByteArray> written = doc.DocumentText().split('\n');
    ASSERT_GE(lines.size(), 6) << relative.toStdString();
    EXPECT_EQ(lines.mid(0, 3), written.mid(0, 3)) << relative.toStdString();
    // The wording of the comment lines is free and only the leading % is required, so they are
    // left out of the comparison with the written text.
    for (int i = 3; i < 6; ++i) EXPECT_TRUE(lines[i].startsWith('%')) << relative.toStdString() << " line " << i + 1;
    // Compares order, spelling and line endings of the settings. A key given twice in the file
    // comes back as one line, which makes the two lists differ.
    EXPECT_EQ(lines.mid(6), written.mid(6)) << relative.toStdString();
}

// A colour text of the "&cRRGGBB" form: shorter ones make a pattern fail to read.
bool IsColourText(const QString& text) {
    // Exactly six hex digits in either case and nothing around them: &cF6F6F6 passes, &cF6F fails.
    static const QRegularExpression form(QStringLiteral("^&c[0-9A-Fa-f]{6}$"));
    return form.match(text).hasMatch();
}

TEST_F(DefaultThemeArtTest, DocumentsReadWithTheirNamesAndVersions) {
    struct Document {
        QString fileName;
        QString name;
        int32_t version;
    };
    const std::vector<Document> kinds = {
        {QStringLiteral("style.ppref"), QStringLiteral("Class:TavraStyle"), 100},
        {QStringLiteral("patt.ppref"), QStringLiteral("Class:ImagePatt"), 100},
        {QStringLiteral("template.ppref"), QStringLiteral("Class:ImageTemplate"), 101},
    };
    const QStringList documents = FilesBelow(CommittedTheme, QStringLiteral("ppref"));
    // The list is exact and in sorted order, as FilesBelow returns it, so adding or removing a
    // document means changing it here too.
    EXPECT_EQ(documents, QStringList({QStringLiteral("printFrame/template.ppref"), QStringLiteral("style.ppref"),
                                      QStringLiteral("tabActive/patt.ppref"), QStringLiteral("tabBarBG/patt.ppref"),
                                      QStringLiteral("tabInactive/patt.ppref"), QStringLiteral("toolBG/patt.ppref")}));
    for (const QString& relative : documents) {
        // Matches on the bare file name, so the four patt.ppref files in different folders share
        // one entry.
        const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                       [&](const Document& d) { return QFileInfo(relative).fileName() == d.fileName; });
        // Has to be fatal, because kind is dereferenced below and must not be the end iterator.
        ASSERT_NE(kind, kinds.end()) << relative.toStdString();
        const PlanePrefs doc(FolderItem(CommittedTheme + QLatin1Char('/') + relative));
        EXPECT_EQ(doc.Name, kind->name) << relative.toStdString();
        EXPECT_EQ(doc.Version, kind->version) << relative.toStdString();
        EXPECT_EQ(doc.CompVersion, kind->version) << relative.toStdString();
        EXPECT_GT(doc.Count(), 0) << relative.toStdString();
        ExpectDocumentLayout(relative, doc);
    }
}

TEST_F(DefaultThemeArtTest, PatternsAndTemplateNameFilesThatAreThere) {
    // Capture 1 is the piece number and capture 2 is "Mask" or empty. 3Mask.png gives 3 and Mask,
    // so 3.png must be there too; 10.png does not match at all.
    static const QRegularExpression pieceName(QStringLiteral("^([1-9])(Mask)?\\.png$"));
    for (const QString& relative : FilesBelow(CommittedTheme, QStringLiteral("ppref"))) {
        const QFileInfo info(CommittedTheme + QLatin1Char('/') + relative);
        const QDir folder = info.dir();
        const PlanePrefs doc{FolderItem(info.filePath())};
        const std::string where = relative.toStdString();
        if (info.fileName() == QLatin1String("patt.ppref")) {
            EXPECT_EQ(doc.GetPrefForKey(QStringLiteral("ImgExtension")), QStringLiteral("png")) << where;
            EXPECT_TRUE(IsColourText(doc.GetPrefForKey(QStringLiteral("ColorBackground")))) << where;
            EXPECT_EQ(doc.GetPrefForKey(QStringLiteral("ImgResizeMethodX")), QStringLiteral("1")) << where;
            // Every picture is one the pattern reads: a piece, or the mask of a piece that is there.
            const QStringList pictures = folder.entryList({QStringLiteral("*.png")}, QDir::Files);
            EXPECT_TRUE(pictures.contains(QStringLiteral("5.png"))) << where;
            for (const QString& name : pictures) {
                const auto match = pieceName.match(name);
                EXPECT_TRUE(match.hasMatch()) << where << ": " << name.toStdString();
                if (match.hasMatch() && !match.captured(2).isEmpty()) {
                    EXPECT_TRUE(folder.exists(match.captured(1) + QStringLiteral(".png"))) << where << ": " << name.toStdString();
                }
            }
        } else if (info.fileName() == QLatin1String("template.ppref")) {
            EXPECT_EQ(doc.GetPrefForKey(QStringLiteral("ClopMethod")), QStringLiteral("0")) << where;
            for (const char* key : {"ImgFrameRGB", "ImgFrameMask", "ImgPictureMask"}) {
                const QString name = doc.GetPrefForKey(QString::fromLatin1(key));
                // The name must be a bare file name, so the picture sits in the same folder as the
                // template document.
                EXPECT_FALSE(name.isEmpty() || name.contains(QLatin1Char('/'))) << where << ": " << key;
                EXPECT_FALSE(QImage(folder.filePath(name)).isNull()) << where << ": " << key;
            }
        } else {
            // The style document: pictures, pattern folders and template folders it names exist;
            // colours are whole "&cRRGGBB" texts.
            for (int32_t i = 0; i < doc.Count(); ++i) {
                // Walks by index because the keys are not known beforehand, unlike those of the
                // pattern and template documents.
                const QString key = doc.GetKeyAtIndex(i);
                const QString value = doc.GetPrefForKey(key);
                // The separator is the literal text ".*", not a pattern. A key of the form a.*b
                // yields b, and a key without the separator yields an empty text, which the next
                // line rejects.
                const QString property = key.section(QStringLiteral(".*"), 1);
                EXPECT_FALSE(property.isEmpty()) << key.toStdString();
                const std::string what = key.toStdString() + "=" + value.toStdString();
                // The ending of the property decides what its value must be. Properties that fit
                // none of the branches pass with no check on their value.
                if (property.endsWith(QLatin1String("Img"))) {
                    EXPECT_FALSE(QImage(folder.filePath(value)).isNull()) << what;
                } else if (property == QLatin1String("fillPatt")) {
                    // The value names a folder relative to the style document, so toolBG has to
                    // lead to toolBG/patt.ppref.
                    EXPECT_TRUE(QFileInfo::exists(folder.filePath(value + QStringLiteral("/patt.ppref")))) << what;
                } else if (property == QLatin1String("iconTemplate")) {
                    EXPECT_TRUE(QFileInfo::exists(folder.filePath(value + QStringLiteral("/template.ppref")))) << what;
                } else if (property.endsWith(QLatin1String("Color"))) {
                    EXPECT_TRUE(IsColourText(value)) << what;
                }
            }
        }
    }
}

}  // namespace default_theme_art_test
