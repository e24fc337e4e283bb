// The picture-reading task: its codes and texts, the file from the input value, the orientation
// recorded in the file (both reading roads), its archive, the fitted copy and a 16-bit file's deep
// pixels.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/CutShortPictures.h"
#include "support/EncodedImage.h"
#include "support/Sandbox.h"
#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "platform/ContainerMetadata.h"
#include "platform/GraphicsExporter.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditSave.h"
#include "picedit/TOpenImage.h"
#include "settings/DictionaryServices.h"

namespace {

// A JPEG of the image whose Exif block records the orientation (a big-endian TIFF with the one
// tag 0x0112 in IFD0), put right after the start-of-image marker.
QByteArray OpenTestJpeg(const QImage& image, int orientation) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image));
    const QByteArray tiff = QByteArray("MM\x00\x2A\x00\x00\x00\x08", 8) +  // header, IFD0 at 8
                            QByteArray("\x00\x01", 2) +                     // one entry
                            QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8) + char(0) + char(orientation) +
                            QByteArray(2, '\0') + QByteArray(4, '\0');  // value padding, no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// 16 x 8: the left half red, the right half blue.
QImage OpenTestHalves() {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor(220, 20, 20));
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x) image.setPixel(x, y, qRgb(20, 20, 220));
    return image;
}

bool OpenNear(QRgb got, QColor want) {
    return std::abs(qRed(got) - want.red()) < 50 && std::abs(qGreen(got) - want.green()) < 50 &&
           std::abs(qBlue(got) - want.blue()) < 50;
}

class TOpenImageTest : public ::testing::Test, public Sandbox {
protected:
    TOpenImageTest() : m_wasDefault(TOpenImage::UseFrameworkReader()) {
        PicEditClasses::RegisterArchiveClasses();
    }
    ~TOpenImageTest() override { TOpenImage::SetUseFrameworkReader(m_wasDefault); }

    bool m_wasDefault;
};

// Orientation 6 is stored turned a quarter counter-clockwise: read upright, the 16 x 8 picture
// stands 8 x 16 with the red half at the top. Both reading roads turn it.
TEST_F(TOpenImageTest, ThePictureComesUprightOnBothReadingRoads) {
    const FolderItem file = MakeFile(QStringLiteral("turned.jpg"), OpenTestJpeg(OpenTestHalves(), 6));
    const FolderItem plain = MakeFile(QStringLiteral("plain.jpg"), OpenTestJpeg(OpenTestHalves(), 1));
    for (const bool defaultRoad : {false, true}) {
        SCOPED_TRACE(defaultRoad ? "the framework's reading" : "the platform's reading");
        TOpenImage::SetUseFrameworkReader(defaultRoad);

        auto open = std::make_shared<TOpenImage>(file);
        const PicturePtr picture = open->Run(Variant()).ObjectAs<Picture>();
        ASSERT_TRUE(picture);
        EXPECT_EQ(open->ErrorCode(), 0);
        EXPECT_EQ(open->GetProgress(), 100);
        EXPECT_EQ(picture->Width(), 8);
        EXPECT_EQ(picture->Height(), 16);
        EXPECT_TRUE(OpenNear(picture->Image().pixel(4, 2), QColor(220, 20, 20)));
        EXPECT_TRUE(OpenNear(picture->Image().pixel(4, 13), QColor(20, 20, 220)));

        auto upright = std::make_shared<TOpenImage>(plain);
        const PicturePtr same = upright->Run(Variant()).ObjectAs<Picture>();
        ASSERT_TRUE(same);
        EXPECT_EQ(same->Width(), 16);
        EXPECT_TRUE(OpenNear(same->Image().pixel(2, 4), QColor(220, 20, 20)));
    }
}

