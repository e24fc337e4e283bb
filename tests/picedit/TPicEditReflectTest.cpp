// The flip step: which source pixel each result pixel takes for each flag (small, single-pixel and
// banded pictures, masks), the copy without flags, the progress of its passes, cancelling, a
// step's own picture, and copies through the archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "GeometryTestSupport.h"
#include "framework/Hook.h"
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditFlip.h"
#include "picedit/PicEditGeometry.h"
#include "picedit/PicEditVectorLanes.h"
#include "picedit/TPicEditReflect.h"
#include "settings/DictionaryServices.h"

using namespace geomtest;

namespace {

class TPicEditReflectTest : public ::testing::Test {
protected:
    TPicEditReflectTest() { PicEditClasses::RegisterArchiveClasses(); }
};

PicturePtr Flipped(const PicturePtr& source, bool rows, bool columns) {
    const PicturePtr w = source;
    return Mapped(source, source->Width(), source->Height(), [w, rows, columns](int x, int y) {
        return QPoint(columns ? w->Width() - 1 - x : x, rows ? w->Height() - 1 - y : y);
    });
}

TEST_F(TPicEditReflectTest, EachFlagReversesItsOrderOfPixels) {
    const struct {
        int w, h;
        bool masked;
    } sizes[] = {{3, 2, false}, {1, 1, false}, {3, 2, true}, {37, 5, true}, {1013, 611, false}};
    const struct {
        bool h, v;
    } flags[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& size : sizes)
        for (const auto& f : flags) {
            SCOPED_TRACE(QStringLiteral("%1x%2 masked %3, H %4 V %5").arg(size.w).arg(size.h).arg(size.masked).arg(f.h).arg(f.v).toStdString());
            const PicturePtr source = Patterned(size.w, size.h, size.masked);
            auto step = std::make_shared<TPicEditReflect>(f.h, f.v);
            const PicturePtr result = step->Run(Variant(source)).ObjectAs<Picture>();
            ASSERT_TRUE(result);
            EXPECT_NE(result, source);
            EXPECT_TRUE(SamePicture(result, Flipped(source, f.h, f.v)));
            EXPECT_TRUE(SamePicture(source, Patterned(size.w, size.h, size.masked))) << "the input stays as it was";
            EXPECT_EQ(step->ErrorCode(), 0);
            EXPECT_EQ(step->GetProgress(), 100);
            EXPECT_EQ(step->GetStates(), QStringLiteral("完了"));
        }
    // The 3 x 2 cases in words: upside down, row 0 is source row 1; mirrored, column 0 is source
    // column 2; both, pixel (0, 0) is source pixel (2, 1).
    const PicturePtr small = Patterned(3, 2);
    EXPECT_EQ(At(std::make_shared<TPicEditReflect>(small, true, false)->Run(Variant()).ObjectAs<Picture>(), 1, 0), PatternPixel(1, 1));
    EXPECT_EQ(At(std::make_shared<TPicEditReflect>(small, false, true)->Run(Variant()).ObjectAs<Picture>(), 0, 1), PatternPixel(2, 1));
    EXPECT_EQ(At(std::make_shared<TPicEditReflect>(small, true, true)->Run(Variant()).ObjectAs<Picture>(), 0, 0), PatternPixel(2, 1));
}

// Masked rows of every width around the 16 levels reversed at a time (32 in place, with both
// flags) flip level by level, and the portable loops agree.
TEST_F(TPicEditReflectTest, MasksOfOddWidthsFlipLevelByLevel) {
    for (const bool vector : {true, false}) {
        const ScopedHook<&PicEditGeometry::SetVectorPathsForTesting> paths(vector);
        std::vector<int> widths;
        for (int w = 1; w <= 37; ++w) widths.push_back(w);
        for (const int w : {63, 64, 65, 1013}) widths.push_back(w);
        for (const int w : widths)
            for (const int h : {1, 4})
                for (const auto& [rows, columns] : {std::pair(true, false), std::pair(false, true), std::pair(true, true)}) {
                    SCOPED_TRACE(QStringLiteral("%1x%2 H %3 V %4 vector %5").arg(w).arg(h).arg(rows).arg(columns).arg(vector).toStdString());
                    const PicturePtr source = Patterned(w, h, true);
                    const PicturePtr result = std::make_shared<TPicEditReflect>(rows, columns)->Run(Variant(source)).ObjectAs<Picture>();
                    ASSERT_TRUE(SamePicture(result, Flipped(source, rows, columns)));
                }
    }
}

// A mask of one level (transparent, opaque or between) flips to the same levels on the vector
// road, which does not move them, as on the portable one; one differing level in the first or
// the last row's corner or in the middle is flipped with the rest (the rows of the one level
// before it included). A result whose levels are written afterwards
// leaves the source's mask as it was, and the other way round.
TEST_F(TPicEditReflectTest, MasksOfOneLevelAndNearlySoFlipAsEveryOther) {
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {37, 5}, {203, 130}};
    for (const bool vector : {true, false}) {
        const ScopedHook<&PicEditGeometry::SetVectorPathsForTesting> paths(vector);
        for (const auto& size : sizes)
            for (const int level : {0, 1, 128, 254, 255})
                for (const int odd : {-1, 0, 1, 2})  // none, the first row's first level, the last row's last, the middle
                    for (const auto& [rows, columns] : {std::pair(true, false), std::pair(false, true), std::pair(true, true)}) {
                        SCOPED_TRACE(QStringLiteral("%1x%2 level %3 odd %4 H %5 V %6 vector %7")
                                         .arg(size.w).arg(size.h).arg(level).arg(odd).arg(rows).arg(columns).arg(vector)
                                         .toStdString());
                        const PicturePtr source = Patterned(size.w, size.h);
                        QImage& levels = source->Mask(true)->Image();
                        levels.fill(uint(level));
                        if (odd == 0) levels.scanLine(0)[0] = uchar(level ^ 0x5A);
                        if (odd == 1) levels.scanLine(size.h - 1)[size.w - 1] = uchar(level ^ 0x5A);
                        if (odd == 2) levels.scanLine(size.h / 2)[size.w / 2] = uchar(level ^ 0x5A);
                        const QImage before = levels.copy();
                        const PicturePtr result =
                            std::make_shared<TPicEditReflect>(rows, columns)->Run(Variant(source)).ObjectAs<Picture>();
                        ASSERT_TRUE(SamePicture(result, Flipped(source, rows, columns)));
                        result->Mask(false)->Image().scanLine(0)[0] = uchar(level ^ 0xFF);
                        EXPECT_EQ(source->Mask(false)->Image(), before);
                        const QImage made = result->Mask(false)->Image().copy();
                        source->Mask(false)->Image().fill(uint(level ^ 0x0F));
                        EXPECT_EQ(result->Mask(false)->Image(), made);
                    }
    }
}

