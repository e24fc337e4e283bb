// The standard theme as shipped: its document holds exactly the keys and values the theme is
// written to have, every property the program reads answers through the package fallback as
// those values say, and every picture, pattern and template it names loads.
#include <gtest/gtest.h>

#include <QHash>

#include "framework/Picture.h"
#include "settings/PlanePrefs.h"
#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"
#include "style/TavraStyleMng.h"
#include "style/TavraThemeMng.h"
#include "ThemeSandbox.h"

namespace {

// Root of the shipped themes in the source tree, so the document test reads the file as committed,
// not a copy made for the run.
const QString kThemes = QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/Theme");

// The standard theme's settings: key, value.
const std::vector<std::pair<const char*, const char*>>& standardSettings() {
    // The order of the rows counts: the document test compares row i with the key at index i, so a
    // setting added to the theme's document needs its row at the same place here. Values are
    // written as the document stores them, colours as &c with six hex digits and numbers as
    // decimal text.
    static const std::vector<std::pair<const char*, const char*>> settings = {
        {"app.*fillColor", "&cEEEEEE"},
        {"app.*lineColor", "&c808080"},
        {"app.*lineWidth", "1"},
        {"app.*textColor", "&c000000"},
        {"app.*textFont", "Noto Sans CJK JP"},
        {"app.*textSize", "12"},
        {"app.folderView.panel.*fillColor", "&cFFFFFF"},
        {"app.folderView.panel.*lineColor", "&cC4C4C4"},
        {"app.folderView.panel.*selectColor", "&c2A6FD6"},
        {"app.folderView.panel.*textColor", "&c1A1A1A"},
        {"app.folderView.panel.pickup.*fillColor", "&cFFF4DC"},
        {"app.folderView.panel.pickup.*iconTemplate", "printFrame"},
        {"app.folderView.dirList.*fillColor", "&cEEF2F7"},
        {"app.folderView.preview.*fillColor", "&cE4E4E4"},
        {"app.folderView.preview.list.*fillColor", "&cEEF2F7"},
        {"app.folderView.tool.*fillPatt", "toolBG"},
        {"app.folderView.tool.*fillColor", "&cE6E6E6"},
        {"app.folderView.tool.*selectColor", "&cBCD4F2"},
        {"app.folderView.tool.*textColor", "&c202020"},
        {"app.folderView.tool.*textSize", "11"},
        {"app.folderView.sep.*fillColor", "&cE6E6E6"},
        {"app.folderView.sep.*lineColor", "&cA8A8A8"},
        {"app.folderView.tab.*fillPatt", "tabBarBG"},
        {"app.folderView.tab.*fillColor", "&cD4D4D4"},
        {"app.folderView.tab.bar.*fillColor", "&cF6F6F6"},
        {"app.folderView.tab.bar.*lineColor", "&c9A9A9A"},
        {"app.folderView.tab.active.*fillPatt", "tabActive"},
        {"app.folderView.tab.active.*fillColor", "&cF6F6F6"},
        {"app.folderView.tab.active.*lineColor", "&c9A9A9A"},
        {"app.folderView.tab.active.*lineWidth", "0"},
        {"app.folderView.tab.active.*closeboxImg", "closebox.png"},
        {"app.folderView.tab.inactive.*fillPatt", "tabInactive"},
        {"app.folderView.tab.inactive.*fillColor", "&cDEDEDE"},
        {"app.folderView.tab.inactive.*lineColor", "&c9A9A9A"},
        {"app.folderView.tab.inactive.*lineWidth", "0"},
        {"app.folderView.tab.inactive.*textColor", "&c505050"},
        {"app.folderView.tab.inactive.*closeboxImg", "closebox.png"},
        {"app.folderView.tab.inactive.*addImg", "addtab.png"},
    };
    return settings;
}

// What the program reads: package, property, type code.
struct Read {
    // The package the read starts from. A value may come from this package or from one of its
    // parents.
    QString package;
    // The property's bare name. The settings spell it with .* between package and property, and
    // the tests put that in when they build a key.
    QString property;
    // One of the TavraStyleMng type codes. It is passed to GetProp and also picks which check the
    // answer goes through.
    int32_t code;
};

// Builds the list from shared groups of properties, so packages that read the same set name the
// group once. A property can come up twice for a package: the panel gets fillColor from both cell
// and fill. That only repeats a check.
std::vector<Read> programReads() {
    using namespace TavraStyleMng;
    const QList<std::pair<QString, int32_t>> fill = {{QStringLiteral("fillPatt"), TypePattern}, {QStringLiteral("fillColor"), TypeColor}};
    const QList<std::pair<QString, int32_t>> lines = {{QStringLiteral("lineColor"), TypeColor}, {QStringLiteral("lineWidth"), TypeInteger}};
    const QList<std::pair<QString, int32_t>> text = {
        {QStringLiteral("textFont"), TypeString}, {QStringLiteral("textSize"), TypeInteger}, {QStringLiteral("textColor"), TypeColor}};
    const QList<std::pair<QString, int32_t>> cell = {{QStringLiteral("iconTemplate"), TypeTemplate},
                                                     {QStringLiteral("selectColor"), TypeColor},
                                                     {QStringLiteral("lineColor"), TypeColor},
                                                     {QStringLiteral("fillColor"), TypeColor}};
    const QList<std::pair<QString, int32_t>> tabPicture = {{QStringLiteral("closeboxImg"), TypePicture}};
    struct PackageReads {
        QString package;
        QList<QList<std::pair<QString, int32_t>>> groups;
    };
    // One row for each package. A group that several packages share is changed for all of them at
    // once, so a property that belongs to one package only is written in its row as a group of its
    // own, as addImg is for the inactive tab.
    const std::vector<PackageReads> table = {
        {QStringLiteral("app"), {fill, lines, text}},
        {QStringLiteral("app.folderView.panel"), {text, cell, fill}},
        {QStringLiteral("app.folderView.panel.pickup"), {text, cell}},
        {QStringLiteral("app.folderView.dirList"), {fill, text, lines}},
        {QStringLiteral("app.folderView.preview"), {fill, text}},
        {QStringLiteral("app.folderView.preview.list"), {{{QStringLiteral("fillColor"), TypeColor}}, text}},
        {QStringLiteral("app.folderView.tool"), {fill, text, {{QStringLiteral("selectColor"), TypeColor}}}},
        {QStringLiteral("app.folderView.sep"), {{{QStringLiteral("fillColor"), TypeColor}}, lines}},
        {QStringLiteral("app.folderView.tab"), {fill}},
        {QStringLiteral("app.folderView.tab.bar"), {{{QStringLiteral("fillColor"), TypeColor}}, lines}},
        {QStringLiteral("app.folderView.tab.active"), {fill, lines, text, tabPicture}},
        {QStringLiteral("app.folderView.tab.inactive"), {fill, lines, text, tabPicture, {{QStringLiteral("addImg"), TypePicture}}}},
    };
    // Flattens package, group and property into single reads. The app row, for example, gives
    // seven: two from fill, two from lines and three from text.
    std::vector<Read> reads;
    for (const PackageReads& p : table)
        for (const auto& group : p.groups)
            for (const auto& [property, code] : group) reads.push_back({p.package, property, code});
    return reads;
}

class StandardThemeTest : public ::testing::Test {
protected:
    // Runs after the theme member is built, so it checks the result of loading it. A failed
    // assertion here keeps the test's body from running against some other theme.
    void SetUp() override { ASSERT_EQ(TavraStyleMng::GetStyleName(), QStringLiteral("default")); }

