#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/ProjectPictures.h"
#include "support/Sandbox.h"

namespace {

// Puts back the resources folder however the test ends.
struct ProjectPicFolderGuard {
    ~ProjectPicFolderGuard() { ProjectPictures::SetResourcesFolderForTesting(QString()); }
};

QByteArray SourceResource(const QString& name) {
    QFile f(QStringLiteral(TAVRA_SOURCE_DIR "/resources/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file missing at first and put in place later is read by the first call after; the name is
// used exactly, so "PicLock.png" without its leading space is never taken for " PicLock.png".
// Runs first in this test: the rows it uses must not be kept yet.
TEST(ProjectPictureTableTest, ExactNamesAndLateFiles) {
    ProjectPicFolderGuard guard;
    Sandbox box;
    box.MakeFile(QStringLiteral("PicLock.png"), SourceResource(QStringLiteral(" PicLock.png")));
    box.MakeFile(QStringLiteral("PicUnLock.png"), SourceResource(QStringLiteral(" PicUnLock.png")));
    ProjectPictures::SetResourcesFolderForTesting(box.Path(QString()));
    for (auto accessor : {ProjectPictures::PicLock, ProjectPictures::PicUnLock}) {
        EXPECT_EQ(accessor(), nullptr);
        EXPECT_EQ(accessor(), nullptr) << "tried again, still not there";
    }
    box.MakeFile(QStringLiteral(" PicLock.png"), SourceResource(QStringLiteral(" PicLock.png")));
    const PicturePtr lock = ProjectPictures::PicLock();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->Width(), 16);
    EXPECT_EQ(ProjectPictures::PicUnLock(), nullptr);
    // Held from then on, even once the file is gone again.
    ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral(" PicLock.png"))));
    EXPECT_EQ(ProjectPictures::PicLock(), lock);
    EXPECT_EQ(ProjectPictures::FileName(ProjectPicture::PicLock), QStringLiteral(" PicLock.png"));
    EXPECT_EQ(ProjectPictures::FileName(ProjectPicture::PicUnLock), QStringLiteral(" PicUnLock.png"));
}

// Pictures read ahead on their own thread are kept for their first use (here after their files
// went); one that could not be read is tried again by its first use; a picture asked for while
// the read runs is the one object the read keeps. Runs before the test that loads every row: the
// rows it uses must not be kept yet.
TEST(ProjectPictureTableTest, PicturesReadAheadAreKeptForTheirFirstUse) {
    ProjectPicFolderGuard guard;
    Sandbox box;
    for (const char* file : {"PicButtonBack.png", "PicButtonPrev.png", "PicButtonSingle.png"})
        box.MakeFile(QString::fromLatin1(file), SourceResource(QString::fromLatin1(file)));
    ProjectPictures::SetResourcesFolderForTesting(box.Path(QString()));
    const QImage back = QImage::fromData(SourceResource(QStringLiteral("PicButtonBack.png")));
    ASSERT_FALSE(back.isNull());

    ProjectPictures::ReadAhead({ProjectPicture::PicButtonBack, ProjectPicture::PicButtonMulti});
    ProjectPictures::WaitForReadAhead();
    for (const char* file : {"PicButtonBack.png", "PicButtonPrev.png"}) ASSERT_TRUE(QFile::remove(box.Path(QString::fromLatin1(file))));
    const PicturePtr kept = ProjectPictures::PicButtonBack();
    ASSERT_NE(kept, nullptr) << "read ahead, kept after its file went";
    EXPECT_EQ(kept->Width(), back.width());
    EXPECT_EQ(kept->Height(), back.height());
    EXPECT_EQ(ProjectPictures::PicButtonPrev(), nullptr) << "not read ahead: its file is gone";
    EXPECT_EQ(ProjectPictures::PicButtonMulti(), nullptr);
    box.MakeFile(QStringLiteral("PicButtonMulti.png"), SourceResource(QStringLiteral("PicButtonMulti.png")));
    EXPECT_NE(ProjectPictures::PicButtonMulti(), nullptr) << "a read that failed ahead is tried again";

    ProjectPictures::ReadAhead({ProjectPicture::PicButtonSingle});
    const PicturePtr meanwhile = ProjectPictures::PicButtonSingle();
    ProjectPictures::WaitForReadAhead();
    ASSERT_NE(meanwhile, nullptr);
    EXPECT_EQ(ProjectPictures::PicButtonSingle(), meanwhile);
}

