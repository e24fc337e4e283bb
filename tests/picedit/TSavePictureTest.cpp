// The save step overwrites users' photos: a successful save replaces the file whole, keeps what
// the user had on it (Exif and ICC in a JPEG, the creator, the labels) and names what it wrote;
// every failure leaves every existing file byte for byte with its code; an unusable place is asked
// for again in the place dialog (from the worker, on the main thread) until it is usable or the
// user cancels; and its place and exporter travel through its archive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QColorSpace>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTransform>

#include <csignal>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <vector>

#include "ExifBuilder.h"
#include "framework/Picture.h"
#include "imaging/Imaging.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PictureResizer.h"
#include "picedit/TOpenImage.h"
#include "picedit/TPicEditChangeColor.h"
#include "picedit/TPicEditReflect.h"
#include "picedit/TPicEditResizer.h"
#include "picedit/TPicEditRotate.h"
#include "picedit/TPicEditTurn.h"
#include "picedit/TSavePicture.h"
#include "platform/GraphicsExporter.h"
#include "platform/exif/TiffReader.h"
#include "settings/DictionaryServices.h"
#include "support/ForkedCheck.h"
#include "support/MetadataPhoto.h"
#include "support/Sandbox.h"
#include "support/SaveAsScript.h"
#include "support/UserSettingsTest.h"
#include "tasks/TaskMng.h"

namespace {

QByteArray SaveTestEncoded(QColor colour, const char* format = "PNG", int w = 6, int h = 4) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

PicturePtr SaveTestPicture(QColor colour, int w = 6, int h = 4) {
    PicturePtr picture = Picture::New(w, h);
    picture->Image().fill(colour);
    return picture;
}

int64_t SaveTestNowNs() {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// A camera's JPEG: maker, model, Orientation 6, its size and a thumbnail, over a w x h picture.
QByteArray SaveTestCameraJpeg(int w, int h, uint16_t orientation = 6) {
    using namespace ExifBuilder;
    Tiff tiff;
    tiff.ifd0 = {Ascii(0x010F, "Tavra"), Ascii(0x0110, "TavraCam X100"), Short(0x0112, orientation)};
    tiff.exif = {Long(0xA002, uint32_t(w)), Long(0xA003, uint32_t(h))};
    QImage thumb(8, 6, QImage::Format_RGB32);
    thumb.fill(Qt::yellow);
    tiff.thumbnail = Jpeg(thumb);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 160, 40));
    return JpegWithExif(image, Build(tiff));
}

class TSavePictureTest : public ::testing::Test, public Sandbox {
protected:
    TSavePictureTest() : old(SaveTestEncoded(Qt::red)) {}

    QStringList Entries(const QString& folder) const {
        return QDir(Path(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    // The Exif of a file as the imaging module reads it.
    TiffReader::Contents ExifOf(const QString& name) const {
        const Imaging::MetadataBlocks blocks = Imaging::Metadata(Item(name));
        EXPECT_FALSE(blocks.exif.isEmpty()) << name.toStdString();
        return blocks.exif.isEmpty() ? TiffReader::Contents() : TiffReader::Parse(blocks.exif);
    }

    const QByteArray old;
    const GraphicsExporterPtr png = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("PNGf"));
    const GraphicsExporterPtr jpeg = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("JPEG"));
};

// The chain's picture replaces the file whole; nothing else is left in the folder.
TEST_F(TSavePictureTest, ASaveReplacesTheFileWhole) {
    ASSERT_TRUE(png);
    const FolderItem file = MakeFile(QStringLiteral("pics/photo.png"), old);
    auto save = std::make_shared<TSavePicture>(nullptr, file, png);
    EXPECT_TRUE(save->Run(Variant(SaveTestPicture(Qt::blue))).IsNull()) << "the step passes no picture on";
    EXPECT_EQ(save->ErrorCode(), 0);
    EXPECT_EQ(save->SavedFile(), file);
    EXPECT_EQ(save->GetStates(), QStringLiteral("完了"));
    EXPECT_EQ(save->GetProgress(), 100);
    EXPECT_TRUE(save->Destination().IsNull()) << "the place is forgotten after the save";
    EXPECT_FALSE(save->Exporter()) << "and the exporter";
    const QImage written = QImageReader(file.NativePath()).read();
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(QColor(written.pixel(3, 2)), QColor(Qt::blue));
    EXPECT_EQ(Entries(QStringLiteral("pics")), QStringList({QStringLiteral("photo.png")}));
    EXPECT_EQ(FolderItem(file).MacType(), QStringLiteral("PNGf"));

    // A picture given at construction wins over the chain's.
    auto given = std::make_shared<TSavePicture>(SaveTestPicture(Qt::green), file, png);
    given->Run(Variant(SaveTestPicture(Qt::blue)));
    EXPECT_EQ(given->ErrorCode(), 0);
    EXPECT_EQ(QColor(QImageReader(file.NativePath()).read().pixel(0, 0)), QColor(Qt::green));
}

// Refusals before anything is written, and an encoder that gives nothing: the old file stays byte
// for byte and no temporary file is left beside it.
TEST_F(TSavePictureTest, AFailedSaveLeavesTheOldFileByteForByte) {
    ASSERT_TRUE(png && jpeg);
    SaveAsScript cancel;  // any place dialog is cancelled
    struct Case {
        const char* what;
        QString name;
        PicturePtr picture;
        GraphicsExporterPtr exporter;
        bool locked;
        int32_t code;
        size_t asked;  // place dialogs shown
    };
    const std::vector<Case> cases = {
        {"no picture", QStringLiteral("a.png"), nullptr, png, false, Task::ErrNothingToWork, 0},
        {"a PICT file: nothing writes the type", QStringLiteral("b.pict"), SaveTestPicture(Qt::blue), nullptr, false,
         Task::ErrNothingToWork, 0},
        {"no type at all", QStringLiteral("c"), SaveTestPicture(Qt::blue), nullptr, false, Task::ErrNothingToWork, 0},
        {"an encoder that fails", QStringLiteral("d.jpg"), SaveTestPicture(Qt::blue, 70000, 1), jpeg, false,
         Task::ErrException, 0},
        {"a locked file, another place cancelled", QStringLiteral("e.png"), SaveTestPicture(Qt::blue), png, true,
         Task::ErrCanceledByUser, 1},
    };
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderItem file = MakeFile(QStringLiteral("pics/") + c.name, old);
        if (c.locked) {
            ASSERT_TRUE(FolderItem(file).SetLocked(true));
        }
        auto save = std::make_shared<TSavePicture>(nullptr, file, c.exporter);
        save->Run(c.picture ? Variant(c.picture) : Variant());
        EXPECT_EQ(save->ErrorCode(), c.code);
        EXPECT_TRUE(save->HasError());
        EXPECT_TRUE(save->SavedFile().IsNull());
        EXPECT_EQ(save->Destination(), file) << "a failed save keeps its place";
        if (c.locked) FolderItem(file).SetLocked(false);
        EXPECT_EQ(Read(QStringLiteral("pics/") + c.name), old);
        asked += c.asked;
        EXPECT_EQ(cancel.Requests().size(), asked);
    }
    QStringList names;
    for (const Case& c : cases) names << c.name;
    names.sort();
    EXPECT_EQ(Entries(QStringLiteral("pics")), names) << "no temporary file is left";