// What is missing ends with 102 and leaves the state text; what is there but gives no picture
// ends with 100, progress 100 and the working text.
TEST_F(TOpenImageTest, MissingFilesAndNonPicturesEndWithTheirCodes) {
    MakeFile(QStringLiteral("notes.jpg"), QByteArray("これは画像ではありません"));
    MakeFolder(QStringLiteral("folder.png"));
    struct Case {
        const char* what;
        FolderItem file;
        Variant input;
        int32_t code;
        QString state;
        int32_t progress;
    };
    const std::vector<Case> cases = {
        {"a missing file", Item(QStringLiteral("gone.jpg")), Variant(), Task::ErrFileMissing, QStringLiteral("待機中..."), 0},
        {"no file and no value", FolderItem(), Variant(), Task::ErrFileMissing, QStringLiteral("待機中..."), 0},
        {"no file and a number", FolderItem(), Variant(int32_t(1)), Task::ErrFileMissing, QStringLiteral("待機中..."), 0},
        {"no file and a path as text", FolderItem(), Variant(Path(QStringLiteral("notes.jpg"))), Task::ErrFileMissing,
         QStringLiteral("待機中..."), 0},
        {"a text file", Item(QStringLiteral("notes.jpg")), Variant(), Task::ErrCannotOpen,
         QStringLiteral("notes.jpgを展開中..."), 100},
        {"a folder", Item(QStringLiteral("folder.png")), Variant(), Task::ErrCannotOpen,
         QStringLiteral("folder.pngを展開中..."), 100},
    };
    for (const bool defaultRoad : {false, true}) {
        TOpenImage::SetUseFrameworkReader(defaultRoad);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (defaultRoad ? " (framework's reading)" : ""));
            auto open = std::make_shared<TOpenImage>(c.file);
            EXPECT_TRUE(open->Run(c.input).IsNull());
            EXPECT_EQ(open->ErrorCode(), c.code);
            EXPECT_TRUE(open->HasError());
            EXPECT_EQ(open->GetStates(), c.state);
            EXPECT_EQ(open->GetProgress(), c.progress);
        }
    }
}

// A file cut short: the task shows what was decoded unless it refuses such files (the source of
// a save over the file), which ends with 100 on both reading roads; whole files open either way.
TEST_F(TOpenImageTest, AFileCutShortIsRefusedOnlyWhenAsked) {
    for (const bool defaultRoad : {false, true}) {
        TOpenImage::SetUseFrameworkReader(defaultRoad);
        for (const cutshort::Picture& c : cutshort::Pictures()) {
            SCOPED_TRACE(std::string(c.name) + (defaultRoad ? " (framework's reading)" : ""));
            const QString name = QString::fromLatin1(c.name);
            MakeFile(QStringLiteral("whole_") + name, c.whole);
            MakeFile(QStringLiteral("cut_") + name, c.cut);
            for (const Imaging::CutShort form : {Imaging::CutShort::Show, Imaging::CutShort::Refuse}) {
                auto open = std::make_shared<TOpenImage>(Item(QStringLiteral("whole_") + name));
                open->SetCutShort(form);
                const PicturePtr picture = open->Run(Variant()).ObjectAs<Picture>();
                ASSERT_TRUE(picture);
                EXPECT_EQ(picture->Width(), cutshort::kWidth);
                EXPECT_EQ(open->ErrorCode(), Task::ErrNone);
            }
            auto shows = std::make_shared<TOpenImage>(Item(QStringLiteral("cut_") + name));
            EXPECT_EQ(shows->Run(Variant()).ObjectAs<Picture>() != nullptr, c.cutStillShows);
            auto refuses = std::make_shared<TOpenImage>(Item(QStringLiteral("cut_") + name));
            refuses->SetCutShort(Imaging::CutShort::Refuse);
            EXPECT_TRUE(refuses->Run(Variant()).IsNull());
            EXPECT_EQ(refuses->ErrorCode(), Task::ErrCannotOpen);
        }
    }
}