    // Built anew for each test and destroyed after its body, so the standard theme is in force for
    // the whole test.
    StandardTheme theme;
};

TEST_F(StandardThemeTest, DocumentHoldsExactlyTheStandardSettings) {
    const PlanePrefs document(FolderItem(kThemes + QStringLiteral("/default/style.ppref")));
    EXPECT_EQ(document.Name, QStringLiteral("Class:TavraStyle"));
    EXPECT_EQ(document.Version, 100);
    // Equal counts, together with the key compared at each index below, rule out missing, extra
    // and reordered keys. It is an assertion because the loop takes its indexes from the table and
    // not from the document.
    ASSERT_EQ(document.Count(), int32_t(standardSettings().size()));
    for (size_t i = 0; i < standardSettings().size(); ++i) {
        const auto& [key, value] = standardSettings()[i];
        EXPECT_EQ(document.GetKeyAtIndex(int32_t(i)), QLatin1String(key));
        EXPECT_EQ(document.GetPrefForKey(QLatin1String(key)), QString::fromUtf8(value)) << key;
    }
}

TEST_F(StandardThemeTest, EveryReadAnswersAsTheSettingsSay) {
    // Keys go in as lower case and the walk below looks them up as lower case, so a difference in
    // case between a package's name and the document's key doesn't matter.
    QHash<QString, QString> settings;
    for (const auto& [key, value] : standardSettings()) settings.insert(QString::fromLatin1(key).toLower(), QString::fromUtf8(value));
    // Left out on purpose: plain colour fills and plain cells.
    const QStringList leftOut = {QStringLiteral("app/fillPatt"), QStringLiteral("app.folderView.panel/fillPatt"),
                                 QStringLiteral("app.folderView.dirList/fillPatt"),
                                 QStringLiteral("app.folderView.preview/fillPatt"),
                                 QStringLiteral("app.folderView.panel/iconTemplate")};
    for (const Read& read : programReads()) {
        SCOPED_TRACE((read.package + QLatin1Char('/') + read.property).toStdString());
        const Variant answer = TavraStyleMng::GetProp(read.package, read.property, read.code);
        // For these reads neither the package nor a parent of it has the setting: no fillPatt
        // stands at app.folderView.panel, app.folderView or app. The right answer is therefore
        // null. Giving one of those parents a value would make these expectations fail.
        if (leftOut.contains(read.package + QLatin1Char('/') + read.property)) {
            EXPECT_TRUE(answer.IsNull());
            continue;
        }
        // Outside the list above a null answer is an error. The assertion ends the whole test at
        // the first one, and the trace names the package and property.
        ASSERT_FALSE(answer.IsNull());
        // The reference walk: the longest package prefix that the settings give a value.
        QStringList parts = read.package.split(QLatin1Char('.'));
        QString expected;
        // Works the answer out independently of GetProp. For textColor in
        // app.folderView.panel.pickup the pickup key isn't there, so the last part is dropped and
        // app.folderView.panel gives &c1A1A1A. The walk stops at the first value found, so app's
        // &c000000 is not reached.
        while (!parts.isEmpty() && expected.isEmpty()) {
            // A missing key gives an empty string, which sends the walk on to the parent. A
            // setting with an empty value would be passed over in the same way.
            expected = settings.value((parts.join(QLatin1Char('.')) + QStringLiteral(".*") + read.property).toLower());
            parts.removeLast();
        }
        // Reached empty only if the walk ran out of parents: the read then needs a row in the
        // settings or an entry in the left out list.
        ASSERT_FALSE(expected.isEmpty());
        switch (read.code) {
        case TavraStyleMng::TypeColor: {
            const Color c = answer.ColorValue();
            // Turns the colour back into the document's spelling. The mask keeps the low 24 bits,
            // and padding to six digits makes black &c000000 and not &c0. Both sides are put in
            // upper case because the digits come out in lower case.
            EXPECT_EQ(QStringLiteral("&c%1").arg(c.ToUInt32() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(), expected.toUpper());
            break;
        }
        case TavraStyleMng::TypeInteger:
            // The type is checked beside the value, so a number handed back as text would fail
            // here.
            EXPECT_EQ(answer.VarType(), Variant::TypeInt32);
            EXPECT_EQ(answer.Int32Value(), expected.toInt());
            break;
        case TavraStyleMng::TypeString:
            EXPECT_EQ(answer.StringValue(), expected);
            break;
        case TavraStyleMng::TypePicture:
            ASSERT_TRUE(answer.ObjectAs<Picture>());
            // Beyond the picture having loaded, the setting's name must lead to a file of exactly
            // that name.
            EXPECT_EQ(TavraStyleMng::GetFileForName(expected).Name(), expected);
            break;
        case TavraStyleMng::TypePattern: {
            const auto pattern = answer.ObjectAs<ImagePatt>();
            ASSERT_TRUE(pattern);
            // Having the object isn't enough: drawing it at a given size shows that the pattern
            // can make a picture from what it loaded.
            const PicturePtr picture = pattern->CreateImg(200, 24);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->Width(), 200);
            break;
        }
        case TavraStyleMng::TypeTemplate: {
            const auto frame = answer.ObjectAs<ImageTemplate>();
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->ClopMethod, 0);
            const PicturePtr photo = Picture::New(120, 80);
            // Drawing a photo through the frame shows that the template works, not only that its
            // document was found.
            ASSERT_TRUE(frame->CreateImg(photo, 96));
            break;
        }
        default:
            // A type code added to the reads without a case here fails, so it can't go by
            // unchecked.
            FAIL() << "unexpected type code";
        }
    }
}

TEST_F(StandardThemeTest, PicturesHaveTheirSizes) {
    struct Named {
        const char* package;
        const char* property;
        int side;
    };
    // Both pictures are square, so the one number is compared with width and height.
    for (const Named& n : {Named{"app.folderView.tab.active", "closeboxImg", 12}, Named{"app.folderView.tab.inactive", "addImg", 16}}) {
        const auto picture = TavraStyleMng::GetProp(QLatin1String(n.package), QLatin1String(n.property), 1000).ObjectAs<Picture>();
        ASSERT_TRUE(picture) << n.property;
        EXPECT_EQ(picture->Width(), n.side);
        EXPECT_EQ(picture->Height(), n.side);
    }
}

}  // namespace