    // A place whose folder is missing cannot be written: asked for again, cancelled; nothing is
    // made on the way.
    auto lost = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue), Item(QStringLiteral("gone/photo.png")), png);
    lost->Run(Variant());
    EXPECT_EQ(lost->ErrorCode(), int32_t(Task::ErrCanceledByUser));
    ASSERT_EQ(cancel.Requests().size(), asked + 1);
    EXPECT_EQ(cancel.Requests().back().prompt, QStringLiteral("このファイルを上書きする権限がありません。他の場所を指定して下さい："));
    EXPECT_FALSE(QDir(Path(QStringLiteral("gone"))).exists());
}

// A full folder (a small tmpfs) makes the write fail half-way: 103, the old file byte for byte,
// no temporary file. A folder mounted read-only (which stops root as well) cannot be written:
// the place dialog asks, the user cancels. Each in a child with mounts of its own; the checks run
// there, where the mounts are.
TEST_F(TSavePictureTest, AFullOrReadOnlyFolderLeavesTheOldFileByteForByte) {
    ASSERT_TRUE(png);
    const QByteArray small = SaveTestEncoded(Qt::red);
    struct Case {
        const char* what;
        bool readOnly;
        int32_t code;
    };
    for (const Case& c : {Case{"full", false, Task::ErrDestinationNotWritable}, Case{"read-only", true, Task::ErrCanceledByUser}}) {
        SCOPED_TRACE(c.what);
        const QString folderName = QString::fromLatin1(c.what);
        const std::string folder = Path(folderName).toStdString();
        MakeFolder(folderName);
        const std::string file = folder + "/photo.png";
        // Noise, so that the PNG is far larger than the tmpfs.
        PicturePtr picture = Picture::New(300, 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) picture->Image().setPixel(x, y, qRgb((x * 7919 + y * 104729) & 255, (x * y) & 255, (x ^ y) & 255));
        SaveAsScript cancel;
        auto save = std::make_shared<TSavePicture>(picture, FolderItem(QString::fromStdString(file)), png);
        const ForkedReport report = RunForked(
            [&] {
                std::string why = PrivateMounts();
                if (why.empty() && !c.readOnly && ::mount("tavra-test", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
                    why = "cannot mount a tmpfs: " + std::string(std::strerror(errno));
                if (why.empty()) {
                    QFile f(QString::fromStdString(file));
                    if (!f.open(QIODevice::WriteOnly) || f.write(small) != small.size()) why = "cannot write the old file";
                }
                if (why.empty() && c.readOnly) why = MountInChild(folder, folder);
                if (why.empty() && c.readOnly &&
                    ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                    why = "cannot mount read-only: " + std::string(std::strerror(errno));
                return why;
            },
            [&](ChildChecks& checks) {
                save->Run(Variant());
                checks.ExpectEq(save->ErrorCode(), c.code, "the code");
                checks.Expect(save->SavedFile().IsNull(), "nothing saved");
                QFile f(QString::fromStdString(file));
                checks.Expect(f.open(QIODevice::ReadOnly) && f.readAll() == small, "the old file byte for byte");
                const QStringList left = QDir(QString::fromStdString(folder))
                                             .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
                checks.Expect(left == QStringList({QStringLiteral("photo.png")}), "nothing else in the folder");
                checks.ExpectEq(cancel.Requests().size(), size_t(c.readOnly ? 1 : 0), "place dialogs");
            });
        if (report.skipped) GTEST_SKIP() << report.text;
        EXPECT_TRUE(report.text.empty()) << report.text;
    }
}

// The place dialog, scripted: what it shows for each place, a second locked choice asks again,
// the first usable choice is saved, Cancel ends with 1 and writes nothing.
TEST_F(TSavePictureTest, ThePlaceDialogAsksUntilThePlaceIsUsable) {
    ASSERT_TRUE(png);
    FolderItem locked = MakeFile(QStringLiteral("pics/a.png"), old);
    FolderItem other = MakeFile(QStringLiteral("other/b.png"), old);
    ASSERT_TRUE(locked.SetLocked(true));
    ASSERT_TRUE(other.SetLocked(true));
    const QString lockedPrompt = QStringLiteral("このファイルはロックされています。他の場所を指定して下さい：");
    {
        SaveAsScript script({other, Item(QStringLiteral("pics/c.png"))});
        auto save = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue), locked, png);
        save->Run(Variant());
        EXPECT_EQ(save->ErrorCode(), 0);
        EXPECT_EQ(save->SavedFile(), Item(QStringLiteral("pics/c.png")));
        const std::vector<SaveAsDialog::Request> asked = script.Requests();
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].title, QStringLiteral("保存"));
        EXPECT_EQ(asked[0].prompt, lockedPrompt);
        EXPECT_EQ(asked[0].folder, Item(QStringLiteral("pics")));
        EXPECT_EQ(asked[0].suggestedName, QStringLiteral("a.png"));
        EXPECT_EQ(asked[1].title, QStringLiteral("保存"));
        EXPECT_EQ(asked[1].prompt, lockedPrompt) << "the second locked choice asks again";
        EXPECT_EQ(asked[1].folder, Item(QStringLiteral("other")));
        EXPECT_EQ(asked[1].suggestedName, QStringLiteral("b.png"));
    }
    EXPECT_EQ(QColor(QImageReader(Path(QStringLiteral("pics/c.png"))).read().pixel(1, 1)), QColor(Qt::blue));
    EXPECT_EQ(Read(QStringLiteral("pics/a.png")), old);
    EXPECT_EQ(Read(QStringLiteral("other/b.png")), old);

    // Cancel: 1, nothing written, the place kept.
    {
        SaveAsScript cancel;
        auto save = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue), locked, png);
        save->Run(Variant());
        EXPECT_EQ(save->ErrorCode(), int32_t(Task::ErrCanceledByUser));
        EXPECT_EQ(save->Destination(), locked);
        EXPECT_EQ(cancel.Requests().size(), 1u);
    }
    EXPECT_EQ(Entries(QStringLiteral("pics")), QStringList({QStringLiteral("a.png"), QStringLiteral("c.png")}));
    locked.SetLocked(false);
    other.SetLocked(false);

    // No place at all: the home folder and "名称未設定".
    {
        const TestUser user(Path(QStringLiteral("user")), TestUser::Prefs::Closed);
        SaveAsScript script({Item(QStringLiteral("pics/d.png"))});
        auto save = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue), FolderItem(), png);
        save->Run(Variant());
        EXPECT_EQ(save->ErrorCode(), 0);
        ASSERT_EQ(script.Requests().size(), 1u);
        EXPECT_EQ(script.Requests()[0].prompt, QStringLiteral("保存先を指定して下さい："));
        EXPECT_EQ(script.Requests()[0].folder, FolderItem(user.Home()));
        EXPECT_EQ(script.Requests()[0].suggestedName, QStringLiteral("名称未設定"));
    }
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("pics/d.png"))));
}

