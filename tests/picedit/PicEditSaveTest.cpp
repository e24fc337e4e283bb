// The one save road both kinds of window take: the checks before an overwrite and their texts,
// the exporter of a file's type, the steps it makes, the texts of a failed save, and the rule
// that a save never rewrites a file whose picture would not change (the file keeps its bytes,
// Exif and modification time; the save counts as done).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "framework/Picture.h"
#include "platform/GraphicsExporter.h"
#include "picedit/PicEditFlip.h"
#include "picedit/PicEditSave.h"
#include "picedit/TOpenImage.h"
#include "picedit/TSavePicture.h"
#include "support/ExifJpeg.h"
#include "support/LogRows.h"
#include "support/Sandbox.h"

namespace {

// Two halves, so that a flip or a changed pixel shows.
QImage SaveHalves(int w = 40, int h = 30) {
    // With the default width of 40, columns 0 to 19 are red and 20 to 39 are blue. RGB32 has no
    // alpha, so the picture is opaque.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, x < w / 2 ? qRgb(210, 30, 30) : qRgb(30, 30, 210));
    return image;
}

// Encodes in memory and returns the file's bytes, so a test can both lay the file down and later
// compare it byte for byte. The format comes from the argument, not from a file name, which lets
// one case put PNG data under a .jpg name.
QByteArray SaveEncoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// A long-past modification time: any write gives the file a new one.
constexpr int64_t kOldTimeNs = 1'000'000'000LL * 1'000'000'000LL;

// Gives the time in nanoseconds since the epoch, or -1 if the file cannot be examined. The seconds
// are widened to 64 bits before the multiplication: 1,000,000,000 s becomes 10^18, which 32 bits
// could not hold.
int64_t ModifiedNs(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int64_t(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
}

class PicEditSaveTest : public ::testing::Test, public Sandbox {
protected:
    // Lists files and folders, hidden ones included, sorted by name; a file written under another
    // name or a removed original shows here.
    QStringList Entries(const QString& folder) const {
        return QDir(Path(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
};

TEST_F(PicEditSaveTest, OverwriteChecksAndTheirTexts) {
    using PicEditSave::Refusal;
    MakeFile(QStringLiteral("ok.png"), SaveEncoded(SaveHalves(), "PNG"));
    MakeFile(QStringLiteral("locked.png"), SaveEncoded(SaveHalves(), "PNG"));
    // Locked and read-only are two different states, set by different means, and both must lead to
    // the same refusal.
    ASSERT_TRUE(Item(QStringLiteral("locked.png")).SetLocked(true));
    MakeFile(QStringLiteral("readonly.png"), SaveEncoded(SaveHalves(), "PNG"));
    // Mode 0444 leaves read permission and takes write permission away from everyone, the owner
    // included.
    ASSERT_EQ(::chmod(PathBytes(QStringLiteral("readonly.png")).constData(), 0444), 0);
    struct Case {
        const char* what;
        FolderItem file;
        Refusal refusal;
        // A part of the expected refusal text; left empty where the overwrite is allowed and no
        // text may appear.
        QString textHolds;
    };
    // A null item and a path whose file does not exist both count as Missing. The locked and the
    // read-only file share one text, so their two rows each look for a different part of it.
    const std::vector<Case> cases = {
        {"a writable file", Item(QStringLiteral("ok.png")), Refusal::None, QString()},
        {"no file", FolderItem(), Refusal::Missing, QStringLiteral("見つからない")},
        {"a file that is gone", Item(QStringLiteral("gone.png")), Refusal::Missing, QStringLiteral("見つからない")},
        {"a locked file", Item(QStringLiteral("locked.png")), Refusal::LockedOrNotWritable, QStringLiteral("ロックされているか")},
        {"a file without write permission", Item(QStringLiteral("readonly.png")), Refusal::LockedOrNotWritable,
         QStringLiteral("権限がない")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PicEditSave::CheckOverwrite(c.file), c.refusal);
        const QString text = PicEditSave::RefusalText(c.refusal);
        // The text must be empty exactly when nothing was refused. Every other text ends by
        // sending the user to the save-as command.
        EXPECT_EQ(text.isEmpty(), c.textHolds.isEmpty());
        if (!c.textHolds.isEmpty()) {
            EXPECT_TRUE(text.contains(c.textHolds)) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("「別名で保存」を使って他の場所に保存して下さい。")));
        }
    }
    EXPECT_EQ(PicEditSave::RefusalTitle(), QStringLiteral("上書き保存ができません"));
    Item(QStringLiteral("locked.png")).SetLocked(false);
}

TEST_F(PicEditSaveTest, TheExporterFollowsTheFileElseTheTypeThePictureWasOpenedAs) {
    struct Case {
        const char* what;
        QString name;
        QString fallback;
        QString type;  // empty: no exporter
    };
    // The file's own name decides first. The type the picture was opened as steps in only for a
    // name that gives no type, such as "c". e.pict does give one, so it must not fall back to JPEG
    // even though nothing here can write it.
    const std::vector<Case> cases = {
        {"a JPEG", QStringLiteral("a.jpg"), QString(), QStringLiteral("JPEG")},
        {"a PNG, whatever it was opened as", QStringLiteral("b.png"), QStringLiteral("JPEG"), QStringLiteral("PNGf")},
        {"a name without a type: the opened type", QStringLiteral("c"), QStringLiteral("TIFF"), QStringLiteral("TIFF")},
        {"a GIF", QStringLiteral("d.gif"), QStringLiteral("JPEG"), QStringLiteral("GIFf")},
        {"a PICT: nothing here writes it", QStringLiteral("e.pict"), QStringLiteral("JPEG"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These files are never created: the choice works from the name, so a destination that
        // does not exist yet can be asked about.
        const GraphicsExporterPtr exporter = PicEditSave::ExporterFor(Item(c.name), c.fallback);
        EXPECT_EQ(exporter != nullptr, !c.type.isEmpty());
        if (exporter) {
            EXPECT_EQ(exporter->MacType(), c.type);
        }
    }
    // The type is still known where there is no exporter for it, and that is what NoExporterText
    // needs to name the format.
    EXPECT_EQ(PicEditSave::TypeFor(Item(QStringLiteral("e.pict")), QStringLiteral("JPEG")), QStringLiteral("PICT"));
    EXPECT_EQ(PicEditSave::CannotSaveTitle(), QStringLiteral("画像を保存できません"));
    EXPECT_EQ(PicEditSave::NoExporterText(QStringLiteral("PICT")),
              QStringLiteral("PICT形式の画像ファイルを生成する事ができません。\r「書き出し」を利用して他の形式で保存してみて下さい。"));
}

TEST_F(PicEditSaveTest, TheStepsOfASaveForBothWindows) {
    const FolderItem file = MakeFile(QStringLiteral("p.jpg"), SaveEncoded(SaveHalves(), "JPEG"));
    const GraphicsExporterPtr jpeg = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("JPEG"));
    ASSERT_TRUE(jpeg);
    // The picture window's: its own source (the opened picture's step), no edit.
    const TaskPtr source = std::make_shared<TOpenImage>(file);
    // With no edit passed in, the list has two steps and no empty place between them, so a caller
    // can run it straight through.
    const PicEditSave::SaveSteps plain = PicEditSave::MakeSaveSteps(source, nullptr, file, jpeg);
    ASSERT_EQ(plain.steps.size(), 2u);
    EXPECT_EQ(plain.steps[0], source);
    ASSERT_TRUE(plain.save);
    // The save member is the same object as the last step, so after the run the caller can ask it
    // for the saved file without searching the list.
    EXPECT_EQ(plain.steps[1], plain.save);
    EXPECT_EQ(plain.save->Destination(), file);
    EXPECT_EQ(plain.save->Exporter(), jpeg);

    // A folder window's file: opened from itself, edited, saved over itself.
    const TaskPtr edit = std::make_shared<PicEditFlip>();
    const PicEditSave::SaveSteps batch = PicEditSave::MakeFileSaveSteps(file, edit, jpeg);
    ASSERT_EQ(batch.steps.size(), 3u);
    // The cast shows that the first step is an opening step and gives access to its file and its
    // setting for files cut short.
    const auto open = std::dynamic_pointer_cast<TOpenImage>(batch.steps[0]);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->File(), file);
    // The new picture takes the file's place: a file cut short is refused, not written over.
    EXPECT_EQ(open->CutShort(), Imaging::CutShort::Refuse);
    EXPECT_EQ(batch.steps[1], edit);
    EXPECT_EQ(batch.steps[2], batch.save);
    EXPECT_EQ(batch.save->Destination(), file);
    // The ending comes from the JPEG exporter, not from the destination: the TIFF exporter below
    // gives "tif" for the same p.jpg.
    EXPECT_EQ(batch.save->NameExtension(), QStringLiteral("jpg"));
    // A conversion names its file by the image format table, as the export does.
    EXPECT_EQ(PicEditSave::MakeFileSaveSteps(file, nullptr, GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("TIFF")))
                  .save->NameExtension(),
              QStringLiteral("tif"));

    // Run in order, each handing its result on: the flipped picture is in the file.
    Variant value;
    // Each step's result is the next one's input: the opened picture goes to the flip, the flipped
    // picture to the save. The first step gets an empty value. The fatal check stops the chain at
    // the step that failed, so its name appears in the message.
    for (const TaskPtr& step : batch.steps) {
        value = step->Run(value);
        ASSERT_EQ(step->ErrorCode(), 0) << step->TaskName().toStdString();
    }
    const QImage written(Path(QStringLiteral("p.jpg")));
    // The flip swaps left and right, so column 2, red before, takes the blue of column 37, and the
    // other way round. Both columns lie well away from the border at 20, and 150 is far below the
    // original 210, so JPEG loss cannot upset the result.
    EXPECT_GT(qBlue(written.pixel(2, 10)), 150);
    EXPECT_GT(qRed(written.pixel(37, 10)), 150);
}

TEST_F(PicEditSaveTest, TheTextOfAFailedSave) {
    // Only the name is needed for the text, so the file is not created.
    const FolderItem file = Item(QStringLiteral("写真.jpg"));
    const QString head = QStringLiteral("「写真.jpg」を保存できませんでした。");
    struct Case {
        int32_t code;
        QString why;
    };
    // Four codes have a sentence of their own. ErrException stands for a code without one, where
    // the text shows the number instead, here 10000.
    for (const Case& c : {Case{Task::ErrNoDrawablePicture, QStringLiteral("保存する画像がありません。")},
                          Case{Task::ErrDestinationLocked, QStringLiteral("保存先がロックされています。")},
                          Case{Task::ErrFileMissing, QStringLiteral("保存先が見つかりません。")},
                          Case{Task::ErrDestinationNotWritable, QStringLiteral("保存先に書き込めません。")},
                          Case{Task::ErrException, QStringLiteral("（エラーコード：10000）")}})
        EXPECT_EQ(PicEditSave::FailureText(file, c.code), head + c.why) << c.code;
}

// What a save does to a file that is there already: left as it is when the picture it holds is
// the picture saved in the same format, written otherwise. Through the save step, as both windows
// save.
TEST_F(PicEditSaveTest, OnlyASaveThatChangesTheFileWritesIt) {
    const QImage halves = SaveHalves();
    QImage changedImage = halves;
    // One green pixel in the red half: the smallest change that must still cause a write.
    changedImage.setPixel(5, 5, qRgb(0, 255, 0));
    QImage clear(12, 10, QImage::Format_ARGB32);
    clear.fill(QColor(0, 120, 0, 255));
    for (int x = 0; x < 12; ++x) clear.setPixel(x, 0, qRgba(0, 120, 0, 0));  // a transparent top row
    QImage lessClear = clear;
    // Alters a single alpha value, from 0 to 128, and leaves the colour as it was, so a comparison
    // that ignored alpha would miss it.
    lessClear.setPixel(3, 0, qRgba(0, 120, 0, 128));

    // The picture as the windows have it: read from the file by the editing road.
    const auto readBack = [this](const QString& name) { return TOpenImage::OpenPicture(Item(name)); };
    struct Case {
        const char* what;
        QString name;
        QByteArray bytes;
        std::function<PicturePtr(const QString& name)> picture;
        QString type;   // the exporter's
        // True where the file must keep its bytes and its time; false where it must be written.
        bool untouched;
        // Differs from name in the conversion case alone, where convert.jpg ends up as
        // convert.png.
        QString savedAs;  // the file there afterwards
    };
    // A file stays untouched if both the picture and the format match. The turned JPEG matches
    // because file and picture are read upright alike. The "another size" case turns 40 by 30 into
    // 30 by 40, the same number of pixels in another shape. named.jpg holds PNG data, so saving it
    // as JPEG must write although the pixels are equal: the format is judged by the content, not
    // by the name.
    const std::vector<Case> cases = {
        {"the same picture over a JPEG with Exif", QStringLiteral("exif.jpg"), exifjpeg::Jpeg(halves), readBack,
         QStringLiteral("JPEG"), true, QStringLiteral("exif.jpg")},
        {"the same picture over a turned JPEG (read upright)", QStringLiteral("turned.jpg"),
         exifjpeg::Jpeg(halves, "TavraCam", 6), readBack, QStringLiteral("JPEG"), true, QStringLiteral("turned.jpg")},
        {"one pixel changed", QStringLiteral("changed.jpg"), exifjpeg::Jpeg(halves),
         [&](const QString&) { return Picture::FromQImage(changedImage); }, QStringLiteral("JPEG"), false,
         QStringLiteral("changed.jpg")},
        {"another size", QStringLiteral("size.jpg"), exifjpeg::Jpeg(halves),
         [&](const QString&) { return Picture::FromQImage(halves.copy(0, 0, 30, 40)); }, QStringLiteral("JPEG"), false,
         QStringLiteral("size.jpg")},
        {"converted to PNG: the file's format changes", QStringLiteral("convert.jpg"), exifjpeg::Jpeg(halves),
         readBack, QStringLiteral("PNGf"), false, QStringLiteral("convert.png")},
        {"a PNG's content under another type's name", QStringLiteral("named.jpg"), SaveEncoded(halves, "PNG"),
         readBack, QStringLiteral("JPEG"), false, QStringLiteral("named.jpg")},
        {"the same picture over a TIFF", QStringLiteral("same.tif"), SaveEncoded(halves, "TIFF"), readBack,
         QStringLiteral("TIFF"), true, QStringLiteral("same.tif")},
        {"the same picture over a BMP", QStringLiteral("same.bmp"), SaveEncoded(halves, "BMP"), readBack,
         QStringLiteral("BMPf"), true, QStringLiteral("same.bmp")},
        {"the same transparent PNG", QStringLiteral("clear.png"), SaveEncoded(clear, "PNG"), readBack,
         QStringLiteral("PNGf"), true, QStringLiteral("clear.png")},
        {"a PNG whose transparency changed", QStringLiteral("alpha.png"), SaveEncoded(clear, "PNG"),
         [&](const QString&) { return Picture::FromQImage(lessClear); }, QStringLiteral("PNGf"), false,
         QStringLiteral("alpha.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QStringLiteral("step/");
        const QString name = folder + c.name;
        // Dated long ago before the save, so that a write shows in the time even if the bytes
        // happened to agree.
        MakeFile(name, c.bytes, kOldTimeNs);
        // Has to come after MakeFile, because most cases read their picture from that file.
        const PicturePtr picture = c.picture(name);
        ASSERT_TRUE(picture);
        const GraphicsExporterPtr exporter = GraphicsExporter::GetQTGraphicsExporter(c.type);
        ASSERT_TRUE(exporter);
        // Created before the step runs, since the rows that run writes are looked up in it below.
        LogRows log;
        // No source and no edit: the picture is handed to the save step directly, so nothing else
        // can affect the outcome.
        const PicEditSave::SaveSteps made = PicEditSave::MakeSaveSteps(nullptr, nullptr, Item(name), exporter);
        made.save->Run(Variant(picture));
        // Leaving the file alone is a success too, not an error, and the step still names the file
        // for the windows to take.
        EXPECT_EQ(made.save->ErrorCode(), 0);
        EXPECT_EQ(made.save->SavedFile(), Item(folder + c.savedAs)) << "the file the windows take";
        EXPECT_EQ(Entries(folder.chopped(1)).contains(c.savedAs), true);
        // The folder keeps its original name if the file was untouched or written under the same
        // name. After the conversion convert.jpg must be gone, leaving convert.png in its place.
        // chopped(1) drops the slash at the end of the folder's path.
        EXPECT_EQ(Entries(folder.chopped(1)).contains(c.name), c.untouched || c.savedAs == c.name);
        if (c.untouched) {
            EXPECT_EQ(Read(name), c.bytes) << "byte for byte";
            EXPECT_EQ(ModifiedNs(Path(name)), kOldTimeNs) << "its modification time";
            // The step logs as tasks do ("Task:" and its name).
            const QStringList rows = log.Rows(QStringLiteral("Task:画像を保存")).filter(QStringLiteral("変更がない"));
            // The skipped write must leave exactly one row in the log, ending with the file's
            // path. The fatal check guards the front() below.
            ASSERT_EQ(rows.size(), 1);
            EXPECT_TRUE(rows.front().endsWith(Path(name))) << rows.front().toStdString();
        } else {
            const QString written = folder + c.savedAs;
            EXPECT_NE(Read(written), c.bytes);
            EXPECT_NE(ModifiedNs(Path(written)), kOldTimeNs);
            // Opens the written file again to show that it is a readable picture. Only the size is
            // compared, because JPEG does not return the exact pixels.
            const PicturePtr back = TOpenImage::OpenPicture(Item(written));
            ASSERT_TRUE(back);
            EXPECT_EQ(QSize(back->Width(), back->Height()), QSize(picture->Width(), picture->Height()));
        }
    }
}

TEST_F(PicEditSaveTest, PicturesCompareBySizePixelsAndTransparency) {
    QImage base(6, 4, QImage::Format_ARGB32);
    base.fill(QColor(10, 20, 30));
    QImage pixel = base;
    // Changes the very last pixel, and its blue by a single step from 30 to 31, so a comparison
    // with a tolerance or one that stops a row or column early would fail here.
    pixel.setPixel(5, 3, qRgb(10, 20, 31));
    QImage clear = base;
    clear.setPixel(0, 0, qRgba(10, 20, 30, 0));
    QImage otherClear = base;
    // Like clear, this has one fully transparent pixel, but at another place. Counting transparent
    // pixels, or asking merely whether there are any, would call the two equal.
    otherClear.setPixel(1, 0, qRgba(10, 20, 30, 0));
    // The same colours in a format without alpha. It must equal the opaque ARGB32 picture, so the
    // storage format itself may not count.
    QImage rgb32 = base.convertToFormat(QImage::Format_RGB32);
    struct Case {
        const char* what;
        QImage a, b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"the same pixels", base, base.copy(), true},
        {"the same colours in another pixel format", base, rgb32, true},
        {"one channel of one pixel", base, pixel, false},
        {"another size", base, base.copy(0, 0, 6, 3), false},
        {"transparent against opaque", base, clear, false},
        {"transparent in other places", clear, otherClear, false},
        {"the same transparency", clear, clear.copy(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PicturePtr a = Picture::FromQImage(c.a);
        const PicturePtr b = Picture::FromQImage(c.b);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(PicEditSave::SamePicture(*a, *b), c.same);
        // The comparison has to give the same answer either way round, for instance when the
        // transparent picture comes second instead of first.
        EXPECT_EQ(PicEditSave::SamePicture(*b, *a), c.same);
    }
}

}  // namespace