// Without a file of its own (or with one that names nothing) the task opens the file item its
// input value holds.
TEST_F(TOpenImageTest, TheFileCanComeWithTheInput) {
    const FolderItem file = MakeFile(QStringLiteral("given.jpg"), OpenTestJpeg(OpenTestHalves(), 1));
    for (const FolderItem& own : {FolderItem(), Item(QStringLiteral("moved-away.jpg"))}) {
        auto open = std::make_shared<TOpenImage>(own);
        const PicturePtr picture = open->Run(Variant(std::make_shared<TavraFile>(file))).ObjectAs<Picture>();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Width(), 16);
        EXPECT_EQ(open->File(), file);
    }
    // A file of its own that exists wins over the value.
    const FolderItem other = MakeFile(QStringLiteral("own.jpg"), OpenTestJpeg(OpenTestHalves().scaled(32, 8), 1));
    auto open = std::make_shared<TOpenImage>(other);
    const PicturePtr picture = open->Run(Variant(std::make_shared<TavraFile>(file))).ObjectAs<Picture>();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 32);
}

// The archive holds the marker and the path; a task without a file archives nothing. A copy made
// before the file moved keeps the old path and ends with 102.
TEST_F(TOpenImageTest, TheArchiveKeepsThePathAndACopyOfAMovedFileFindsNothing) {
    EXPECT_TRUE(std::make_shared<TOpenImage>()->Archive().isEmpty());

    const FolderItem file = MakeFile(QStringLiteral("写真 1.jpg"), OpenTestJpeg(OpenTestHalves(), 1));
    auto open = std::make_shared<TOpenImage>(file, QSize(100, 100));
    const DictionaryPtr dict = DictionaryServices::Dictionary_InitDictWithArchive(open->Archive());
    ASSERT_TRUE(dict);
    EXPECT_TRUE(dict->Lookup(Variant(QStringLiteral("Class:TOpenImage")), Variant(false)).BooleanValue());
    EXPECT_EQ(dict->Lookup(Variant(QStringLiteral("ParamF")), Variant(QString())).StringValue(), file.AbsolutePath());

    const auto copy = std::dynamic_pointer_cast<TOpenImage>(open->Copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->File(), file);
    ASSERT_EQ(::rename(file.NativePathBytes().constData(), PathBytes(QStringLiteral("elsewhere.jpg")).constData()), 0);
    EXPECT_TRUE(copy->Run(Variant()).IsNull());
    EXPECT_EQ(copy->ErrorCode(), int32_t(Task::ErrFileMissing));
    EXPECT_EQ(copy->File(), file);

    // A dictionary without the marker leaves the task without a file.
    DictionaryPtr unmarked = NewDictionary();
    unmarked->SetValue(Variant(QStringLiteral("ParamF")), Variant(file.AbsolutePath()));
    auto bare = std::make_shared<TOpenImage>();
    bare->InitWithArchive(DictionaryServices::Dictionary_Description(unmarked));
    EXPECT_TRUE(bare->File().IsNull());
}

// Given a view size, a picture larger than the view also comes fitted into it; one that fits
// needs no fitted copy.
TEST_F(TOpenImageTest, AViewSizeGivesTheFittedCopy) {
    const FolderItem file = MakeFile(QStringLiteral("large.jpg"), OpenTestJpeg(OpenTestHalves().scaled(400, 200), 1));
    auto fitted = std::make_shared<TOpenImage>(file, QSize(100, 100));
    ASSERT_TRUE(fitted->Run(Variant()).ObjectAs<Picture>());
    EXPECT_FALSE(fitted->Fitted().isNull());
    EXPECT_LE(fitted->Fitted().width(), 100);
    EXPECT_LE(fitted->Fitted().height(), 100);

    auto roomy = std::make_shared<TOpenImage>(file, QSize(1000, 1000));
    ASSERT_TRUE(roomy->Run(Variant()).ObjectAs<Picture>());
    EXPECT_TRUE(roomy->Fitted().isNull());
    auto unsized = std::make_shared<TOpenImage>(file);
    ASSERT_TRUE(unsized->Run(Variant()).ObjectAs<Picture>());
    EXPECT_TRUE(unsized->Fitted().isNull());
}