// Asked to, the step shows the dialog once for a usable place, and saves to the place chosen.
TEST_F(TSavePictureTest, ShouldOpenSettingOnRunAsksOnce) {
    ASSERT_TRUE(png);
    const FolderItem usable = MakeFile(QStringLiteral("pics/a.png"), old);
    SaveAsScript script({Item(QStringLiteral("pics/b.png")), Item(QStringLiteral("pics/never.png"))});
    auto save = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue), usable, png);
    EXPECT_FALSE(save->ShouldOpenSettingOnRun());
    save->SetShouldOpenSettingOnRun(true);
    save->Run(Variant());
    EXPECT_EQ(save->ErrorCode(), 0);
    ASSERT_EQ(script.Requests().size(), 1u);
    EXPECT_EQ(script.Requests()[0].prompt, QStringLiteral("保存先を指定して下さい："));
    EXPECT_EQ(script.Requests()[0].suggestedName, QStringLiteral("a.png"));
    EXPECT_EQ(save->SavedFile(), Item(QStringLiteral("pics/b.png")));
    EXPECT_EQ(Read(QStringLiteral("pics/a.png")), old);
    EXPECT_EQ(Entries(QStringLiteral("pics")), QStringList({QStringLiteral("a.png"), QStringLiteral("b.png")}));
}

