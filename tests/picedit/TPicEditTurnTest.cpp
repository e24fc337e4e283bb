// The quarter-turn step: where each source pixel lands in either direction (small, single-pixel,
// odd and banded sizes, masks), turns that give the picture back, the archived direction, the
// progress, cancelling, and copies through the archive.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GeometryTestSupport.h"
#include "framework/Hook.h"
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditGeometry.h"
#include "picedit/TPicEditTurn.h"
#include "settings/DictionaryServices.h"

using namespace geomtest;

namespace {

class TPicEditTurnTest : public ::testing::Test {
protected:
    TPicEditTurnTest() { PicEditClasses::RegisterArchiveClasses(); }
};

PicturePtr TurnOnce(const PicturePtr& picture, bool clockwise) {
    return std::make_shared<TPicEditTurn>(clockwise)->Run(Variant(picture)).ObjectAs<Picture>();
}

// Counter-clockwise: destination (x, y) = source (W - 1 - y, x); clockwise: source (y, H - 1 - x).
TEST_F(TPicEditTurnTest, EachDirectionMovesEveryPixelWhereItBelongs) {
    const struct {
        int w, h;
        bool masked;
    } sizes[] = {{3, 2, false}, {1, 1, false}, {3, 2, true}, {37, 23, true}, {4, 4, false}, {1001, 603, false}, {2, 999, false}};
    for (const auto& size : sizes)
        for (const bool clockwise : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 masked %3 clockwise %4").arg(size.w).arg(size.h).arg(size.masked).arg(clockwise).toStdString());
            const PicturePtr source = Patterned(size.w, size.h, size.masked);
            auto step = std::make_shared<TPicEditTurn>(clockwise);
            const PicturePtr result = step->Run(Variant(source)).ObjectAs<Picture>();
            ASSERT_TRUE(result);
            EXPECT_NE(result, source);
            const int W = size.w, H = size.h;
            const PicturePtr expected = Mapped(source, H, W, [=](int x, int y) {
                return clockwise ? QPoint(y, H - 1 - x) : QPoint(W - 1 - y, x);
            });
            EXPECT_TRUE(SamePicture(result, expected));
            EXPECT_EQ(step->ErrorCode(), 0);
            EXPECT_EQ(step->GetProgress(), 100);
            EXPECT_EQ(step->GetStates(), QStringLiteral("完了"));
        }
    // The 3 x 2 cases in words: counter-clockwise the source's top-right corner lands top left,
    // clockwise its top-left corner lands top right.
    const PicturePtr small = Patterned(3, 2);
    const PicturePtr left = TurnOnce(small, false), right = TurnOnce(small, true);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->Width(), 2);
    EXPECT_EQ(left->Height(), 3);
    EXPECT_EQ(At(left, 0, 0), PatternPixel(2, 0));
    EXPECT_EQ(At(right, 1, 0), PatternPixel(0, 0));
}

// The mask's levels go where their pixels go for every width and height around the 16 x 16 blocks
// the levels are turned in, and the portable loops agree.
TEST_F(TPicEditTurnTest, MasksOfOddSizesTurnLevelByLevel) {
    for (const bool vector : {true, false}) {
        const ScopedHook<&PicEditGeometry::SetVectorPathsForTesting> paths(vector);
        for (int w = 1; w <= 37; ++w)
            for (const int h : {1, 15, 16, 17, 37})
                for (const bool clockwise : {true, false}) {
                    SCOPED_TRACE(QStringLiteral("%1x%2 clockwise %3 vector %4").arg(w).arg(h).arg(clockwise).arg(vector).toStdString());
                    const PicturePtr source = Patterned(w, h, true);
                    const PicturePtr expected = Mapped(source, h, w, [=](int x, int y) {
                        return clockwise ? QPoint(y, h - 1 - x) : QPoint(w - 1 - y, x);
                    });
                    ASSERT_TRUE(SamePicture(TurnOnce(source, clockwise), expected));
                }
        // Large enough to be shared out in bands of strips.
        const PicturePtr banded = Patterned(603, 1001, true);
        for (const bool clockwise : {true, false}) {
            const PicturePtr expected = Mapped(banded, 1001, 603, [=](int x, int y) {
                return clockwise ? QPoint(y, 1001 - 1 - x) : QPoint(603 - 1 - y, x);
            });
            EXPECT_TRUE(SamePicture(TurnOnce(banded, clockwise), expected)) << clockwise << vector;
        }
    }
}

