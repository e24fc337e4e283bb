// The save step stand-in overwrites users' photos: a successful save replaces the file whole,
// and every failure (no picture, no exporter, a missing folder, a locked file, a folder that
// cannot be written, an encoder that fails) leaves the old file byte for byte, with its code.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QImageReader>

#include <memory>
#include <string>
#include <sys/mount.h>
#include <vector>

#include "framework/Picture.h"
#include "picedit/GraphicsExporter.h"
#include "picedit/TSavePicture.h"
#include "support/ForkedCheck.h"
#include "support/Sandbox.h"

namespace {

QByteArray SaveTestPng(QColor colour) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

PicturePtr SaveTestPicture(QColor colour) {
    PicturePtr picture = Picture::New(6, 4);
    picture->Image().fill(colour);
    return picture;
}

class TSavePictureTest : public ::testing::Test, public Sandbox {
protected:
    TSavePictureTest() : old(SaveTestPng(Qt::red)) {}

    QStringList Entries(const QString& folder) const {
        return QDir(Path(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    const QByteArray old;
    const GraphicsExporterPtr png = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("PNGf"));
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
    const QImage written = QImageReader(file.NativePath()).read();
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(QColor(written.pixel(3, 2)), QColor(Qt::blue));
    EXPECT_EQ(Entries(QStringLiteral("pics")), QStringList({QStringLiteral("photo.png")}));

    // A picture given at construction wins over the chain's.
    auto given = std::make_shared<TSavePicture>(SaveTestPicture(Qt::green), file, png);
    given->Run(Variant(SaveTestPicture(Qt::blue)));
    EXPECT_EQ(given->ErrorCode(), 0);
    EXPECT_EQ(QColor(QImageReader(file.NativePath()).read().pixel(0, 0)), QColor(Qt::green));
}

// Refusals before anything is written, and an encoder that gives nothing: the old file stays
// byte for byte and no temporary file is left beside it.
TEST_F(TSavePictureTest, AFailedSaveLeavesTheOldFileByteForByte) {
    ASSERT_TRUE(png);
    const GraphicsExporterPtr broken = std::make_shared<GraphicsExporter>(QStringLiteral("PNGf"), QByteArray("no-such-writer"));
    struct Case {
        const char* what;
        QString name;
        PicturePtr picture;
        GraphicsExporterPtr exporter;
        bool locked;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"no picture", QStringLiteral("a.png"), nullptr, png, false, Task::ErrNothingToWork},
        {"no exporter", QStringLiteral("b.png"), SaveTestPicture(Qt::blue), nullptr, false, Task::ErrNothingToWork},
        {"a locked file", QStringLiteral("c.png"), SaveTestPicture(Qt::blue), png, true, Task::ErrDestinationLocked},
        {"an encoder that fails", QStringLiteral("d.png"), SaveTestPicture(Qt::blue), broken, false, Task::ErrException},
    };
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
        if (c.locked) FolderItem(file).SetLocked(false);
        EXPECT_EQ(Read(QStringLiteral("pics/") + c.name), old);
    }
    QStringList names;
    for (const Case& c : cases) names << c.name;
    EXPECT_EQ(Entries(QStringLiteral("pics")), names) << "no temporary file is left";

    // A place whose folder is missing is a missing file; nothing is made on the way.
    auto lost = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue), Item(QStringLiteral("gone/photo.png")), png);
    lost->Run(Variant());
    EXPECT_EQ(lost->ErrorCode(), int32_t(Task::ErrFileMissing));
    EXPECT_FALSE(QDir(Path(QStringLiteral("gone"))).exists());
}

// A folder that cannot be written (here: mounted read-only, which stops root as well) refuses
// the save with 103 and keeps the old file. Run in a child with mounts of its own.
TEST_F(TSavePictureTest, AFolderThatCannotBeWrittenRefusesTheSave) {
    ASSERT_TRUE(png);
    const FolderItem file = MakeFile(QStringLiteral("ro/photo.png"), old);
    const std::string folder = Path(QStringLiteral("ro")).toStdString();
    auto save = std::make_shared<TSavePicture>(SaveTestPicture(Qt::blue), file, png);
    const ForkedReport report = RunForked(
        [&] {
            std::string why = PrivateMounts();
            if (why.empty()) why = MountInChild(folder, folder);
            if (why.empty() && ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                why = "cannot mount read-only: " + std::string(std::strerror(errno));
            return why;
        },
        [&](ChildChecks& checks) {
            save->Run(Variant());
            checks.ExpectEq(save->ErrorCode(), int32_t(Task::ErrDestinationNotWritable), "the code");
            checks.Expect(save->SavedFile().IsNull(), "nothing saved");
        });
    if (report.skipped) GTEST_SKIP() << report.text;
    EXPECT_TRUE(report.text.empty()) << report.text;
    EXPECT_EQ(Read(QStringLiteral("ro/photo.png")), old);
    EXPECT_EQ(Entries(QStringLiteral("ro")), QStringList({QStringLiteral("photo.png")}));
}

}  // namespace