// A mask found to be of one level is not looked at again while it is unchanged: its flip, flipped
// again (the mask shared all along), keeps the level; once a level of it is written, even one
// byte, or the whole mask filled with another level, the next flip moves the mask as it now is.
TEST_F(TPicEditReflectTest, AMaskKnownToBeOfOneLevelIsLookedAtAgainOnceWritten) {
    const ScopedHook<&PicEditGeometry::SetVectorPathsForTesting> paths(true);
    const int W = 203, H = 130;
    const PicturePtr source = Patterned(W, H);
    source->Mask(true)->Image().fill(100u);
    const auto flip = [](const PicturePtr& p) { return std::make_shared<TPicEditReflect>(false, true)->Run(Variant(p)).ObjectAs<Picture>(); };
    const PicturePtr once = flip(source);
    ASSERT_TRUE(SamePicture(once, Flipped(source, false, true)));
    const PicturePtr twice = flip(once);
    ASSERT_TRUE(SamePicture(twice, source));
    // One level written in the source, and in the flipped one: each next flip moves it.
    source->Mask(false)->Image().scanLine(H / 2)[7] = 3;
    ASSERT_TRUE(SamePicture(flip(source), Flipped(source, false, true)));
    once->Mask(false)->Image().scanLine(0)[W - 1] = 250;
    const PicturePtr back = flip(once);
    ASSERT_TRUE(SamePicture(back, Flipped(once, false, true)));
    EXPECT_EQ(back->Mask(false)->Image().constScanLine(0)[0], 250);
    // Another level everywhere: of one level again, that one.
    twice->Mask(false)->Image().fill(9u);
    const PicturePtr nine = flip(twice);
    ASSERT_TRUE(SamePicture(nine, Flipped(twice, false, true)));
    EXPECT_EQ(nine->Mask(false)->Image().constScanLine(H - 1)[W - 1], 9);
}

