// The one save road both kinds of window take: the checks before an overwrite and their texts,
// the exporter of a file's type, the steps it makes and the texts of a failed save.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>

#include <memory>
#include <sys/stat.h>
#include <vector>

#include "framework/Picture.h"
#include "picedit/GraphicsExporter.h"
#include "picedit/PicEditFlip.h"
#include "picedit/PicEditSave.h"
#include "picedit/TOpenImage.h"
#include "picedit/TSavePicture.h"
#include "support/Sandbox.h"

namespace {

// Two halves, so that a flip or a changed pixel shows.
QImage SaveHalves(int w = 40, int h = 30) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, x < w / 2 ? qRgb(210, 30, 30) : qRgb(30, 30, 210));
    return image;
}

QByteArray SaveEncoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

class PicEditSaveTest : public ::testing::Test, public Sandbox {};

TEST_F(PicEditSaveTest, OverwriteChecksAndTheirTexts) {
    using PicEditSave::Refusal;
    MakeFile(QStringLiteral("ok.png"), SaveEncoded(SaveHalves(), "PNG"));
    MakeFile(QStringLiteral("locked.png"), SaveEncoded(SaveHalves(), "PNG"));
    ASSERT_TRUE(Item(QStringLiteral("locked.png")).SetLocked(true));
    MakeFile(QStringLiteral("readonly.png"), SaveEncoded(SaveHalves(), "PNG"));
    ASSERT_EQ(::chmod(PathBytes(QStringLiteral("readonly.png")).constData(), 0444), 0);
    struct Case {
        const char* what;
        FolderItem file;
        Refusal refusal;
        QString textHolds;
    };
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
    const std::vector<Case> cases = {
        {"a JPEG", QStringLiteral("a.jpg"), QString(), QStringLiteral("JPEG")},
        {"a PNG, whatever it was opened as", QStringLiteral("b.png"), QStringLiteral("JPEG"), QStringLiteral("PNGf")},
        {"a name without a type: the opened type", QStringLiteral("c"), QStringLiteral("TIFF"), QStringLiteral("TIFF")},
        {"a GIF: nothing here writes it", QStringLiteral("d.gif"), QStringLiteral("JPEG"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GraphicsExporterPtr exporter = PicEditSave::ExporterFor(Item(c.name), c.fallback);
        EXPECT_EQ(exporter != nullptr, !c.type.isEmpty());
        if (exporter) {
            EXPECT_EQ(exporter->MacType(), c.type);
        }
    }
    EXPECT_EQ(PicEditSave::TypeFor(Item(QStringLiteral("d.gif")), QStringLiteral("JPEG")), QStringLiteral("GIFf"));
    EXPECT_EQ(PicEditSave::CannotSaveTitle(), QStringLiteral("画像を保存できません"));
    EXPECT_EQ(PicEditSave::NoExporterText(QStringLiteral("GIFf")),
              QStringLiteral("GIFf形式の画像ファイルを生成する事ができません。\r「書き出し」を利用して他の形式で保存してみて下さい。"));
}

TEST_F(PicEditSaveTest, TheStepsOfASaveForBothWindows) {
    const FolderItem file = MakeFile(QStringLiteral("p.jpg"), SaveEncoded(SaveHalves(), "JPEG"));
    const GraphicsExporterPtr jpeg = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("JPEG"));
    ASSERT_TRUE(jpeg);
    // The picture window's: its own source (the opened picture's step), no edit.
    const TaskPtr source = std::make_shared<TOpenImage>(file);
    const PicEditSave::SaveSteps plain = PicEditSave::MakeSaveSteps(source, nullptr, file, jpeg);
    ASSERT_EQ(plain.steps.size(), 2u);
    EXPECT_EQ(plain.steps[0], source);
    ASSERT_TRUE(plain.save);
    EXPECT_EQ(plain.steps[1], plain.save);
    EXPECT_EQ(plain.save->Destination(), file);
    EXPECT_EQ(plain.save->Exporter(), jpeg);

    // A folder window's file: opened from itself, edited, saved over itself.
    const TaskPtr edit = std::make_shared<PicEditFlip>();
    const PicEditSave::SaveSteps batch = PicEditSave::MakeFileSaveSteps(file, edit, jpeg);
    ASSERT_EQ(batch.steps.size(), 3u);
    const auto open = std::dynamic_pointer_cast<TOpenImage>(batch.steps[0]);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->File(), file);
    EXPECT_EQ(batch.steps[1], edit);
    EXPECT_EQ(batch.steps[2], batch.save);
    EXPECT_EQ(batch.save->Destination(), file);

    // Run in order, each handing its result on: the flipped picture is in the file.
    Variant value;
    for (const TaskPtr& step : batch.steps) {
        value = step->Run(value);
        ASSERT_EQ(step->ErrorCode(), 0) << step->TaskName().toStdString();
    }
    const QImage written(Path(QStringLiteral("p.jpg")));
    EXPECT_GT(qBlue(written.pixel(2, 10)), 150);
    EXPECT_GT(qRed(written.pixel(37, 10)), 150);
}

TEST_F(PicEditSaveTest, TheTextOfAFailedSave) {
    const FolderItem file = Item(QStringLiteral("写真.jpg"));
    const QString head = QStringLiteral("「写真.jpg」を保存できませんでした。");
    struct Case {
        int32_t code;
        QString why;
    };
    for (const Case& c : {Case{Task::ErrNoDrawablePicture, QStringLiteral("保存する画像がありません。")},
                          Case{Task::ErrDestinationLocked, QStringLiteral("保存先がロックされています。")},
                          Case{Task::ErrFileMissing, QStringLiteral("保存先が見つかりません。")},
                          Case{Task::ErrDestinationNotWritable, QStringLiteral("保存先に書き込めません。")},
                          Case{Task::ErrException, QStringLiteral("（エラーコード：10000）")}})
        EXPECT_EQ(PicEditSave::FailureText(file, c.code), head + c.why) << c.code;
}

}  // namespace