// A mask of one level (transparent, opaque or between) turns to the same levels on the vector
// road, which reads the source's levels as they are where its sides are multiples of 4 and fills
// new ones elsewhere, as on the portable one; one differing level in the first or the last row's
// corner is turned with the rest. A result whose levels are written afterwards leaves the source's
// mask as it was, and the other way round.
TEST_F(TPicEditTurnTest, MasksOfOneLevelAndNearlySoTurnAsEveryOther) {
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {4, 4}, {36, 8}, {37, 5}, {40, 6}, {204, 132}};
    for (const bool vector : {true, false}) {
        const ScopedHook<&PicEditGeometry::SetVectorPathsForTesting> paths(vector);
        for (const auto& size : sizes)
            for (const int level : {0, 1, 128, 255})
                for (const int odd : {-1, 0, 1})  // none, the first row's first level, the last row's last
                    for (const bool clockwise : {true, false}) {
                        SCOPED_TRACE(QStringLiteral("%1x%2 level %3 odd %4 clockwise %5 vector %6")
                                         .arg(size.w).arg(size.h).arg(level).arg(odd).arg(clockwise).arg(vector)
                                         .toStdString());
                        const int W = size.w, H = size.h;
                        const PicturePtr source = Patterned(W, H);
                        QImage& levels = source->Mask(true)->Image();
                        levels.fill(uint(level));
                        if (odd == 0) levels.scanLine(0)[0] = uchar(level ^ 0x5A);
                        if (odd == 1) levels.scanLine(H - 1)[W - 1] = uchar(level ^ 0x5A);
                        const QImage before = levels.copy();
                        const PicturePtr result = TurnOnce(source, clockwise);
                        ASSERT_TRUE(result);
                        const PicturePtr expected = Mapped(source, H, W, [=](int x, int y) {
                            return clockwise ? QPoint(y, H - 1 - x) : QPoint(W - 1 - y, x);
                        });
                        ASSERT_TRUE(SamePicture(result, expected));
                        result->Mask(false)->Image().scanLine(0)[0] = uchar(level ^ 0xFF);
                        EXPECT_EQ(source->Mask(false)->Image(), before);
                        const QImage made = result->Mask(false)->Image().copy();
                        source->Mask(false)->Image().fill(uint(level ^ 0x0F));
                        EXPECT_EQ(result->Mask(false)->Image(), made);
                    }
    }
}

// A mask found to be of one level is not looked at again while it is unchanged: four turns of it
// keep the level; once one of its levels is written, the next turn moves the mask as it now is.
TEST_F(TPicEditTurnTest, AMaskKnownToBeOfOneLevelIsLookedAtAgainOnceWritten) {
    const ScopedHook<&PicEditGeometry::SetVectorPathsForTesting> paths(true);
    const int W = 36, H = 8;
    const PicturePtr source = Patterned(W, H);
    source->Mask(true)->Image().fill(100u);
    PicturePtr p = source;
    for (int i = 0; i < 4; ++i) p = TurnOnce(p, true);
    ASSERT_TRUE(SamePicture(p, source));
    for (const PicturePtr& changed : {source, p}) {
        changed->Mask(false)->Image().scanLine(H - 1)[0] = 3;
        const PicturePtr turned = TurnOnce(changed, true);
        ASSERT_TRUE(turned);
        ASSERT_TRUE(SamePicture(turned, Mapped(changed, H, W, [=](int x, int y) { return QPoint(y, H - 1 - x); })));
        EXPECT_EQ(turned->Mask(false)->Image().constScanLine(0)[0], 3);
    }
}

// Four turns one way give the picture back, and so does a turn followed by one the other way.
TEST_F(TPicEditTurnTest, FourTurnsOrATurnBackGiveThePictureBack) {
    for (const bool masked : {false, true}) {
        const PicturePtr source = Patterned(13, 7, masked);
        for (const bool clockwise : {true, false}) {
            PicturePtr p = source;
            for (int i = 0; i < 4; ++i) p = TurnOnce(p, clockwise);
            EXPECT_TRUE(SamePicture(p, source)) << clockwise;
            EXPECT_TRUE(SamePicture(TurnOnce(TurnOnce(source, clockwise), !clockwise), source)) << clockwise;
        }
    }
}