TEST(ProjectPictureTableTest, EveryRowLoadsOnceAsTheSameObject) {
    struct Named {
        ProjectPicture which;
        const char* file;
    };
    // The names that differ from the accessor's.
    const std::vector<Named> named = {
        {ProjectPicture::TavraFilePicSearch, "PicSearch.png"},
        {ProjectPicture::PicAbout, "tavra4about.jpg"},
        {ProjectPicture::RoundedEditField_PicLeft, "PicLeft.png"},
        {ProjectPicture::RoundedEditField_PicMidMask, "PicMidMask.png"},
        {ProjectPicture::RenamerUI_ImgOk, "ok.png"},
        {ProjectPicture::RenamerUI_ImgOkMask, "ok_mask.png"},
        {ProjectPicture::RenamerUI_ImgStopMask, "stop_mask.png"},
        {ProjectPicture::RenamerUI_ImgWarn, "warn.png"},
        {ProjectPicture::RenamerUI_ImgInfo, "RenamerUI_ImgInfo.png"},
        {ProjectPicture::RenamerUI_ImgInfoMask, "RenamerUI_ImgInfoMask.png"},
    };
    for (const Named& n : named) EXPECT_EQ(ProjectPictures::FileName(n.which), QString::fromUtf8(n.file));

    std::set<QString> files;
    int masked = 0;
    for (int i = 0; i < int(ProjectPicture::Count); ++i) {
        const auto which = ProjectPicture(i);
        const QString name = ProjectPictures::Name(which);
        files.insert(ProjectPictures::FileName(which));
        // Eight threads ask at once for a picture not asked for before: one load, one object.
        std::vector<PicturePtr> got(8);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < got.size(); ++t) threads.emplace_back([&got, t, which] { got[t] = ProjectPictures::Get(which); });
        for (std::thread& t : threads) t.join();
        ASSERT_NE(got[0], nullptr) << name.toStdString();
        for (const PicturePtr& p : got) EXPECT_EQ(p, got[0]) << name.toStdString();
        EXPECT_EQ(ProjectPictures::Get(which), got[0]) << name.toStdString();
        EXPECT_FALSE(got[0]->IsNull()) << name.toStdString();
        if (ProjectPictures::MaskOf(which) != ProjectPicture::None) ++masked;
    }
    EXPECT_EQ(files.size(), size_t(ProjectPicture::Count)) << "every row has its own file";
    EXPECT_EQ(masked, 8);
    EXPECT_EQ(ProjectPictures::Get(ProjectPicture::None), nullptr);
    EXPECT_EQ(ProjectPictures::FileName(ProjectPicture::None), QString());
    // Sizes the users draw at.
    EXPECT_EQ(ProjectPictures::tavra420about()->Width(), 440);
    EXPECT_EQ(ProjectPictures::tavra420about()->Height(), 608);
    EXPECT_EQ(ProjectPictures::PVTPicTabNormal()->Width(), 150);
    EXPECT_EQ(ProjectPictures::RenamerUI_ImgWarn16()->Width(), 16);
    EXPECT_EQ(ProjectPictures::RoundedEditField_PicMid()->Height(), 24);
    EXPECT_GE(ProjectPictures::TavraFilePicNotFound()->Width(), 128);
}

TEST(ProjectPictureTableTest, StatusIconsCarryTheirMaskOnce) {
    struct Pair {
        PicturePtr (*picture)();
        PicturePtr (*mask)();
    };
    const std::vector<Pair> pairs = {
        {ProjectPictures::RenamerUI_ImgOk, ProjectPictures::RenamerUI_ImgOkMask},
        {ProjectPictures::RenamerUI_ImgStop, ProjectPictures::RenamerUI_ImgStopMask},
        {ProjectPictures::RenamerUI_ImgWarn, ProjectPictures::RenamerUI_ImgWarnMask},
        {ProjectPictures::RenamerUI_ImgInfo, ProjectPictures::RenamerUI_ImgInfoMask},
        {ProjectPictures::RenamerUI_ImgOK16, ProjectPictures::RenamerUI_ImgOK16Mask},
        {ProjectPictures::RenamerUI_ImgStop16, ProjectPictures::RenamerUI_ImgStop16Mask},
        {ProjectPictures::RenamerUI_ImgWarn16, ProjectPictures::RenamerUI_ImgWarn16Mask},
        {ProjectPictures::RenamerUI_ImgInfo16, ProjectPictures::RenamerUI_ImgInfo16Mask},
    };
    for (const Pair& pair : pairs) {
        const PicturePtr picture = pair.picture();
        const PicturePtr mask = pair.mask();
        ASSERT_TRUE(picture && mask);
        ASSERT_TRUE(picture->HasMask());
        EXPECT_FALSE(mask->HasMask()) << "the mask picture stays plain";
        // The picture's mask holds the mask picture's levels, so its alpha is their inverse.
        const QImage withAlpha = picture->ToQImageWithAlpha();
        const QImage levels = mask->Image().convertToFormat(QImage::Format_Grayscale8);
        const QImage applied = picture->Mask(false)->Image().convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(levels.size(), picture->Image().size());
        EXPECT_EQ(applied, levels);
        const int w = picture->Width();
        EXPECT_EQ(qAlpha(withAlpha.pixel(0, 0)), 0) << w << ": corner transparent";
        EXPECT_EQ(qAlpha(withAlpha.pixel(w / 2, w / 2)), 255) << w << ": middle opaque";
        // Later calls hand out the same masked picture; the mask is not drawn a second time.
        const QImage before = picture->Mask(false)->Image();
        EXPECT_EQ(pair.picture(), picture);
        EXPECT_EQ(pair.picture()->Mask(false)->Image().constBits(), before.constBits());
    }
    // Pictures without a mask row keep what their file gave.
    EXPECT_FALSE(ProjectPictures::PicAbout()->HasMask());
    EXPECT_FALSE(ProjectPictures::TavraFilePicTrashE()->HasMask());
}

}  // namespace