// After the write: a name of another type gets the type's first extension (under a free name),
// the creator code stays, the folder's time is the save's.
TEST_F(TSavePictureTest, TheNameTheCreatorAndTheFolderTimeAfterTheWrite) {
    ASSERT_TRUE(jpeg && png);
    const FolderItem x = MakeFile(QStringLiteral("pics/x.png"), old);
    MakeFile(QStringLiteral("pics/y.png"), old);
    const QByteArray taken = SaveTestEncoded(Qt::green, "JPEG");
    MakeFile(QStringLiteral("pics/y.jpg"), taken);
    ASSERT_TRUE(FolderItem(x).SetMacCreator(QStringLiteral("8BIM")));
    ASSERT_TRUE(FolderItem(x).SetAttribute("user.tavra.label", "4"));
    SetModifiedNs(QStringLiteral("pics"), 1'000'000'000LL * 1'000'000'000LL);
    const int64_t before = SaveTestNowNs();

    auto save = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue), x, jpeg);
    save->Run(Variant());
    EXPECT_EQ(save->ErrorCode(), 0);
    const FolderItem written = Item(QStringLiteral("pics/x.jpg"));
    EXPECT_EQ(save->SavedFile(), written);
    EXPECT_EQ(Imaging::Header(written, DecodeLimits{INT64_MAX, nullptr}).formatName, QByteArray("jpeg"));
    EXPECT_EQ(written.MacType(), QStringLiteral("JPEG"));
    EXPECT_EQ(written.MacCreator(), QStringLiteral("8BIM")) << "the creator kept";
    EXPECT_EQ(written.Attribute("user.tavra.label"), QByteArray("4"));
    EXPECT_GE(Item(QStringLiteral("pics")).ModificationTimeNs(), before) << "the folder's time is the save's";

    // The name with the type's extension is taken: the next free one.
    auto second = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue), Item(QStringLiteral("pics/y.png")), jpeg);
    second->Run(Variant());
    EXPECT_EQ(second->ErrorCode(), 0);
    EXPECT_EQ(second->SavedFile(), Item(QStringLiteral("pics/y_2.jpg")));
    EXPECT_TRUE(second->SavedFile().MacCreator().isEmpty()) << "none before, none written";
    EXPECT_EQ(Read(QStringLiteral("pics/y.jpg")), taken);
    EXPECT_EQ(Entries(QStringLiteral("pics")),
              QStringList({QStringLiteral("x.jpg"), QStringLiteral("y.jpg"), QStringLiteral("y_2.jpg")}));
}

// A JPEG keeps the Exif of the photo it replaces (camera, Orientation 6 made 1, the new size, no
// old thumbnail), else of the file the picture came from; a file of another format keeps none.
TEST_F(TSavePictureTest, AJpegKeepsTheExifOfTheFileItReplacesElseOfItsSource) {
    ASSERT_TRUE(jpeg);
    const QByteArray camera = SaveTestCameraJpeg(40, 30);
    struct Case {
        const char* what;
        QString name;
        QByteArray before;   // empty: no file there
        QString source;      // the metadata source; empty: none
        bool exif;
    };
    MakeFile(QStringLiteral("source.jpg"), camera);
    // A TIFF's own structure is no camera block: nothing of it goes into the JPEG.
    MakeFile(QStringLiteral("source.tif"), SaveTestEncoded(Qt::red, "TIFF"));
    const QString photo = QStringLiteral("source.jpg");
    const std::vector<Case> cases = {
        {"over the photo itself", QStringLiteral("photo.jpg"), camera, QString(), true},
        {"a new file, from the photo", QStringLiteral("new.jpg"), QByteArray(), photo, true},
        {"over a JPEG without Exif, from the photo", QStringLiteral("plain.jpg"), SaveTestEncoded(Qt::red, "JPEG"), photo, true},
        {"a new file without a source", QStringLiteral("bare.jpg"), QByteArray(), QString(), false},
        {"a new file from a TIFF", QStringLiteral("fromtiff.jpg"), QByteArray(), QStringLiteral("source.tif"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.before.isEmpty()) MakeFile(c.name, c.before);
        auto save = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue, 30, 40), Item(c.name), jpeg);
        if (!c.source.isEmpty()) save->SetMetadataSource(Item(c.source));
        save->Run(Variant());
        ASSERT_EQ(save->ErrorCode(), 0);
        const Imaging::MetadataBlocks blocks = Imaging::Metadata(Item(c.name));
        ASSERT_EQ(!blocks.exif.isEmpty(), c.exif);
        EXPECT_EQ(Imaging::Header(Item(c.name), DecodeLimits{INT64_MAX, nullptr}).size, QSize(30, 40));
        if (!c.exif) continue;
        const TiffReader::Contents exif = TiffReader::Parse(blocks.exif);
        ASSERT_TRUE(exif.Find(TiffReader::Directory::Ifd0, 0x0110));
        EXPECT_EQ(exif.Find(TiffReader::Directory::Ifd0, 0x0110)->bytes, QByteArray("TavraCam X100"));
        EXPECT_EQ(exif.Find(TiffReader::Directory::Ifd0, 0x0112)->numbers.front(), 1.0);
        EXPECT_EQ(exif.Find(TiffReader::Directory::Exif, 0xA002)->numbers.front(), 30.0);
        EXPECT_EQ(exif.Find(TiffReader::Directory::Exif, 0xA003)->numbers.front(), 40.0);
        EXPECT_FALSE(exif.Find(TiffReader::Directory::Ifd1));
        // Read upright it is the picture as saved: nothing turns it again.
        EXPECT_EQ(Imaging::Header(Item(c.name), DecodeLimits{INT64_MAX, nullptr}).orientation, 1);
    }
}