// The look for one level behind the flip, the quarter turn and the resize: for every length
// around its 64 and 16 bytes at a time, each single byte that differs is found, wherever it lies,
// and a row of one level gives that level.
TEST_F(TPicEditReflectTest, TheLookForOneLevelFindsEveryByteThatDiffers) {
    std::vector<uint8_t> row(200 + 1);
    EXPECT_EQ(PicEditVectorLanes::OneLevelOf(row.data(), 0), -1);
    for (const uint8_t level : {uint8_t(0), uint8_t(7), uint8_t(255)})
        for (int32_t count = 1; count <= 200; ++count) {
            std::fill(row.begin(), row.end(), level);
            row[size_t(count)] = uint8_t(level ^ 1);  // just past the end: not looked at
            ASSERT_EQ(PicEditVectorLanes::OneLevelOf(row.data(), count), level) << count;
            for (int32_t at = 0; at < count; ++at) {
                row[size_t(at)] = uint8_t(level ^ 0x80);
                ASSERT_EQ(PicEditVectorLanes::OneLevelOf(row.data(), count), count == 1 ? int32_t(level ^ 0x80) : -1) << count << " " << at;
                row[size_t(at)] = level;
            }
        }
}

// Without a flag the step hands on a copy and leaves its progress and state text alone; without
// a picture it hands on nothing and sets no code.
TEST_F(TPicEditReflectTest, NoFlagCopiesAndNoPictureGivesNothing) {
    const PicturePtr source = Patterned(4, 3);
    auto step = std::make_shared<TPicEditReflect>(false, false);
    const PicturePtr copy = step->Run(Variant(source)).ObjectAs<Picture>();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->Image(), source->Image());
    EXPECT_EQ(step->GetProgress(), 0);
    EXPECT_EQ(step->GetStates(), QStringLiteral("待機中..."));

    auto nothing = std::make_shared<TPicEditReflect>(true, false);
    EXPECT_FALSE(nothing->Run(Variant()).ObjectAs<Picture>());
    EXPECT_EQ(nothing->ErrorCode(), 0);
}

// A step made with a picture flips that one and ignores its chain's; it forgets it once done.
TEST_F(TPicEditReflectTest, AStepsOwnPictureWinsOverTheChainsAndIsForgotten) {
    const PicturePtr own = Patterned(5, 4);
    auto step = std::make_shared<TPicEditReflect>(own, true, false);
    const PicturePtr result = step->Run(Variant(Filled(9, 9, qRgb(1, 1, 1)))).ObjectAs<Picture>();
    ASSERT_TRUE(result);
    EXPECT_TRUE(SamePicture(result, Flipped(own, true, false)));
    EXPECT_FALSE(step->Run(Variant()).ObjectAs<Picture>()) << "the picture was forgotten";
}

// The progress is the share of rows done and never falls; with both flags the row pass ends at
// 50: a cancel there leaves 50 and no picture.
TEST_F(TPicEditReflectTest, TheRowPassEndsAtFiftyWithBothFlags) {
    for (const bool both : {false, true}) {
        auto step = std::make_shared<Recording<TPicEditReflect>>(true, both);
        ASSERT_TRUE(step->Run(Variant(Patterned(300, 400))).ObjectAs<Picture>());
        const std::vector<int32_t> seen = step->Seen();
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(Rising(seen));
        EXPECT_GE(seen.front(), 0);
        EXPECT_EQ(seen.back(), 100);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 50), 1) << "every percent is reported once";
    }
    auto step = std::make_shared<Recording<TPicEditReflect>>(true, true);
    step->onProgress = [](Recording<TPicEditReflect>& s, int32_t percent) {
        if (percent == 50) s.ReqCancel();
    };
    EXPECT_FALSE(step->Run(Variant(Patterned(300, 400))).ObjectAs<Picture>());
    EXPECT_EQ(step->GetProgress(), 50);
    EXPECT_EQ(step->Seen().back(), 50);
    EXPECT_EQ(step->ErrorCode(), 2);
}

