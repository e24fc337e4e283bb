// The slide-show settings (defaults, loading, storing, resetting, keys laid over the defaults)
// and the order in which a folder is shown.
#include <QTest>

#include <gtest/gtest.h>

#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TvFList.h"
#include "settings/AppPref.h"
#include "slideshow/SlideShowMng.h"
#include "SlideshowTestSupport.h"
#include "support/QtWaits.h"

namespace {

// The tests write to and read from the store under this key directly, to see what the manager
// picks up and what it leaves there.
const QString kPrefKey = QStringLiteral("Class:SlideShowMng:PrefDict");

class SlideShowMngTest : public SlideSandbox {
protected:
    // A folder of the given files, in order, with the given items (1-based) selected.
    TavraFolderPtr FolderOf(const std::vector<FolderItem>& items, const std::vector<int>& selected) {
        // The items go in before anything is selected, because a selection names an item by its
        // position in the folder.
        auto folder = TavraFolder::New();
        TvFList list;
        for (const FolderItem& item : items) list.AddFile(TavraFile::New(item));
        folder->AddItem(list);
        for (int s : selected) folder->SetSelect(s, true);
        return folder;
    }
};

}  // namespace

// Only the first selected item matters, and it rotates the list instead of filtering it: with 2
// and 4 selected the order is 2, 3, 4, 5, 1, so item 4 keeps its place. With nothing selected the
// folder's own order stands.
TEST_F(SlideShowMngTest, AFolderIsShownFromItsFirstSelectedItemThenTheItemsBeforeIt) {
    std::vector<FolderItem> five;
    for (int i = 1; i <= 5; ++i) five.push_back(MakeFile(QStringLiteral("files/%1.txt").arg(i)));
    struct Case {
        std::vector<int> selected;
        std::vector<int> order;
    };
    for (const Case& c : {Case{{3}, {3, 4, 5, 1, 2}}, Case{{2, 4}, {2, 3, 4, 5, 1}}, Case{{}, {1, 2, 3, 4, 5}}}) {
        const auto order = SlideShowMng::ShowOrder(FolderOf(five, c.selected));
        ASSERT_EQ(order.size(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(order[i].Name(), QStringLiteral("%1.txt").arg(c.order[i]));
    }
}

TEST_F(SlideShowMngTest, AShowStartsFromTheSelectedPictureInShowOrder) {
    const FolderItem a = MakePicture(QStringLiteral("files/a.png"), 40, 30, Qt::red);
    const FolderItem b = MakePicture(QStringLiteral("files/b.png"), 40, 30, Qt::green);
    const FolderItem c = MakePicture(QStringLiteral("files/c.png"), 40, 30, Qt::blue);
    // Item 2 is selected, so the order becomes b, c, a.
    SlideShowMng::SlideMng_OpenSlideshowWithTavraFolder(FolderOf({a, b, c}, {2}));
    WinSlideView* player = WinSlideView::Existing();
    ASSERT_NE(player, nullptr);
    // Opening returns while the list is still being prepared, so the slides may only be read after
    // this wait, which keeps the event loop running.
    QTRY_VERIFY_WITH_TIMEOUT(!player->IsPreparing(), 10000);
    ASSERT_EQ(player->SData().GetSObjCount(), 3);
    QStringList names;
    for (const SlideObjPtr& s : player->SData().SObjList) names << s->PicF.Name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png"), QStringLiteral("a.png")}));
    EXPECT_EQ(player->SData().NowSObjIndex(), 0);
    EXPECT_TRUE(player->isVisible());
    ASSERT_FALSE(player->DisplayPic().isNull());
    // The first slide shown is b, green, in the middle of the show's picture.
    const QImage shown = player->DisplayPic();
    // The picture is 40 x 30 and is drawn at no more than twice that, so most of a large show
    // picture is background; the centre is the place sure to lie on the slide.
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::green));
}