// A photo turned and saved keeps what it carried on every format that can hold it: a JPEG every
// XMP tag (Orientation made 1, the new size), the Exif with its GPS but without the old thumbnail,
// the IPTC caption and the Adobe RGB profile; PNG, WebP and TIFF the Exif, the XMP and the profile
// over the same pixels; BMP, which carries none, the colours turned into sRGB.
TEST_F(TSavePictureTest, ATurnedPhotoKeepsItsMetadataAndItsColoursOnEveryFormat) {
    using namespace metadataphoto;
    if (Exiftool().isEmpty()) GTEST_SKIP() << "exiftool is not installed";
    const QByteArray photo = Photo(40, 30);
    MakeFile(QStringLiteral("source.jpg"), photo);
    const QJsonObject before = Tags(Path(QStringLiteral("source.jpg")));
    const QStringList xmpBefore = TagsOf(before, QStringLiteral("XMP-"));
    ASSERT_GE(xmpBefore.size(), 8) << xmpBefore.join(' ').toStdString();
    ASSERT_EQ(before.value(QStringLiteral("XMP-tiff:Orientation")).toInt(), 6);
    ASSERT_EQ(before.value(QStringLiteral("XMP-exif:ExifImageWidth")).toInt(), 40);
    ASSERT_TRUE(before.contains(QStringLiteral("IFD1:ThumbnailImage")));
    ASSERT_EQ(before.value(QStringLiteral("ICC-header:ColorSpaceData")).toString(), QStringLiteral("RGB "));
    struct Case {
        const char* what;
        QString name;
        const char* type;
        bool replace;  // over the photo itself (else a new file whose source is the photo)
        bool exif;     // the Exif made true for the new picture
        bool xmp;      // the XMP made true likewise
        bool iptc;     // JPEG's other segments
        bool profile;  // the profile embedded (else the pixels in sRGB)
        int tolerance = 3;
    };
    const std::vector<Case> cases = {
        {"the photo saved over itself", QStringLiteral("photo.jpg"), "JPEG", true, true, true, true, true},
        {"saved as a new JPEG", QStringLiteral("copy.jpg"), "JPEG", false, true, true, true, true},
        {"saved as PNG", QStringLiteral("copy.png"), "PNGf", false, true, true, false, true},
        {"saved as TIFF", QStringLiteral("copy.tif"), "TIFF", false, true, true, false, true},
        {"saved as WebP", QStringLiteral("copy.webp"), "WEBP", false, true, true, false, true, 6},
        {"saved as BMP", QStringLiteral("copy.bmp"), "BMP ", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.replace) MakeFile(c.name, photo);
        auto save = std::make_shared<TSavePicture>(SaveTestPicture(Colour(), 30, 40), Item(c.name),
                                                   GraphicsExporter::GetQTGraphicsExporter(QLatin1String(c.type)));
        if (!c.replace) save->SetMetadataSource(Item(QStringLiteral("source.jpg")));
        save->Run(Variant());
        ASSERT_EQ(save->ErrorCode(), 0);
        const QJsonObject after = Tags(Path(c.name));
        ASSERT_FALSE(after.isEmpty());
        const QStringList xmpAfter = TagsOf(after, QStringLiteral("XMP-"));
        if (c.xmp) {
            for (const QString& tag : xmpBefore) EXPECT_TRUE(xmpAfter.contains(tag)) << tag.toStdString();
            EXPECT_EQ(after.value(QStringLiteral("XMP-tiff:Orientation")).toInt(), 1);
            EXPECT_EQ(after.value(QStringLiteral("XMP-exif:ExifImageWidth")).toInt(), 30);
            EXPECT_EQ(after.value(QStringLiteral("XMP-exif:ExifImageHeight")).toInt(), 40);
            for (const char* same : {"XMP-xmp:Rating", "XMP-aux:Lens", "XMP-dc:Subject", "XMP-dc:Description"})
                EXPECT_EQ(after.value(QLatin1String(same)), before.value(QLatin1String(same))) << same;
        } else {
            EXPECT_TRUE(xmpAfter.isEmpty()) << xmpAfter.join(' ').toStdString();
        }
        if (c.exif) {
            for (const char* same : {"GPS:GPSLatitude", "GPS:GPSLongitude", "IFD0:Model", "ExifIFD:ExposureTime"})
                EXPECT_EQ(after.value(QLatin1String(same)), before.value(QLatin1String(same))) << same;
            EXPECT_EQ(after.value(QStringLiteral("IFD0:Orientation")).toInt(), 1);
            EXPECT_EQ(after.value(QStringLiteral("ExifIFD:ExifImageWidth")).toInt(), 30);
            EXPECT_EQ(after.value(QStringLiteral("ExifIFD:ExifImageHeight")).toInt(), 40);
            EXPECT_FALSE(after.contains(QStringLiteral("IFD1:ThumbnailImage")));
        } else {
            EXPECT_FALSE(after.contains(QStringLiteral("GPS:GPSLatitude")));
        }
        if (c.iptc)
            EXPECT_EQ(after.value(QStringLiteral("IPTC:Caption-Abstract")), before.value(QStringLiteral("IPTC:Caption-Abstract")));
        // And the program reads them back, for the next file made from this one.
        const Imaging::MetadataBlocks back = Imaging::Metadata(Item(c.name));
        EXPECT_EQ(!back.exif.isEmpty(), c.exif);
        EXPECT_EQ(back.xmp.contains("TavraLens"), c.xmp);
        const QImage written(Path(c.name));
        ASSERT_FALSE(written.isNull());
        const QRgb pixel = written.pixel(15, 20);
        if (c.profile) {
            EXPECT_EQ(after.value(QStringLiteral("ICC-header:ColorSpaceData")).toString(), QStringLiteral("RGB "));
            EXPECT_EQ(after.value(QStringLiteral("ICC_Profile:ProfileDescription")),
                      before.value(QStringLiteral("ICC_Profile:ProfileDescription")));
            EXPECT_LE(Distance(pixel, Colour().rgb()), c.tolerance);
        } else {
            EXPECT_TRUE(TagsOf(after, QStringLiteral("ICC")).isEmpty());
            EXPECT_LE(Distance(pixel, SrgbColour()), c.tolerance);
        }
    }
    // The two readings of the colour differ: a lost profile would show.
    EXPECT_GT(Distance(Colour().rgb(), SrgbColour()), 10);
}