// Only 1 turns counter-clockwise: an archived 7 turns clockwise, as does 0.
TEST_F(TPicEditTurnTest, EveryDirectionButOneIsClockwise) {
    const PicturePtr source = Patterned(5, 3);
    const PicturePtr clockwise = TurnOnce(source, true);
    for (const int direction : {0, 7, -1, 1}) {
        DictionaryPtr dict = NewDictionary();
        dict->SetValue(Variant("Class:TPicEditTurn"), Variant(true));
        dict->SetValue(Variant("ParamDirection"), Variant(int32_t(direction)));
        auto step = std::make_shared<TPicEditTurn>();
        step->InitWithArchive(DictionaryServices::Dictionary_Description(dict));
        EXPECT_EQ(step->ParamDirection, direction);
        const PicturePtr result = step->Run(Variant(source)).ObjectAs<Picture>();
        ASSERT_TRUE(result);
        EXPECT_EQ(SamePicture(result, clockwise), direction != 1) << direction;
    }
}

// The progress is the share of destination rows done: it never falls and ends at 100.
TEST_F(TPicEditTurnTest, TheProgressRisesToAHundred) {
    auto step = std::make_shared<Recording<TPicEditTurn>>(true);
    ASSERT_TRUE(step->Run(Variant(Patterned(700, 500))).ObjectAs<Picture>());
    const std::vector<int32_t> seen = step->Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(Rising(seen));
    EXPECT_EQ(seen.back(), 100);
}

// No picture: code 4. A cancel before or during the run: code 2 and no picture.
TEST_F(TPicEditTurnTest, NoPictureGivesFourAndACancelTwo) {
    auto none = std::make_shared<TPicEditTurn>(true);
    EXPECT_FALSE(none->Run(Variant()).ObjectAs<Picture>());
    EXPECT_EQ(none->ErrorCode(), 4);

    auto early = std::make_shared<TPicEditTurn>(false);
    early->ReqCancel();
    EXPECT_FALSE(early->Run(Variant(Patterned(64, 64))).ObjectAs<Picture>());
    EXPECT_EQ(early->ErrorCode(), 2);

    auto during = std::make_shared<Recording<TPicEditTurn>>(true);
    during->onProgress = [](Recording<TPicEditTurn>& s, int32_t) { s.ReqCancel(); };
    EXPECT_FALSE(during->Run(Variant(Patterned(3000, 200))).ObjectAs<Picture>());
    EXPECT_EQ(during->ErrorCode(), 2);
    EXPECT_TRUE(during->HasError());
    EXPECT_LT(during->GetProgress(), 100);
}

// A step made with a picture turns that one and ignores its chain's.
TEST_F(TPicEditTurnTest, AStepsOwnPictureWinsOverTheChains) {
    const PicturePtr own = Patterned(4, 2);
    auto step = std::make_shared<TPicEditTurn>(own, true);
    const PicturePtr result = step->Run(Variant(Patterned(9, 9))).ObjectAs<Picture>();
    ASSERT_TRUE(result);
    EXPECT_TRUE(SamePicture(result, TurnOnce(own, true)));
}

// Copies keep the direction; the archive holds the marker and the direction only.
TEST_F(TPicEditTurnTest, CopiesKeepTheDirectionThroughTheArchive) {
    for (const bool clockwise : {true, false}) {
        auto step = std::make_shared<TPicEditTurn>(clockwise);
        EXPECT_EQ(step->TaskName(), QStringLiteral("画像の回転"));
        EXPECT_TRUE(dynamic_cast<const NOTAttachParam*>(step.get()));
        EXPECT_TRUE(step->OpenSettingWindow(Patterned(2, 2)));
        const auto copy = std::dynamic_pointer_cast<TPicEditTurn>(step->Copy());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->ParamDirection, clockwise ? 0 : 1);
        const DictionaryPtr dict = DictionaryServices::Dictionary_InitDictWithArchive(step->Archive());
        ASSERT_TRUE(dict);
        EXPECT_EQ(dict->Count(), 2);
        EXPECT_TRUE(dict->HasKey(Variant("Class:TPicEditTurn")));
        EXPECT_EQ(dict->Lookup(Variant("ParamDirection"), Variant()).Int32Value(), clockwise ? 0 : 1);
    }
    EXPECT_EQ(std::make_shared<TPicEditTurn>()->ParamDirection, 1) << "counter-clockwise until an archive says otherwise";
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(std::make_shared<TPicEditTurn>()), 2006);
}

}  // namespace