// 30 x 20 at 16 bits a component, of values no 8-bit picture holds; the right half partly
// transparent when `alpha`.
QImage OpenTestDeep(bool alpha) {
    QImage image(30, 20, alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            image.setPixelColor(x, y, QColor::fromRgba64(uint16_t(2000 * x + 7), uint16_t(3000 * y + 13), 40001,
                                                         alpha && x >= 15 ? uint16_t(20000 + 97 * y) : 65535));
    return image;
}

// A file of 16 bits a component gives the picture its deep pixels from the one decode that makes
// its 8 bits: upright, with straight alpha, whatever form the file keeps them in; and the save
// writes them back as they were.
TEST_F(TOpenImageTest, ASixteenBitFileGivesTheDeepPixelsOfItsDecode) {
    const QImage opaque = OpenTestDeep(false), clear = OpenTestDeep(true);
    // Stored turned a quarter counter-clockwise, orientation 6 in its eXIf chunk.
    const QByteArray orientation6("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
    const QByteArray turned =
        ContainerMetadata::PngWithChunk(EncodedImage(opaque.transformed(QTransform().rotate(270)), "png"), "eXIf", orientation6);
    struct Case {
        const char* what;
        QString name;
        QByteArray bytes;
        QImage deep;  // what the picture keeps
    };
    const std::vector<Case> cases = {
        {"a PNG", QStringLiteral("plain.png"), EncodedImage(clear, "png"), clear},
        {"a PNG stored turned", QStringLiteral("turned.png"), turned, opaque},
        {"a TIFF of premultiplied alpha", QStringLiteral("clear.tif"),
         EncodedImage(clear.convertToFormat(QImage::Format_RGBA64_Premultiplied), "tiff"),
         QImage::fromData(EncodedImage(clear.convertToFormat(QImage::Format_RGBA64_Premultiplied), "tiff"))
             .convertToFormat(QImage::Format_RGBA64)},
    };
    const GraphicsExporterPtr png = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("PNGf"));
    ASSERT_TRUE(png);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderItem file = MakeFile(c.name, c.bytes);
        const PicturePtr picture = TOpenImage::OpenPicture(file);
        ASSERT_TRUE(picture);
        ASSERT_EQ(QSize(picture->Width(), picture->Height()), c.deep.size());
        const QImage deep = picture->DeepPixels();
        ASSERT_EQ(deep.format(), c.deep.format());
        for (int y = 0; y < deep.height(); ++y)
            for (int x = 0; x < deep.width(); ++x)
                ASSERT_EQ(deep.pixelColor(x, y).rgba64(), c.deep.pixelColor(x, y).rgba64()) << x << "," << y;
        // The 8 bits shown are those of the deep pixels (to the rounding).
        const QImage shown = picture->ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32);
        const QImage rounded = c.deep.convertToFormat(QImage::Format_ARGB32);
        for (const QPoint at : {QPoint(0, 0), QPoint(3, 17), QPoint(20, 5), QPoint(c.deep.width() - 1, c.deep.height() - 1)}) {
            const QRgb a = shown.pixel(at), b = rounded.pixel(at);
            EXPECT_LE(std::abs(qAlpha(a) - qAlpha(b)), 1) << at.x() << "," << at.y();
            EXPECT_LE(std::abs(qRed(a) - qRed(b)), 1) << at.x() << "," << at.y();
            EXPECT_LE(std::abs(qGreen(a) - qGreen(b)), 1) << at.x() << "," << at.y();
            EXPECT_LE(std::abs(qBlue(a) - qBlue(b)), 1) << at.x() << "," << at.y();
        }
        const QImage written = QImage::fromData(PicEditSave::Encode(*png, *picture, ExportMetadata(), FolderItem()));
        ASSERT_EQ(written.size(), c.deep.size());
        EXPECT_EQ(written.pixelColor(17, 9).rgba64(), c.deep.pixelColor(17, 9).rgba64());
    }
}

}  // namespace
