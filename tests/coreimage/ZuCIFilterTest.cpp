/*
 * Checks that a filter keeps its settings dictionary and its engine filter in step. Values go in
 * through SetValueForKey and are read back from Settings() and from EngineValue(), the copy that
 * the engine works with. Relative points need more than a copy: they are multiplied by the input's
 * size, and GetOutputCIImage sends them again, so tests call it before reading the engine's value.
 * The other tests cover archives, unknown filter names, and filters that lack an engine filter or
 * an input.
 */
#include <gtest/gtest.h>

#include "coreimage/PointVector.h"
#include "coreimage/ZuCIEngine.h"
#include "coreimage/ZuCIFilter.h"
#include "coreimage/ZuCIFilters.h"
#include "CoreImageTestSupport.h"
#include "settings/DictionaryServices.h"

using namespace ZuCoreImage;

namespace {

// The filter comes back without an input, so tests that need one set it themselves.
std::shared_ptr<ZuCIFilter> Zoom() {
    auto f = std::make_shared<ZuCIFilter>();
    f->InitWithFilterName(QStringLiteral("CIZoomBlur"), QStringLiteral("zoom"));
    return f;
}

// Returns (-1, -1) when the engine has no value under the key or one of another type. No case
// expects negative coordinates, so a missing value cannot pass for a point that was sent as (0,
// 0).
Vector2 CenterSent(ZuCIFilter& f) {
    const Value* v = f.EngineValue(QStringLiteral("inputCenter"));
    return v && std::holds_alternative<Vector2>(*v) ? std::get<Vector2>(*v) : Vector2{-1, -1};
}

TEST(ZuCIFilterTest, RelativePointsFollowTheInputAbsoluteOnesStay) {
    struct Case {
        float x, y;
        bool relative;
        int w, h;
        double sentX, sentY;
    };
    const std::vector<Case> cases = {
        {0.5f, 0.5f, true, 0, 0, 0, 0},           // no input yet
        {0.5f, 0.5f, true, 200, 100, 100, 50},
        {0.25f, 1.0f, true, 400, 300, 100, 300},
        {10, 20, false, 0, 0, 10, 20},
        {10, 20, false, 200, 100, 10, 20},
    };
    for (const auto& c : cases) {
        auto f = Zoom();
        // A width of 0 stands for a filter that never gets an input. A relative point is then
        // expected as (0, 0), and an absolute one unchanged.
        if (c.w > 0) f->SetInputPicture(Picture::New(c.w, c.h));
        f->SetValueForKey(std::make_shared<PointVector>(c.x, c.y, c.relative), QStringLiteral("inputCenter"));
        // Called for its side effect of sending the point to the engine; the image itself is not
        // looked at.
        f->GetOutputCIImage();
        EXPECT_EQ(CenterSent(*f).x, c.sentX) << c.w;
        EXPECT_EQ(CenterSent(*f).y, c.sentY) << c.w;
    }
}

TEST(ZuCIFilterTest, ANewInputScalesTheRelativePointAtTheNextOutput) {
    auto f = Zoom();
    auto point = std::make_shared<PointVector>(0.5f, 0.5f, true);
    f->SetInputPicture(Picture::New(200, 100));
    f->SetValueForKey(point, QStringLiteral("inputCenter"));
    // No output has been asked for yet: the setter itself already scales the point against the
    // input in place, 0.5 x 200 = 100.
    EXPECT_EQ(CenterSent(*f).x, 100);
    f->SetInputPicture(Picture::New(400, 300));
    f->GetOutputCIImage();
    EXPECT_EQ(CenterSent(*f).x, 200);
    EXPECT_EQ(CenterSent(*f).y, 150);
    // The dictionary holds the caller's object: a later change shows at the next output.
    point->x = 0.25f;
    f->GetOutputCIImage();
    // The changed fraction is measured on the present input: 0.25 x 400 = 100. The next line
    // compares pointers, so a copy with equal coordinates would fail.
    EXPECT_EQ(CenterSent(*f).x, 100);
    EXPECT_EQ(f->Settings()->Value(QStringLiteral("inputCenter")).ObjectAs<PointVector>(), point);
    // A nil picture leaves the input in place.
    f->SetInputPicture(nullptr);
    f->GetOutputCIImage();
    EXPECT_EQ(CenterSent(*f).y, 150);
}

TEST(ZuCIFilterTest, AnEmptyKeyChangesNothingAndAKeyHoldsOneEntry) {
    auto f = Zoom();
    const int before = f->Settings()->Count();
    // The four calls take a number, a colour, a text and an object, so each kind of setter has to
    // turn the empty key away by itself.
    f->SetValueForKey(3.0, QString());
    f->SetValueForKey(RGB(1, 2, 3), QString());
    f->SetValueForKey(QStringLiteral("text"), QString());
    f->SetValueForKey(std::make_shared<PointVector>(1, 2, false), QString());
    EXPECT_EQ(f->Settings()->Count(), before);
    EXPECT_EQ(f->EngineValue(QString()), nullptr);

    f->SetValueForKey(5.0, QStringLiteral("inputAmount"));
    f->SetValueForKey(7.0, QStringLiteral("inputAmount"));
    // Two writes under one key add a single entry, and the later value replaces the earlier one in
    // both the dictionary and the engine.
    EXPECT_EQ(f->Settings()->Count(), before + 1);
    EXPECT_EQ(f->Settings()->Value(QStringLiteral("inputAmount")).DoubleValue(), 7.0);
    EXPECT_EQ(std::get<double>(*f->EngineValue(QStringLiteral("inputAmount"))), 7.0);
}

TEST(ZuCIFilterTest, AnArchiveRestoresEveryMirroredParameterIntoTheSameClassOnly) {
    CoreImageTest::Register();
    auto f = Zoom();
    f->SetValueForKey(12.5, QStringLiteral("inputAmount"));
    f->SetValueForKey(RGB(10, 20, 30), QStringLiteral("inputColor"));
    f->SetValueForKey(QStringLiteral("文字"), QStringLiteral("inputText"));
    f->SetValueForKey(std::make_shared<PointVector>(0.25f, 0.75f, true), QStringLiteral("inputCenter"));
    // A raw value is not carried by the archive, so the restored filter must lack this key while
    // the other four parameters return.
    f->SetValueForKey(RawValue(Transform{2.0}), QStringLiteral("inputTransform"));
    const QByteArray archive = f->Archive();

    ZuCIFilter back;
    back.InitWithArchive(archive);
    EXPECT_EQ(back.FilterName(), QStringLiteral("CIZoomBlur"));
    EXPECT_EQ(back.DisplayName, QStringLiteral("zoom"));
    EXPECT_EQ(back.Settings()->Value(QStringLiteral("inputAmount")).DoubleValue(), 12.5);
    EXPECT_EQ(back.Settings()->Value(QStringLiteral("inputColor")).ColorValue(), RGB(10, 20, 30));
    EXPECT_EQ(back.Settings()->Value(QStringLiteral("inputText")).StringValue(), QStringLiteral("文字"));
    const auto point = back.Settings()->Value(QStringLiteral("inputCenter")).ObjectAs<PointVector>();
    ASSERT_TRUE(point);
    EXPECT_TRUE(point->IsRelative);
    EXPECT_EQ(point->y, 0.75f);
    EXPECT_EQ(std::get<double>(*back.EngineValue(QStringLiteral("inputAmount"))), 12.5);
    EXPECT_FALSE(back.Settings()->HasKey(QStringLiteral("inputTransform")));
    // Archiving the restored filter must give the same bytes, which also catches losses that the
    // single checks above do not look for.
    EXPECT_EQ(back.Archive(), archive);

    // Another class's archive, a damaged one and one that is no archive leave the filter alone.
    ZuCIGaussianBlur other;
    const QByteArray otherBefore = other.Archive();
    // The first text is intact but was written by a ZuCIFilter, not a ZuCIGaussianBlur; the second
    // is cut in half. None of them may raise or leave the filter partly changed.
    for (const QByteArray& text : {archive, archive.left(archive.size() / 2), QByteArray("not an archive")}) {
        other.InitWithArchive(text);
        EXPECT_EQ(other.Archive(), otherBefore);
        EXPECT_EQ(other.FilterName(), QStringLiteral("CIGaussianBlur"));
    }
}

TEST(ZuCIFilterTest, AnUnknownNameRaisesAndKeepsTheFilterItHad) {
    auto f = Zoom();
    EXPECT_THROW(f->InitWithFilterName(QStringLiteral("CINoSuchFilter"), QStringLiteral("x")), UnknownFilterException);
    // After the exception FilterName() gives the name that failed, while the display name, the
    // dictionary entry and the engine's values are still those of the zoom blur. Code that catches
    // the exception cannot go by FilterName() alone.
    EXPECT_EQ(f->FilterName(), QStringLiteral("CINoSuchFilter"));
    EXPECT_EQ(f->DisplayName, QStringLiteral("zoom"));
    EXPECT_EQ(f->Settings()->Value(QStringLiteral("FilterName")).StringValue(), QStringLiteral("CIZoomBlur"));
    EXPECT_NE(f->EngineValue(QStringLiteral("inputAmount")), nullptr);

    // A filter that never had an engine filter raises on a keyed setter and on output.
    ZuCIFilter bare;
    EXPECT_THROW(bare.SetValueForKey(1.0, QStringLiteral("k")), NilObjectException);
    EXPECT_THROW(bare.GetOutputCIImage(), NilObjectException);
    // On the same bare filter, asking for a picture gives null where asking for the engine's image
    // raises.
    EXPECT_EQ(bare.GetOutputPicture(), nullptr);
}

TEST(ZuCIFilterTest, TheOutputPictureHasTheInputsSizeAndNoInputGivesNone) {
    auto f = Zoom();
    EXPECT_EQ(f->GetOutputPicture(), nullptr);
    f->SetInputPicture(CoreImageTest::Fixture(50, 30));
    const PicturePtr out = f->GetOutputPicture();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Width(), 50);
    EXPECT_EQ(out->Height(), 30);
}

}  // namespace