// A PNG saved anew keeps the text chunks of the PNG it came from (short, long and non-Latin
// ones), its XMP and its profile.
TEST_F(TSavePictureTest, APngKeepsTheTextChunksTheXmpAndTheProfileOfItsSource) {
    using namespace metadataphoto;
    if (Exiftool().isEmpty()) GTEST_SKIP() << "exiftool is not installed";
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Colour());
    image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    image.setText(QStringLiteral("Title"), QStringLiteral("Harbour"));
    image.setText(QStringLiteral("Comment"), QString(QStringLiteral("a long comment, stored compressed. ")).repeated(4));
    image.setText(QStringLiteral("Description"), QStringLiteral("朝の港"));
    QByteArray source;
    QBuffer buffer(&source);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    MakeFile(QStringLiteral("source.png"), source);
    // The XMP as XMP writers put it in a PNG (an uncompressed iTXt chunk), written by exiftool.
    MakeFile(QStringLiteral("packet.xmp"), Xmp());
    ASSERT_EQ(RunTool(Exiftool(), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                   QStringLiteral("-xmp<=") + Path(QStringLiteral("packet.xmp")),
                                   Path(QStringLiteral("source.png"))})
                  .exitCode,
              0);
    const QJsonObject before = Tags(Path(QStringLiteral("source.png")));
    ASSERT_EQ(before.value(QStringLiteral("PNG:Title")).toString(), QStringLiteral("Harbour"));
    ASSERT_FALSE(TagsOf(before, QStringLiteral("XMP-")).isEmpty());

    auto save = std::make_shared<TSavePicture>(SaveTestPicture(Colour(), 30, 20), Item(QStringLiteral("copy.png")), png);
    save->SetMetadataSource(Item(QStringLiteral("source.png")));
    save->Run(Variant());
    ASSERT_EQ(save->ErrorCode(), 0);
    const QJsonObject after = Tags(Path(QStringLiteral("copy.png")));
    for (const char* same : {"PNG:Title", "PNG:Comment", "PNG:Description", "ICC_Profile:ProfileDescription"})
        EXPECT_EQ(after.value(QLatin1String(same)), before.value(QLatin1String(same))) << same;
    EXPECT_FALSE(after.value(QStringLiteral("PNG:Comment")).toString().isEmpty());
    const QStringList xmpAfter = TagsOf(after, QStringLiteral("XMP-"));
    for (const QString& tag : TagsOf(before, QStringLiteral("XMP-"))) EXPECT_TRUE(xmpAfter.contains(tag)) << tag.toStdString();
    EXPECT_EQ(after.value(QStringLiteral("XMP-tiff:Orientation")).toInt(), 1);
}

// A 16-bit picture whose components are no 8-bit value spread over 16 bits (x * 257).
QImage SaveTestDeepImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGBX64);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor::fromRgba64(uint16_t(1000 * x + 7), uint16_t(2000 * y + 13), 40001));
    return image;
}

// The image as PNG bytes (at its own depth); empty when it cannot be written.
QByteArray SaveTestPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