TEST_F(SlideShowMngTest, AFolderOfOnlyFoldersAndProgramsStartsNoShow) {
    const FolderItem sub = Item("files/sub");
    QDir().mkpath(sub.NativePath());
    const FolderItem program = MakeFile("files/run.sh", "#!/bin/sh\n");
    // The owner's execute permission is what marks this file as a program. The desktop entry below
    // gets no such permission and is left out all the same.
    QFile::setPermissions(program.NativePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const FolderItem entry = MakeFile("files/app.desktop", "[Desktop Entry]\n");
    SlideShowMng::SlideMng_OpenSlideshowWithTavraFolder(FolderOf({sub, program, entry}, {}));
    WinSlideView* player = WinSlideView::Existing();
    // The player object exists even when there is nothing to show, so a hidden window and a
    // missing palette are what tell that no show began.
    ASSERT_NE(player, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!player->IsPreparing(), 10000);  // the list is made on a worker
    EXPECT_EQ(player->SData().GetSObjCount(), 0);
    EXPECT_FALSE(player->isVisible());
    EXPECT_EQ(WinSlideCont::Existing(), nullptr);
    SlideShowMng::SlideMng_OpenSlideshowWithTavraFolder(nullptr);  // nothing happens
}

TEST_F(SlideShowMngTest, TheDefaultsHoldTheEighteenKeysWithTheirTypes) {
    const DictionaryPtr d = SlideShowMng::DefaultPref();
    struct Key {
        const char* key;
        Variant value;
        int32_t type;
    };
    // The order counts as well as the content: the loop below compares the key at each position
    // with this table.
    const std::vector<Key> keys = {
        {"Class:SlideShowMng", true, Variant::TypeBoolean},
        {"Class:SlideShowMng:Var", 3.0, Variant::TypeDouble},
        {"NextPic", "Auto", Variant::TypeString},
        {"Interval", 4.0, Variant::TypeDouble},
        {"EffLen", 2.0, Variant::TypeDouble},
        {"Ignor", true, Variant::TypeBoolean},
        {"InWindow", false, Variant::TypeBoolean},
        {"Loop", false, Variant::TypeBoolean},
        {"IsBGM", false, Variant::TypeBoolean},
        {"BGMFile", "", Variant::TypeString},
        {"EffID", int32_t(1000), Variant::TypeInt32},
        {"EffName", "6/-1/-1", Variant::TypeString},
        {"BackColor", Color::FromUInt32(0), Variant::TypeColor},
        {"BackColorIndex", int32_t(0), Variant::TypeInt32},
        {"Position:Top", int32_t(50), Variant::TypeInt32},
        {"Position:Left", int32_t(30), Variant::TypeInt32},
        {"Position:Width", int32_t(600), Variant::TypeInt32},
        {"Position:Height", int32_t(400), Variant::TypeInt32},
    };
    // Asserted before the loop, so an extra key fails the test and each index below is in range.
    ASSERT_EQ(d->Count(), int32_t(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(d->Key(int32_t(i)).StringValue(), QString::fromUtf8(keys[i].key));
        const Variant v = d->Value(QString::fromUtf8(keys[i].key));
        // The type is compared on its own, so an integer 4 in place of 4.0 fails no matter how
        // Equals treats numbers.
        EXPECT_EQ(v.VarType(), keys[i].type) << keys[i].key;
        if (keys[i].type == Variant::TypeColor) EXPECT_EQ(v.ColorValue(), keys[i].value.ColorValue());
        else EXPECT_TRUE(v.Equals(keys[i].value)) << keys[i].key;
    }
    EXPECT_NE(SlideShowMng::DefaultPref(), d);  // a new object every time
}

TEST_F(SlideShowMngTest, AStoredDictionaryCountsByItsMarkerAloneAndIsHandedOutAsOneObject) {
    auto stored = SlideShowMng::DefaultPref();
    // The marker is set to false on purpose: its presence makes the dictionary count, not its
    // value.
    stored->SetValue(QStringLiteral("Class:SlideShowMng"), false);
    stored->SetValue(QStringLiteral("Interval"), 7.5);
    AppPref::AppPref_SetDict(kPrefKey, stored);
    const DictionaryPtr d = SlideShowMng::SlideMng_GetSlidePrefDict();
    EXPECT_DOUBLE_EQ(d->Value(QStringLiteral("Interval")).DoubleValue(), 7.5);
    // Repeated calls give the same object, so a change made through one caller's pointer is seen
    // by the others.
    EXPECT_EQ(SlideShowMng::SlideMng_GetSlidePrefDict(), d);

    // Without the marker the defaults are used, and the store keeps what it had.
    SlideShowMng::ReleasePref();
    // The release above drops the object in use, so the next request goes back to the store and
    // finds this dictionary. It has an interval but no marker, so 4.0 comes from the defaults
    // while the store still holds 9.0.
    auto foreign = std::make_shared<Dictionary>();
    foreign->SetValue(QStringLiteral("Interval"), 9.0);
    AppPref::AppPref_SetDict(kPrefKey, foreign);
    EXPECT_DOUBLE_EQ(SlideShowMng::SlideMng_GetSlidePrefDict()->Value(QStringLiteral("Interval")).DoubleValue(), 4.0);
    EXPECT_DOUBLE_EQ(AppPref::AppPref_GetDict(kPrefKey)->Value(QStringLiteral("Interval")).DoubleValue(), 9.0);

    // Set ignores a dictionary without the marker.
    SlideShowMng::SlideMng_SetSlidePrefDict(foreign);
    EXPECT_NE(SlideShowMng::SlideMng_GetSlidePrefDict(), foreign);
}

TEST_F(SlideShowMngTest, ResetStoresTheDefaultsAtOnce) {
    // This changes the shared object in place, without a Set call, so the reset has a value to
    // undo.
    SlideShowMng::SlideMng_GetSlidePrefDict()->SetValue(QStringLiteral("Loop"), true);
    SlideShowMng::SlideMng_ResetPref();
    const DictionaryPtr now = SlideShowMng::SlideMng_GetSlidePrefDict();
    const DictionaryPtr stored = AppPref::AppPref_GetDict(kPrefKey);
    ASSERT_TRUE(stored);
    const DictionaryPtr defaults = SlideShowMng::DefaultPref();
    ASSERT_EQ(now->Count(), defaults->Count());
    for (int32_t i = 0; i < defaults->Count(); ++i) {
        const Variant key = defaults->Key(i);
        // A match by Equals or by ColorValue is enough, which lets the colour entry pass through
        // the second test.
        EXPECT_TRUE(now->Value(key).Equals(defaults->Value(key)) || now->Value(key).ColorValue() == defaults->Value(key).ColorValue())
            << key.StringValue().toStdString();
        // The stored copy is checked by type too, so a default that changed its kind on the way
        // into the store would be caught.
        EXPECT_EQ(stored->Value(key).VarType(), defaults->Value(key).VarType()) << key.StringValue().toStdString();
    }
    EXPECT_FALSE(stored->Value(QStringLiteral("Loop")).BooleanValue());
}

TEST_F(SlideShowMngTest, MissingKeysAndWrongTypesAreTakenFromTheDefaults) {
    // Four keys are stored, the marker included. The other 14 of the 18 are filled in from the
    // defaults, and EffID is replaced because of its type.
    auto stored = std::make_shared<Dictionary>();
    stored->SetValue(QStringLiteral("Class:SlideShowMng"), true);
    stored->SetValue(QStringLiteral("Interval"), int32_t(6));          // a number of another kind stays
    stored->SetValue(QStringLiteral("EffID"), QStringLiteral("many"));  // a text where a number belongs
    stored->SetValue(QStringLiteral("Loop"), true);
    AppPref::AppPref_SetDict(kPrefKey, stored);
    const DictionaryPtr d = SlideShowMng::SlideMng_GetSlidePrefDict();
    EXPECT_EQ(d->Count(), 18);
    EXPECT_EQ(d->Value(QStringLiteral("Interval")).VarType(), Variant::TypeDouble);
    // The stored integer 6 is converted to the default's type and becomes 6.0, so the user's value
    // survives; a text in place of a number cannot be kept, and EffID falls back to 1000.
    EXPECT_DOUBLE_EQ(d->Value(QStringLiteral("Interval")).DoubleValue(), 6.0);
    EXPECT_EQ(d->Value(QStringLiteral("EffID")).Int32Value(), 1000);
    EXPECT_TRUE(d->Value(QStringLiteral("Loop")).BooleanValue());
    EXPECT_EQ(d->Value(QStringLiteral("EffName")).StringValue(), QStringLiteral("6/-1/-1"));
    EXPECT_EQ(d->Value(QStringLiteral("Position:Width")).Int32Value(), 600);
}
