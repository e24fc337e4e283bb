/*
 * Checks a filter made of several member filters, where each member works on the output of the one
 * before. Results are compared pixel by pixel with the same filters run by hand, and values are
 * addressed by key and member index. Archives are then restored with gaps, foreign values, more
 * than ten members and more than the limit. Last comes a ready-made pair for hue and colour, whose
 * setters write into its members and whose copies must keep exactly those two.
 */
#include <gtest/gtest.h>

#include "coreimage/ZuCICustom.h"
#include "coreimage/ZuCIFilters.h"
#include "CoreImageTestSupport.h"
#include "framework/Exceptions.h"
#include "settings/ArchiveService.h"
#include "settings/DictionaryServices.h"

namespace {

using CoreImageTest::Fixture;

// One name serves for both arguments, since the tests here look only at FilterName.
ZuCIFilterPtr Member(const char* name) {
    auto f = std::make_shared<ZuCIFilter>();
    f->InitWithFilterName(QString::fromLatin1(name), QString::fromLatin1(name));
    return f;
}

QStringList Names(const ZuCICustom& c) {
    QStringList n;
    for (const auto& f : c.Filters()) n << f->FilterName();
    return n;
}

TEST(ZuCICustomTest, TheOutputIsTheLastMemberFedByTheOthers) {
    ZuCICustom one(QStringLiteral("one"));
    one.AppendWithFilterName(QStringLiteral("CIColorControls"));
    one.SetValueForKey(0.2, QStringLiteral("inputBrightness"));
    one.SetInputPicture(Fixture());
    ZuCIColorControls alone;
    alone.inputBrightness(0.2f);
    alone.SetInputPicture(Fixture());
    EXPECT_EQ(CoreImageTest::MaxDifference(one.GetOutputPicture()->Image(), alone.GetOutputPicture()->Image()), 0);

    ZuCICustom two(QStringLiteral("two"));
    two.InitWithFilterName(QStringLiteral("CIHueAdjust"));
    // InitWithFilterName sets the first member and the append adds the second, so hue is index 0
    // and blur index 1 in the calls below.
    two.AppendWithFilterName(QStringLiteral("CIGaussianBlur"));
    two.SetValueForKey(1.0, QStringLiteral("inputAngle"), 0);
    two.SetValueForKey(3.0, QStringLiteral("inputRadius"), 1);
    two.SetInputPicture(Fixture());
    ZuCIHueAdjust hue;
    hue.inputAngle(1.0);
    hue.SetInputPicture(Fixture());
    ZuCIGaussianBlur blur;
    blur.inputRadius(3);
    blur.SetInputPicture(hue.GetOutputPicture());
    // By hand, the hue result is taken out as a finished picture before it is blurred, so a
    // difference of 1 is let through; the single member above has to match exactly.
    EXPECT_LE(CoreImageTest::MaxDifference(two.GetOutputPicture()->Image(), blur.GetOutputPicture()->Image()), 1);
    EXPECT_EQ(two.DisplayName, QStringLiteral("two"));
    // With two members, index 2 is the first one out of range.
    EXPECT_THROW(two.SetValueForKey(1.0, QStringLiteral("inputRadius"), 2), OutOfBoundsException);
}

TEST(ZuCICustomTest, RestoringReadsMembersFromZeroUntilAnIndexIsMissing) {
    CoreImageTest::Register();
    struct Case {
        std::vector<std::pair<int, Variant>> entries;
        QStringList members;
    };
    // A missing index ends the reading: with 0 and 2 present, only 0 is restored, and with 1 alone
    // nothing is. An index that is present but holds no filter, such as the 5.0, is skipped and
    // reading goes on to 2.
    const std::vector<Case> cases = {
        {{{0, Member("CISepiaTone")}, {2, Member("CIEdges")}}, {"CISepiaTone"}},
        {{{0, Member("CISepiaTone")}, {1, Variant(5.0)}, {2, Member("CIEdges")}}, {"CISepiaTone", "CIEdges"}},
        {{{1, Member("CIEdges")}}, {}},
    };
    for (const auto& c : cases) {
        // The signature of ZuCICustom is needed for the archive to be accepted; the members are
        // then added by hand to create the gaps.
        auto d = DictionaryServices::CreateSignedDict(ZuCICustom());
        for (const auto& [i, v] : c.entries) d->SetValue(QStringLiteral("Filters.") + QString::number(i), v);
        ZuCICustom restored;
        restored.InitWithArchive(DictionaryServices::Dictionary_Description(d));
        EXPECT_EQ(Names(restored), c.members);
    }
}

TEST(ZuCICustomTest, TheEleventhAndTwelfthMembersComeBackAfterTheTenth) {
    CoreImageTest::Register();
    ZuCICustom c(QStringLiteral("many"));
    // As text, Filters.10 sorts before Filters.2, so twelve members show whether the order goes by
    // number. The last two names occur nowhere else in the list, which makes a misplaced one
    // visible.
    const char* names[] = {"CISepiaTone", "CIEdges", "CIGammaAdjust", "CIHueAdjust", "CIExposureAdjust", "CIColorControls",
                           "CISepiaTone", "CIEdges", "CIGammaAdjust", "CIHueAdjust", "CIColorPosterize", "CIPixellate"};
    for (const char* n : names) c.AppendWithFilterName(QString::fromLatin1(n));
    EXPECT_TRUE(c.Settings()->HasKey(QStringLiteral("Filters.10")));
    EXPECT_TRUE(c.Settings()->HasKey(QStringLiteral("Filters.11")));
    ZuCICustom back;
    back.InitWithArchive(c.Archive());
    EXPECT_EQ(Names(back), Names(c));
    EXPECT_EQ(back.Filters()[11]->FilterName(), QStringLiteral("CIPixellate"));
    EXPECT_EQ(back.DisplayName, QString());  // the archive holds no display name
}

TEST(ZuCICustomTest, NoMoreThanSixteenFiltersAreRestored) {
    CoreImageTest::Register();
    ZuCICustom c(QStringLiteral("many"));
    // Twenty appends go beyond kMaxFilters, and exactly that many members must come back.
    for (int i = 0; i < 20; ++i) c.AppendWithFilterName(QStringLiteral("CISepiaTone"));
    ZuCICustom back;
    back.InitWithArchive(c.Archive());
    EXPECT_EQ(back.Filters().size(), size_t(ZuCICustom::kMaxFilters));
}

TEST(ZuCICustomTest, TheColourAdjustmentsSettersReachTheirMembersAndACopyKeepsTwo) {
    CoreImageTest::Register();
    ZuCustomCIHSVAdjust hsv;
    EXPECT_EQ(hsv.DisplayName, QStringLiteral("色の調整"));
    EXPECT_EQ(Names(hsv), QStringList({"CIHueAdjust", "CIColorControls"}));
    hsv.InputHue(0.5);
    hsv.InputSat(1.5);
    hsv.InputVal(-0.25);
    EXPECT_EQ(hsv.Filters()[0]->Settings()->Value(QStringLiteral("inputAngle")).DoubleValue(), 0.5);
    // Saturation and brightness both belong to the second member, hue to the first; no setter may
    // leave its key in the wrong one.
    EXPECT_EQ(hsv.Filters()[1]->Settings()->Value(QStringLiteral("inputSaturation")).DoubleValue(), 1.5);
    EXPECT_EQ(hsv.Filters()[1]->Settings()->Value(QStringLiteral("inputBrightness")).DoubleValue(), -0.25);
    EXPECT_FALSE(hsv.Filters()[0]->Settings()->HasKey(QStringLiteral("inputSaturation")));

    // Copies go through the class registry by name, twice: the members stay two, with their values.
    auto copy = std::dynamic_pointer_cast<ZuCustomCIHSVAdjust>(ArchiveService::ObjByArchive(ArchiveService::ArchiveObj(
        std::dynamic_pointer_cast<ZuCustomCIHSVAdjust>(ArchiveService::ObjByArchive(
            ArchiveService::ArchiveObj(std::shared_ptr<Object>(&hsv, [](Object*) {})))))));
    // hsv is a local object, so the shared pointer made for it above has a deleter that does
    // nothing; the default one would try to delete it.
    ASSERT_TRUE(copy);
    // A new ZuCustomCIHSVAdjust already has two members, so restoring must replace them. Adding to
    // them would give four after the first pass and six after the second.
    EXPECT_EQ(Names(*copy), Names(hsv));
    EXPECT_EQ(copy->Filters()[1]->Settings()->Value(QStringLiteral("inputSaturation")).DoubleValue(), 1.5);
    copy->InputHue(-1.0);
    EXPECT_EQ(copy->Filters()[0]->Settings()->Value(QStringLiteral("inputAngle")).DoubleValue(), -1.0);
    hsv.SetInputPicture(Fixture());
    // Undoes the -1.0 from above, so both composites hold the same three values and their pictures
    // must be identical.
    copy->InputHue(0.5);
    copy->SetInputPicture(Fixture());
    EXPECT_EQ(CoreImageTest::MaxDifference(hsv.GetOutputPicture()->Image(), copy->GetOutputPicture()->Image()), 0);

    // Another composite's archive is refused.
    ZuCICustom plain(QStringLiteral("plain"));
    plain.InitWithArchive(hsv.Archive());
    EXPECT_TRUE(plain.Filters().empty());
}

}  // namespace