// A 16-bit PNG saved as PNG or TIFF without an edit keeps its 16 bits, pixel for pixel; an edited
// picture holds 8 bits a component and is written so.
TEST_F(TSavePictureTest, AnUneditedSixteenBitPictureKeepsItsDepth) {
    const QImage deep = SaveTestDeepImage(30, 20);
    const QByteArray source = SaveTestPng(deep);
    ASSERT_FALSE(source.isEmpty());
    MakeFile(QStringLiteral("deep.png"), source);
    const PicturePtr opened = TOpenImage::OpenPicture(Item(QStringLiteral("deep.png")));
    ASSERT_TRUE(opened);
    const PicturePtr edited = opened->Clone();
    edited->Image().setPixel(3, 3, qRgb(255, 0, 0));
    struct Case {
        const char* what;
        QString name;
        const char* type;
        PicturePtr picture;
        bool deep;
    };
    const std::vector<Case> cases = {
        {"as PNG", QStringLiteral("copy.png"), "PNGf", opened, true},
        {"as TIFF", QStringLiteral("copy.tif"), "TIFF", opened, true},
        {"edited, as PNG", QStringLiteral("edited.png"), "PNGf", edited, false},
        {"as JPEG, which has 8 bits", QStringLiteral("copy.jpg"), "JPEG", opened, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto save = std::make_shared<TSavePicture>(c.picture, Item(c.name),
                                                   GraphicsExporter::GetQTGraphicsExporter(QLatin1String(c.type)));
        save->SetMetadataSource(Item(QStringLiteral("deep.png")));
        save->Run(Variant());
        ASSERT_EQ(save->ErrorCode(), 0);
        const QImage written(Path(c.name));
        ASSERT_EQ(written.size(), QSize(30, 20));
        EXPECT_EQ(written.depth() == 64, c.deep) << written.format();
        if (!c.deep) continue;
        for (const QPoint at : {QPoint(0, 0), QPoint(17, 9), QPoint(29, 19)}) {
            EXPECT_EQ(written.pixelColor(at).rgba64().red(), deep.pixelColor(at).rgba64().red());
            EXPECT_EQ(written.pixelColor(at).rgba64().green(), deep.pixelColor(at).rgba64().green());
            EXPECT_EQ(written.pixelColor(at).rgba64().blue(), deep.pixelColor(at).rgba64().blue());
        }
    }
}

// A 16-bit PNG edited by a step that works at 16 bits (a flip, a quarter turn, a rotation, a
// resize) and saved as PNG is written at 16 bits: the flips and quarter turns with every component
// where it lands, the rotation and the resize with components no 8-bit value gives. The colour
// change works at 8 bits, and its result is written so.
TEST_F(TSavePictureTest, AnEditedSixteenBitPictureKeepsItsDepthThroughTheStepsThatCan) {
    PicEditClasses::RegisterArchiveClasses();
    const QImage deep = SaveTestDeepImage(30, 20);
    const QByteArray source = SaveTestPng(deep);
    ASSERT_FALSE(source.isEmpty());
    MakeFile(QStringLiteral("deep.png"), source);
    using R = PictureResizer;
    struct Case {
        const char* what;
        std::function<TaskPtr()> step;
        QSize size;
        // The 16-bit picture the written one must be exactly; null: only its depth is checked.
        QImage exact;
        bool deep;
    };
    const std::vector<Case> cases = {
        {"upside down", [] { return std::make_shared<TPicEditReflect>(true, false); }, QSize(30, 20), deep.mirrored(false, true), true},
        {"mirror image", [] { return std::make_shared<TPicEditReflect>(false, true); }, QSize(30, 20), deep.mirrored(true, false), true},
        {"both ways", [] { return std::make_shared<TPicEditReflect>(true, true); }, QSize(30, 20), deep.mirrored(true, true), true},
        {"a clockwise quarter turn", [] { return std::make_shared<TPicEditTurn>(true); }, QSize(20, 30),
         deep.transformed(QTransform().rotate(90)), true},
        {"a counter-clockwise quarter turn", [] { return std::make_shared<TPicEditTurn>(false); }, QSize(20, 30),
         deep.transformed(QTransform().rotate(-90)), true},
        {"a rotation by 180 degrees", [] { return std::make_shared<TPicEditRotate>(nullptr, 180.0, false, Color(0, 0, 0)); },
         QSize(30, 20), deep.mirrored(true, true), true},
        {"a rotation by 30 degrees", [] { return std::make_shared<TPicEditRotate>(nullptr, 30.0, true, Color(0, 0, 0)); },
         QSize(), QImage(), true},
        {"a resize to 60 %", [] {
             return std::make_shared<TPicEditResizer>(nullptr, std::make_shared<PictureResizer>(60, 60, R::Stretch, R::Percent, R::None));
         }, QSize(18, 12), QImage(), true},
        {"a colour change, at 8 bits", [] { return std::make_shared<TPicEditChangeColor>(nullptr, 1, 10.0, 0.0, 0.0); },
         QSize(30, 20), QImage(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PicturePtr opened = TOpenImage::OpenPicture(Item(QStringLiteral("deep.png")));
        ASSERT_TRUE(opened);
        const PicturePtr edited = c.step()->Run(Variant(opened)).ObjectAs<Picture>();
        ASSERT_TRUE(edited);
        auto save = std::make_shared<TSavePicture>(edited, Item(QStringLiteral("edited.png")),
                                                   GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("PNGf")));
        save->SetMetadataSource(Item(QStringLiteral("deep.png")));
        save->Run(Variant());
        ASSERT_EQ(save->ErrorCode(), 0);
        const QImage written(Path(QStringLiteral("edited.png")));
        ASSERT_FALSE(written.isNull());
        if (c.size.isValid()) EXPECT_EQ(written.size(), c.size);
        EXPECT_EQ(written.depth() == 64, c.deep) << written.format();
        if (!c.deep) continue;
        // What the picture shows (its 8 bits) is what was written, to the rounding (and, along a
        // rotated edge, to the blend).
        const QImage shown = edited->ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32);
        const QImage written8 = written.convertToFormat(QImage::Format_ARGB32);
        int off = 0, fine = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = written8.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 || std::abs(qBlue(a) - qBlue(b)) > 8) ++off;
                const QRgba64 w = written.pixelColor(x, y).rgba64();
                if (w.red() % 257 != 0 || w.green() % 257 != 0 || w.blue() % 257 != 0) ++fine;
            }
        EXPECT_LE(off, shown.width() * shown.height() / 50);
        EXPECT_GT(fine, shown.width() * shown.height() / 4) << "components an 8-bit picture cannot hold";
        if (c.exact.isNull()) continue;
        ASSERT_EQ(written.size(), c.exact.size());
        for (int y = 0; y < written.height(); ++y)
            for (int x = 0; x < written.width(); ++x)
                ASSERT_EQ(written.pixelColor(x, y).rgba64(), c.exact.pixelColor(x, y).rgba64()) << x << "," << y;
    }
}