// A cancel, before the run or during it, ends the step with code 2 and no picture.
TEST_F(TPicEditReflectTest, ACancelEndsTheStepWithCodeTwo) {
    auto early = std::make_shared<TPicEditReflect>(false, true);
    early->ReqCancel();
    EXPECT_FALSE(early->Run(Variant(Patterned(50, 50))).ObjectAs<Picture>());
    EXPECT_EQ(early->ErrorCode(), 2);
    EXPECT_TRUE(early->HasError());

    auto during = std::make_shared<Recording<TPicEditReflect>>(true, false);
    during->onProgress = [](Recording<TPicEditReflect>& s, int32_t) { s.ReqCancel(); };
    EXPECT_FALSE(during->Run(Variant(Patterned(200, 2000))).ObjectAs<Picture>());
    EXPECT_EQ(during->ErrorCode(), 2);
    EXPECT_LT(during->GetProgress(), 100);
}

// Copies keep the class and the flags; the archive holds the marker, both flags and the readable
// line; a dictionary without the marker changes nothing.
TEST_F(TPicEditReflectTest, CopiesKeepTheFlagsThroughTheArchive) {
    const struct {
        std::shared_ptr<TPicEditReflect> step;
        const char* info;
    } cases[] = {{std::make_shared<TPicEditReflect>(true, false), "画像を上下反転"},
                 {std::make_shared<TPicEditReflect>(false, true), "画像を左右反転"},
                 {std::make_shared<TPicEditReflect>(true, true), "画像を上下反転"},
                 {std::make_shared<PicEditFlip>(), "画像を左右反転"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        EXPECT_TRUE(dynamic_cast<const NOTAttachParam*>(c.step.get()));
        EXPECT_EQ(c.step->TaskName(), c.step->ClassName() == QLatin1String("PicEditFlip") ? QStringLiteral("左右反転")
                                                                                           : QStringLiteral("画像の反転"));
        EXPECT_EQ(c.step->Copy()->TaskName(), c.step->TaskName());
        const auto copy = std::dynamic_pointer_cast<TPicEditReflect>(c.step->Copy());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->ClassName(), c.step->ClassName());
        EXPECT_EQ(copy->ParamH, c.step->ParamH);
        EXPECT_EQ(copy->ParamV, c.step->ParamV);
        const DictionaryPtr dict = DictionaryServices::Dictionary_InitDictWithArchive(c.step->Archive());
        ASSERT_TRUE(dict);
        EXPECT_TRUE(dict->Lookup(Variant("Class:TPicEditReflect"), Variant(false)).BooleanValue());
        EXPECT_EQ(dict->Lookup(Variant("ArchiveInfoText"), Variant()).StringValue(), QString::fromUtf8(c.info));
        EXPECT_EQ(copy->Archive(), c.step->Archive());
    }
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(std::make_shared<TPicEditReflect>()), 2003);
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(std::make_shared<PicEditFlip>()), 32767) << "stored by its own name";

    DictionaryPtr foreign = NewDictionary();
    foreign->SetValue(Variant("Class:TPicEditTurn"), Variant(true));
    foreign->SetValue(Variant("ParamH"), Variant(true));
    auto untouched = std::make_shared<TPicEditReflect>();
    untouched->InitWithArchive(DictionaryServices::Dictionary_Description(foreign));
    EXPECT_FALSE(untouched->ParamH);
    EXPECT_TRUE(untouched->OpenSettingWindow(Patterned(2, 2))) << "no dialog: answers OK";
}

}  // namespace