// The place and the exporter (with its options) travel through the archive, so Task::Copy
// carries them; damaged values leave the step without them.
TEST_F(TSavePictureTest, PlaceAndExporterSurviveCopyAndDamagedValuesAreLeftOut) {
    TSavePicture::RegisterArchiveClass();
    const FolderItem place = Item(QStringLiteral("pics/写真.jpg"));
    const GraphicsExporterPtr options = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("JPEG"));
    options->SetQuality(35);
    auto save = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue), place, options);
    const DictionaryPtr archived =
        DictionaryServices::Dictionary_InitDictWithArchive(save->Archive());
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->Lookup(Variant(QStringLiteral("ParamQTG")), Variant()).StringValue(), QStringLiteral("JPEG;quality=35"));
    EXPECT_EQ(archived->Lookup(Variant(QStringLiteral("ParamLocation")), Variant()).StringValue(), place.AbsolutePath());
    EXPECT_EQ(archived->Lookup(Variant(QStringLiteral("ArchiveInfoText")), Variant()).StringValue(),
              QStringLiteral("場所:") + place.AbsolutePath() + QStringLiteral("形式:JPEG"));
    const auto copy = std::dynamic_pointer_cast<TSavePicture>(save->Copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Destination(), place);
    ASSERT_TRUE(copy->Exporter());
    EXPECT_NE(copy->Exporter(), options);
    EXPECT_EQ(copy->Exporter()->OutputFileType(), QStringLiteral("JPEG"));
    EXPECT_EQ(copy->Exporter()->Quality(), 35);
    EXPECT_EQ(copy->TaskName(), QStringLiteral("画像を保存"));

    struct Case {
        const char* what;
        Variant location;
        Variant description;
        bool place;
        bool exporter;
    };
    const std::vector<Case> cases = {
        {"both", Variant(place.AbsolutePath()), Variant(QStringLiteral("PNGf")), true, true},
        {"an unknown type", Variant(place.AbsolutePath()), Variant(QStringLiteral("PICT")), true, false},
        {"a damaged quality", Variant(place.AbsolutePath()), Variant(QStringLiteral("JPEG;quality=x")), true, false},
        {"a number for the exporter", Variant(place.AbsolutePath()), Variant(int32_t(5)), true, false},
        {"a relative path", Variant(QStringLiteral("pics/a.jpg")), Variant(QStringLiteral("PNGf")), false, true},
        {"a number for the place", Variant(2.5), Variant(QStringLiteral("PNGf")), false, true},
        {"an empty path", Variant(QString()), Variant(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DictionaryPtr dict = NewDictionary();
        dict->SetValue(Variant(QStringLiteral("Class:TSavePicture")), Variant(true));
        dict->SetValue(Variant(QStringLiteral("ParamLocation")), c.location);
        if (!c.description.IsNull()) dict->SetValue(Variant(QStringLiteral("ParamQTG")), c.description);
        auto restored = std::make_shared<TSavePicture>();
        restored->InitWithArchive(DictionaryServices::Dictionary_Description(dict));
        EXPECT_EQ(!restored->Destination().IsNull(), c.place);
        if (c.place) {
            EXPECT_EQ(restored->Destination(), place);
        }
        EXPECT_EQ(restored->Exporter() != nullptr, c.exporter);
    }
    // Without the marker nothing is taken.
    DictionaryPtr foreign = NewDictionary();
    foreign->SetValue(Variant(QStringLiteral("ParamLocation")), Variant(place.AbsolutePath()));
    auto untouched = std::make_shared<TSavePicture>();
    untouched->InitWithArchive(DictionaryServices::Dictionary_Description(foreign));
    EXPECT_TRUE(untouched->Destination().IsNull());

    // A step restored without its exporter picks the place's own type when it runs.
    const FolderItem target = MakeFile(QStringLiteral("pics/restored.png"), old);
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(QStringLiteral("Class:TSavePicture")), Variant(true));
    dict->SetValue(Variant(QStringLiteral("ParamLocation")), Variant(target.AbsolutePath()));
    dict->SetValue(Variant(QStringLiteral("ParamQTG")), Variant(QStringLiteral("JPEG;quality=250")));
    auto picks = std::make_shared<TSavePicture>();
    picks->InitWithArchive(DictionaryServices::Dictionary_Description(dict));
    EXPECT_FALSE(picks->Exporter());
    picks->Run(Variant(SaveTestPicture(Qt::blue)));
    EXPECT_EQ(picks->ErrorCode(), 0);
    EXPECT_EQ(Imaging::Header(target, DecodeLimits{INT64_MAX, nullptr}).formatName, QByteArray("png"));
}

// The real place dialog, opened by a save running on a task manager's worker: it shows on the
// main thread while the worker waits, and the file chosen in it is written.
TEST_F(TSavePictureTest, APlaceDialogOpenedFromTheWorker) {
    ASSERT_TRUE(png);
    FolderItem locked = MakeFile(QStringLiteral("pics/locked.png"), old);
    ASSERT_TRUE(locked.SetLocked(true));
    SaveAsScript real({}, true);
    const std::shared_ptr<TaskMng> manager = TaskMng::Create(1, 5);
    auto save = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue), locked, png);

    // The dialog runs its own event loop: a timer inside it plays the user.
    struct Seen {
        bool shown = false;
        QString title, prompt, folder;
        bool suggested = false;
        bool waiting = false;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    } seen;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        user.stop();
        seen.shown = true;
        seen.title = dialog->windowTitle();
        seen.prompt = dialog->labelText(QFileDialog::FileName);
        seen.folder = QDir(dialog->directory()).canonicalPath();
        seen.mode = dialog->acceptMode();
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            seen.suggested = seen.suggested || edit->text() == QStringLiteral("locked.png");
        seen.waiting = !save->IsFinished();
        dialog->selectFile(Path(QStringLiteral("pics/chosen.png")));
        static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    user.start();
    manager->AddTask(save);

    ASSERT_TRUE(QTest::qWaitFor([&] { return save->IsFinished(); }, 20000));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("保存"));
    EXPECT_EQ(seen.prompt, QStringLiteral("このファイルはロックされています。他の場所を指定して下さい："));
    EXPECT_EQ(seen.folder, QDir(Path(QStringLiteral("pics"))).canonicalPath());
    EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
    EXPECT_TRUE(seen.suggested) << "the place's name is suggested";
    EXPECT_TRUE(seen.waiting) << "the worker waits for the answer";
    EXPECT_EQ(save->ErrorCode(), 0);
    EXPECT_EQ(save->SavedFile(), Item(QStringLiteral("pics/chosen.png")));
    EXPECT_EQ(QColor(QImageReader(Path(QStringLiteral("pics/chosen.png"))).read().pixel(1, 1)), QColor(Qt::blue));
    EXPECT_EQ(Read(QStringLiteral("pics/locked.png")), old);
    locked.SetLocked(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->IsActive(); }, 20000));
}

}  // namespace
