// The 21 filter dialogs against their tables: window, rows, ranges, initial texts, creation order,
// the values updateFilter hands the filter at the initial positions and at the ends, the labels,
// and the Preview check box.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "../CoreImageTestSupport.h"
#include "DialogDriver.h"
#include "coreimage/PointVector.h"
#include "coreimage/ZuCICustom.h"
#include "coreimage/ZuCIFilters.h"
#include "coreimage/dialogs/CIFilterDialogs.h"
#include "settings/ArchiveService.h"

namespace {

// One slider row as it must look when the dialog opens. The numbers are slider positions, not
// filter values: the gamma row starts at position 75 and reads "0.75".
struct RowCase {
    const char* slider;
    const char* caption;  // object name of the caption label
    const char* captionText;
    int top, minimum, maximum, initial;
    // Compared before the slider has moved. It can differ in form from the text that a move
    // writes: the colour adjustment's hue opens with "0" but reads "0.0" after going to 5 and
    // back.
    const char* initialText;
};

// Ties a filter class to the dialog that must be found for it. The test makes the filter from
// filterClass and expects the dialog's object name to be dialogClass.
struct DialogCase {
    const char* dialogClass;
    const char* filterClass;
    const char* title;
    int height;
    std::vector<RowCase> rows;  // screen order
    const char* creationOrder;  // sliders, buttons and the check box as created
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages; without
// it the parameter would be printed as raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.dialogClass; }

// Filled on the first call and kept for the whole run. The dialogClass of an entry also becomes a
// test name and part of a screenshot's file name, so it has to be unique and made of characters
// that GoogleTest accepts in names.
const std::vector<DialogCase>& Dialogs() {
    static const std::vector<DialogCase> cases = {
        {"WinCustomCIHSVAdjust", "ZuCustomCIHSVAdjust", "色の調整", 261,
         {{"SlHue", "Label3", "色相：", 35, -180, 180, 0, "0"},
          {"SlSat", "Label1", "彩度：", 94, 0, 300, 100, "1.00"},
          {"SlBri", "Label2", "輝度：", 153, -100, 100, 0, "0"}},
         "SlSat PushButton1 PushButton2 CBPreview SlBri SlHue"},
        {"WinCIColorControls", "ZuCIColorControls", "輝度・コントラスト", 187,
         {{"SlSat", "Label1", "彩度：", 14, 0, 300, 100, "1.00"},
          {"SlBri", "Label2", "輝度：", 29, -100, 100, 0, "0"},
          {"SlCont", "Label3", "コントラスト：", 88, 25, 400, 100, "1.00"}},
         "SlSat PushButton1 PushButton2 CBPreview SlBri SlCont"},
        {"WinCIExposureAdjust", "ZuCIExposureAdjust", "露出", 161, {{"SlEV", "Label1", "F値：", 34, -500, 500, 0, "0.00"}},
         "SlEV PushButton1 PushButton2 CBPreview"},
        {"WinCIGammaAdjust", "ZuCIGammaAdjust", "ガンマ", 161, {{"SlPow", "Label1", "ガンマ値：", 34, 10, 300, 75, "0.75"}},
         "SlPow PushButton1 PushButton2 CBPreview"},
        {"WinCIGaussianBlur", "ZuCIGaussianBlur", "ぼかし", 147, {{"SlRad", "Label3", "半径：", 35, 0, 10000, 1000, "10.0"}},
         "PushButton1 PushButton2 CBPreview SlRad"},
        {"WinCIUnsharpMask", "ZuCIUnsharpMask", "シャープ", 204,
         {{"SlRad", "Label3", "半径：", 35, 0, 10000, 250, "2.5"}, {"SlInt", "Label1", "強さ：", 94, 0, 100, 100, "1.00"}},
         "SlInt PushButton1 PushButton2 CBPreview SlRad"},
        {"WinCINoiseReduction", "ZuCINoiseReduction", "ノイズ低減", 212,
         {{"SlLevel", "Label3", "レベル：", 35, 0, 100, 2, "0.00"}, {"SlSharp", "Label4", "強さ：", 94, 0, 2000, 400, "0.40"}},
         "PushButton1 PushButton2 CBPreview SlLevel SlSharp"},
        {"WinCIMotionBlur", "ZuCIMotionBlur", "モーションブラー", 212,
         {{"SlAngle", "Label3", "角度：", 35, 0, 360, 0, "0.0"}, {"SlRad", "Label4", "距離：", 94, 0, 10000, 2000, "20.0"}},
         "PushButton1 PushButton2 CBPreview SlAngle SlRad"},
        {"WinCIZoomBlur", "ZuCIZoomBlur", "ズームブラー", 261,
         {{"SlAmt", "Label3", "ズーム：", 35, 0, 10000, 2000, "20.0"},
          {"SlX", "Label1", "中心X：", 94, 0, 100, 50, "0.50"},
          {"SlY", "Label2", "中心Y：", 153, 0, 100, 50, "0.50"}},
         "SlX PushButton1 PushButton2 CBPreview SlY SlAmt"},
        {"WinCICrystallize", "ZuCICrystallize", "水晶", 161, {{"SlRadius", "Label1", "半径：", 34, 1, 100, 20, "20"}},
         "SlRadius PushButton1 PushButton2 CBPreview"},
        {"WinCIBloom", "ZuCIBloom", "Bloom", 204,
         {{"SlRad", "Label3", "半径：", 35, 0, 10000, 1000, "10.0"}, {"SlInt", "Label1", "強さ：", 94, 0, 100, 100, "1.00"}},
         "SlInt PushButton1 PushButton2 CBPreview SlRad"},
        {"WinCIGloom", "ZuCIGloom", "Gloom", 204,
         {{"SlRad", "Label3", "半径：", 35, 0, 10000, 1000, "10.0"}, {"SlInt", "Label1", "強さ：", 94, 0, 100, 100, "1.00"}},
         "SlInt PushButton1 PushButton2 CBPreview SlRad"},
        {"WinCIEdgeWork", "ZuCIEdgeWork", "エッジワーク", 152, {{"SlRad", "Label3", "半径：", 35, 0, 10000, 300, "3.0"}},
         "PushButton1 PushButton2 CBPreview SlRad"},
        {"WinCIEdges", "ZuCIEdges", "エッジの検出", 147, {{"SlInt", "Label1", "強さ：", 32, 0, 100, 100, "1.00"}},
         "SlInt PushButton1 PushButton2 CBPreview"},
        {"WinCIPixellate", "ZuCIPixellate", "モザイク", 147, {{"SlSize", "Label1", "サイズ：", 32, 100, 10000, 800, "8.0"}},
         "SlSize PushButton1 PushButton2 CBPreview"},
        {"WinCIPointillize", "ZuCIPointillize", "点描", 147, {{"SlRad", "Label1", "半径：", 32, 100, 10000, 2000, "20.0"}},
         "SlRad PushButton1 PushButton2 CBPreview"},
        {"WinCIKaleidoscope", "ZuCIKaleidoscope", "万華鏡", 261,
         {{"SlAngle", "Label3", "角度：", 35, 0, 360, 0, "0.0"},
          {"SlX", "Label1", "中心X：", 94, 0, 100, 50, "0.50"},
          {"SlY", "Label2", "中心Y：", 153, 0, 100, 50, "0.50"}},
         "SlX PushButton1 PushButton2 CBPreview SlY SlAngle"},
        {"WinCITriangleTile", "ZuCITriangleTile", "三角タイル", 323,
         {{"SlAngle", "Label3", "角度：", 35, 0, 360, 0, "0.0"},
          {"SlWidth", "Label4", "幅：", 94, 0, 20000, 10000, "100.0"},
          {"SlX", "Label1", "中心X：", 153, 0, 100, 50, "0.50"},
          {"SlY", "Label2", "中心Y：", 212, 0, 100, 50, "0.50"}},
         "SlX PushButton1 PushButton2 CBPreview SlY SlAngle SlWidth"},
        {"WinCICHueAdjust", "ZuCIHueAdjust", "色相の調整", 161, {{"SlHue", "Label1", "色相：", 34, -180, 180, 0, "0"}},
         "SlHue PushButton1 PushButton2 CBPreview"},
        {"WinCISepiaTone", "ZuCISepiaTone", "セピア調", 147, {{"SlInt", "Label1", "強さ：", 32, 0, 100, 100, "1.00"}},
         "SlInt PushButton1 PushButton2 CBPreview"},
        {"WinCIColorPosterize", "ZuCIColorPosterize", "ポスタライズ", 147, {{"SlLevel", "Label1", "強さ：", 32, 0, 3000, 600, "6.00"}},
         "SlLevel PushButton1 PushButton2 CBPreview"},
    };
    return cases;
}

// Makes the filter by class name, as an archive would, so the classes must be registered first.
// Registration is repeated for each filter made and has to tolerate that. The result is null if
// the object made is not a ZuCIFilter.
ZuCIFilterPtr MakeFilter(const QString& cls) {
    CoreImageTest::Register();
    return std::dynamic_pointer_cast<ZuCIFilter>(ArchiveService::NewObject(cls, {}));
}

// Narrows the dialog to the frame type that gives access to its sliders, labels and buttons.
// Ownership moves only when the cast succeeds; otherwise d still owns the dialog and deletes it on
// return, and the caller gets null.
std::unique_ptr<CIFilterDialogFrame> DialogFor(const ZuCIFilterPtr& filter) {
    std::unique_ptr<ZuCoreImageSettingDialog> d = ZuCoreImageSettingDialog::NewDialogForFilter(filter);
    auto* frame = dynamic_cast<CIFilterDialogFrame*>(d.get());
    if (frame) d.release();
    return std::unique_ptr<CIFilterDialogFrame>(frame);
}

// Adds nothing to the base class, but TEST_P needs a named fixture, and the INSTANTIATE line
// refers to the same name.
class CIFilterDialogsTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(CIFilterDialogsTest, WindowRowsRangesInitialTextsAndCreationOrder) {
    const DialogCase& c = GetParam();
    const ZuCIFilterPtr filter = MakeFilter(QLatin1String(c.filterClass));
    ASSERT_TRUE(filter);
    const auto dialog = DialogFor(filter);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), QLatin1String(c.dialogClass));
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(dialog->size(), QSize(365, c.height));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);

    // Starts below any row's top, so the first slider passes the order check. After that each
    // slider must stand lower than the one before, which holds the table itself to screen order.
    int lastTop = -1;
    for (const RowCase& r : c.rows) {
        SCOPED_TRACE(r.slider);
        auto* slider = dialog->findChild<QSlider*>(QLatin1String(r.slider));
        ASSERT_TRUE(slider);
        EXPECT_GT(slider->y(), lastTop);  // screen order
        lastTop = slider->y();
        EXPECT_EQ(slider->y(), r.top);
        // Rows inside the window end 20 pixels from its right edge, 365 - 20 = 345. The row
        // outside starts at 484 and is 220 wide, so it would end at 704 and fail this check.
        if (slider->x() < dialog->width()) {  // the colour controls' saturation row stands outside
            EXPECT_EQ(slider->x() + slider->width(), 345);
        }
        EXPECT_EQ(slider->minimum(), r.minimum);
        EXPECT_EQ(slider->maximum(), r.maximum);
        EXPECT_EQ(slider->value(), r.initial);
        EXPECT_EQ(slider->pageStep(), 1);
        EXPECT_EQ(slider->singleStep(), 1);
        EXPECT_TRUE(slider->hasTracking());
        auto* caption = dialog->findChild<QLabel*>(QLatin1String(r.caption));
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->text(), QString::fromUtf8(r.captionText));
        EXPECT_EQ(caption->y(), r.top + 3);
        // Drops the "Sl" prefix: "SlHue" becomes "Hue", the short name under which the dialog
        // gives out both the slider and its value label.
        const QString name = QString::fromLatin1(r.slider).mid(2);
        QLabel* value = dialog->ValueLabel(name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->text(), QString::fromUtf8(r.initialText));
        // The value label has the slider's left edge and width and begins 27 pixels below the
        // row's top, so both must be moved together when a row is laid out anew.
        EXPECT_EQ(value->geometry(), QRect(slider->x(), r.top + 27, slider->width(), 20));
        EXPECT_EQ(value->font().pixelSize(), 10);
    }
    // Qt lists children in the order they were added, so this reads the creation order back. It
    // need not match the screen: the colour adjustment creates its saturation slider first and its
    // hue slider last, though hue is the top row. Labels are left out because the table does not
    // name them.
    QStringList created;
    for (QObject* child : dialog->children())
        if (qobject_cast<QSlider*>(child) || qobject_cast<QPushButton*>(child) || qobject_cast<QCheckBox*>(child))
            created << child->objectName();
    EXPECT_EQ(created.join(QLatin1Char(' ')), QLatin1String(c.creationOrder));

    // Buttons are 20 high and stand 20 above the bottom edge, hence 40. For the height 261 their
    // top is 221.
    const int buttons = c.height - 40;
    EXPECT_EQ(dialog->OkButton()->geometry(), QRect(265, buttons, 80, 20));
    EXPECT_TRUE(dialog->OkButton()->isDefault());
    EXPECT_EQ(dialog->PreviewCheck()->geometry(), QRect(20, buttons, 130, 20));
    EXPECT_TRUE(dialog->PreviewCheck()->isChecked());

    // The dialog is shown and pending events are handled before the grab, so that the picture
    // holds the finished window. The folder is made first because saving does not create it.
    dialog->show();
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    EXPECT_TRUE(dialog->grab().save(QStringLiteral(TAVRA_SCREENS_DIR "/cidialog_%1.png").arg(QLatin1String(c.dialogClass))));
}

// The lambda names each test after its dialog in place of a running number, so one dialog can be
// picked with a filter, and adding a row to the table does not rename the others.
INSTANTIATE_TEST_SUITE_P(All, CIFilterDialogsTest, ::testing::ValuesIn(Dialogs()),
                         [](const ::testing::TestParamInfo<DialogCase>& i) { return std::string(i.param.dialogClass); });

// ---- Values handed to the filter.

struct ValueCase {
    const char* filterClass;
    // Keys are the short names without "Sl". Sliders that are not listed keep their initial
    // position, so an empty map tests what an untouched dialog writes.
    std::map<std::string, int> positions;  // sliders moved before updateFilter; empty: initial
    const char* key;
    int member;  // the composite's member; -1 for a plain filter
    double expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.filterClass << " " << c.key; }

// Reads the value from the filter's dictionary, not from the engine. For a composite it looks in
// the member filter instead, and a wrong member number or a filter that is no composite throws,
// which fails the test.
double Number(const ZuCIFilterPtr& filter, const char* key, int member) {
    ZuCIFilter* f = filter.get();
    if (member >= 0) f = dynamic_cast<ZuCICustom&>(*filter).Filters().at(size_t(member)).get();
    const Variant v = f->Settings()->Value(QString::fromLatin1(key));
    // EXPECT is needed here because the ASSERT macros return without a value and so do not compile
    // in a function that returns a double.
    EXPECT_TRUE(v.IsNumeric()) << key;
    return v.DoubleValue();
}

class CIFilterDialogsValuesTest : public ::testing::TestWithParam<ValueCase> {};

// Calls the update event directly, without showing the dialog, so only the conversion from slider
// position to filter value is tested.
TEST_P(CIFilterDialogsValuesTest, UpdateFilterSetsTheConvertedPositions) {
    const ValueCase& c = GetParam();
    const ZuCIFilterPtr filter = MakeFilter(QLatin1String(c.filterClass));
    const auto dialog = DialogFor(filter);
    ASSERT_TRUE(dialog);
    for (const auto& [slider, position] : c.positions) dialog->Slider(QString::fromStdString(slider))->setValue(position);
    dialog->Event_updateFilter(filter);
    // The comparison is exact on purpose. It tells a value that went through single precision from
    // one that stayed in double precision.
    EXPECT_EQ(Number(filter, c.key, c.member), c.expected);
}

// Gives the double that results when a value passes through a float. F(0.01) is not equal to 0.01,
// so fractions without an exact binary form need it, while 0.25, 0.75 or 2.5 can be written
// plainly.
double F(double v) { return double(float(v)); }

// Most positions are hundredths of the value: blur radius 1234 gives 12.34. Both noise sliders
// count thousandths, so level 2 gives 0.002, and the crystallize radius is taken as it is. Angles
// become radians with 3.141592 for half a turn, so 45 gives 45 / 180 x 3.141592, about 0.785. The
// long decimals are the exact values of the nearest floats, such as 100.01 for width 10001. The
// composite keeps its angle in member 0 and its saturation and brightness in member 1.
INSTANTIATE_TEST_SUITE_P(
    All, CIFilterDialogsValuesTest,
    ::testing::Values(
        // Colour adjustment: the composite takes double precision.
        ValueCase{"ZuCustomCIHSVAdjust", {}, "inputAngle", 0, 0}, ValueCase{"ZuCustomCIHSVAdjust", {}, "inputSaturation", 1, 1},
        ValueCase{"ZuCustomCIHSVAdjust", {}, "inputBrightness", 1, 0},
        ValueCase{"ZuCustomCIHSVAdjust", {{"Hue", 180}}, "inputAngle", 0, 3.141592},
        ValueCase{"ZuCustomCIHSVAdjust", {{"Hue", -180}}, "inputAngle", 0, -3.141592},
        ValueCase{"ZuCustomCIHSVAdjust", {{"Hue", 45}}, "inputAngle", 0, 45.0 / 180.0 * 3.141592},
        ValueCase{"ZuCustomCIHSVAdjust", {{"Sat", 300}}, "inputSaturation", 1, 3},
        ValueCase{"ZuCustomCIHSVAdjust", {{"Bri", -100}}, "inputBrightness", 1, -1},
        ValueCase{"ZuCIColorControls", {}, "inputSaturation", -1, 1}, ValueCase{"ZuCIColorControls", {}, "inputBrightness", -1, 0},
        ValueCase{"ZuCIColorControls", {}, "inputContrast", -1, 1},
        ValueCase{"ZuCIColorControls", {{"Bri", 1}}, "inputBrightness", -1, F(0.01)},
        ValueCase{"ZuCIColorControls", {{"Cont", 25}}, "inputContrast", -1, 0.25},
        ValueCase{"ZuCIColorControls", {{"Cont", 400}}, "inputContrast", -1, 4},
        ValueCase{"ZuCIExposureAdjust", {}, "inputEV", -1, 0}, ValueCase{"ZuCIExposureAdjust", {{"EV", -500}}, "inputEV", -1, -5},
        ValueCase{"ZuCIExposureAdjust", {{"EV", 500}}, "inputEV", -1, 5}, ValueCase{"ZuCIGammaAdjust", {}, "inputPower", -1, 0.75},
        ValueCase{"ZuCIGammaAdjust", {{"Pow", 10}}, "inputPower", -1, F(0.1)},
        ValueCase{"ZuCIGammaAdjust", {{"Pow", 300}}, "inputPower", -1, 3},
        // Blur, sharpen and noise.
        ValueCase{"ZuCIGaussianBlur", {}, "inputRadius", -1, 10}, ValueCase{"ZuCIGaussianBlur", {{"Rad", 0}}, "inputRadius", -1, 0},
        ValueCase{"ZuCIGaussianBlur", {{"Rad", 1}}, "inputRadius", -1, F(0.01)},
        ValueCase{"ZuCIGaussianBlur", {{"Rad", 10000}}, "inputRadius", -1, 100},
        ValueCase{"ZuCIUnsharpMask", {}, "inputRadius", -1, 2.5}, ValueCase{"ZuCIUnsharpMask", {}, "inputIntensity", -1, 1},
        ValueCase{"ZuCIUnsharpMask", {{"Int", 0}}, "inputIntensity", -1, 0},
        ValueCase{"ZuCINoiseReduction", {}, "inputNoiseLevel", -1, F(0.002)},
        ValueCase{"ZuCINoiseReduction", {}, "inputSharpness", -1, F(0.4)},
        ValueCase{"ZuCINoiseReduction", {{"Level", 100}}, "inputNoiseLevel", -1, F(0.1)},
        ValueCase{"ZuCINoiseReduction", {{"Sharp", 2000}}, "inputSharpness", -1, 2},
        ValueCase{"ZuCIMotionBlur", {}, "inputAngle", -1, 0}, ValueCase{"ZuCIMotionBlur", {}, "inputRadius", -1, 20},
        ValueCase{"ZuCIMotionBlur", {{"Angle", 180}}, "inputAngle", -1, 3.1415920257568359375},
        ValueCase{"ZuCIMotionBlur", {{"Angle", 360}}, "inputAngle", -1, 6.283184051513671875},
        ValueCase{"ZuCIZoomBlur", {}, "inputAmount", -1, 20}, ValueCase{"ZuCIZoomBlur", {{"Amt", 10000}}, "inputAmount", -1, 100},
        ValueCase{"ZuCIZoomBlur", {{"Amt", 0}}, "inputAmount", -1, 0},
        // Stylize.
        ValueCase{"ZuCICrystallize", {}, "inputRadius", -1, 20}, ValueCase{"ZuCICrystallize", {{"Radius", 1}}, "inputRadius", -1, 1},
        ValueCase{"ZuCICrystallize", {{"Radius", 100}}, "inputRadius", -1, 100},
        ValueCase{"ZuCIBloom", {}, "inputRadius", -1, 10}, ValueCase{"ZuCIBloom", {}, "inputIntensity", -1, 1},
        ValueCase{"ZuCIBloom", {{"Rad", 1234}}, "inputRadius", -1, F(12.34)},
        ValueCase{"ZuCIGloom", {}, "inputRadius", -1, 10}, ValueCase{"ZuCIGloom", {{"Int", 0}}, "inputIntensity", -1, 0},
        ValueCase{"ZuCIEdgeWork", {}, "inputRadius", -1, 3}, ValueCase{"ZuCIEdges", {}, "inputIntensity", -1, 1},
        ValueCase{"ZuCIPixellate", {}, "inputScale", -1, 8}, ValueCase{"ZuCIPixellate", {{"Size", 100}}, "inputScale", -1, 1},
        ValueCase{"ZuCIPointillize", {}, "inputRadius", -1, 20}, ValueCase{"ZuCIPointillize", {{"Rad", 100}}, "inputRadius", -1, 1},
        // Tiles.
        ValueCase{"ZuCIKaleidoscope", {}, "inputAngle", -1, 0},
        ValueCase{"ZuCIKaleidoscope", {{"Angle", 360}}, "inputAngle", -1, 6.283184051513671875},
        ValueCase{"ZuCITriangleTile", {}, "inputWidth", -1, 100},
        ValueCase{"ZuCITriangleTile", {{"Width", 10001}}, "inputWidth", -1, 100.01000213623046875},
        ValueCase{"ZuCITriangleTile", {{"Width", 20000}}, "inputWidth", -1, 200},
        ValueCase{"ZuCITriangleTile", {{"Angle", 180}}, "inputAngle", -1, 3.1415920257568359375},
        // Hue, sepia, posterize.
        ValueCase{"ZuCIHueAdjust", {}, "inputAngle", -1, 0},
        ValueCase{"ZuCIHueAdjust", {{"Hue", 180}}, "inputAngle", -1, 3.1415920257568359375},
        ValueCase{"ZuCIHueAdjust", {{"Hue", -180}}, "inputAngle", -1, -3.1415920257568359375},
        ValueCase{"ZuCISepiaTone", {}, "inputIntensity", -1, 1}, ValueCase{"ZuCISepiaTone", {{"Int", 0}}, "inputIntensity", -1, 0},
        ValueCase{"ZuCIColorPosterize", {}, "inputLevels", -1, 6},
        ValueCase{"ZuCIColorPosterize", {{"Level", 601}}, "inputLevels", -1, 6.0100002288818359375},
        ValueCase{"ZuCIColorPosterize", {{"Level", 3000}}, "inputLevels", -1, 30}));

// The centres: relative fractions in the archive, pixels of the input in the engine.
struct CentreCase {
    // Each case follows a centre through both of its forms. Position 25 is stored as the fraction
    // 0.25, and on an input 400 wide the engine receives 100.
    const char* filterClass;
    std::map<std::string, int> positions;
    int inputWidth, inputHeight;
    float x, y;             // the stored fractions
    double pixelX, pixelY;  // what the engine receives
};

class CIFilterDialogsCentreTest : public ::testing::TestWithParam<CentreCase> {};

// The dialog stores the centre before the filter has an input. The pixels can only be worked out
// later, so the stored fractions are checked first and the engine's value after the input is set.
TEST_P(CIFilterDialogsCentreTest, CentresAreRelativeAndMeasuredOnTheInput) {
    const CentreCase& c = GetParam();
    const ZuCIFilterPtr filter = MakeFilter(QLatin1String(c.filterClass));
    const auto dialog = DialogFor(filter);
    for (const auto& [slider, position] : c.positions) dialog->Slider(QString::fromStdString(slider))->setValue(position);
    dialog->Event_updateFilter(filter);
    const auto point = filter->Settings()->Value(QStringLiteral("inputCenter")).ObjectAs<PointVector>();
    ASSERT_TRUE(point);
    EXPECT_TRUE(point->IsRelative);
    EXPECT_EQ(point->x, c.x);
    EXPECT_EQ(point->y, c.y);
    filter->SetInputPicture(CoreImageTest::Fixture(c.inputWidth, c.inputHeight));
    // Asking for the image is what sends the scaled centre to the engine. Reading the engine's
    // value before this call could give a point measured without the new input.
    ASSERT_TRUE(filter->GetOutputCIImage());
    const ZuCoreImage::Value* engine = filter->EngineValue(QStringLiteral("inputCenter"));
    ASSERT_TRUE(engine);
    const auto& v = std::get<ZuCoreImage::Vector2>(*engine);
    EXPECT_DOUBLE_EQ(v.x, c.pixelX);
    EXPECT_DOUBLE_EQ(v.y, c.pixelY);
}

// The pixellate dialog has no centre sliders, yet its update must store the middle, 0.5 and 0.5.
// An input of 401 x 301 shows that the engine's centre is not rounded to whole pixels: it receives
// 200.5 and 150.5. Positions 0 and 100 reach the edges of the input.
INSTANTIATE_TEST_SUITE_P(All, CIFilterDialogsCentreTest,
                         ::testing::Values(CentreCase{"ZuCIZoomBlur", {{"X", 25}}, 400, 300, 0.25f, 0.5f, 100, 150},
                                           CentreCase{"ZuCIZoomBlur", {{"X", 100}, {"Y", 0}}, 40, 30, 1.0f, 0.0f, 40, 0},
                                           CentreCase{"ZuCIPixellate", {}, 400, 300, 0.5f, 0.5f, 200, 150},
                                           CentreCase{"ZuCIPixellate", {}, 401, 301, 0.5f, 0.5f, 200.5, 150.5},
                                           CentreCase{"ZuCIKaleidoscope", {{"X", 0}, {"Y", 0}}, 50, 40, 0.0f, 0.0f, 0, 0},
                                           CentreCase{"ZuCITriangleTile", {{"X", 100}, {"Y", 100}}, 50, 40, 1.0f, 1.0f, 50, 40}));

// ---- Labels.

struct LabelCase {
    // As in the value cases, the class picks the dialog, and the name is the slider's short name.
    const char* filterClass;
    const char* name;
    std::vector<int> moves;  // positions in turn; the label shows the last
    const char* text;
};

class CIFilterDialogsLabelTest : public ::testing::TestWithParam<LabelCase> {};

// Checks the text that a move writes, which goes through the slider's change signal and not
// through updateFilter.
TEST_P(CIFilterDialogsLabelTest, ValueLabelsFollowTheirSliders) {
    const LabelCase& c = GetParam();
    const auto dialog = DialogFor(MakeFilter(QLatin1String(c.filterClass)));
    QSlider* slider = dialog->Slider(QLatin1String(c.name));
    // A slider signals only a real change. Setting the position it already has would leave the
    // opening text in place, so cases that end on the initial position first step away from it, as
    // {5, 0} or {1, 2000} do.
    for (int p : c.moves) slider->setValue(p);
    EXPECT_EQ(dialog->ValueLabel(QLatin1String(c.name))->text(), QString::fromUtf8(c.text));
}

// The decimals belong to the row, not to the kind of value: after a move the zoom amount reads
// "20.00" where it opened with "20.0", and the crystallize radius "20.0" where it opened with
// "20". The hue filter shows whole degrees, "-180", while the colour adjustment shows "-180.0".
// Small positions may round away: blur radius 1 is 0.01 and reads "0.0", and noise level 4 is
// 0.004 and reads "0.00".
INSTANTIATE_TEST_SUITE_P(
    All, CIFilterDialogsLabelTest,
    ::testing::Values(LabelCase{"ZuCustomCIHSVAdjust", "Hue", {-180}, "-180.0"}, LabelCase{"ZuCustomCIHSVAdjust", "Hue", {180}, "180.0"},
                      LabelCase{"ZuCustomCIHSVAdjust", "Hue", {5, 0}, "0.0"}, LabelCase{"ZuCustomCIHSVAdjust", "Bri", {5, 0}, "0.00"},
                      LabelCase{"ZuCustomCIHSVAdjust", "Sat", {300}, "3.00"}, LabelCase{"ZuCIColorControls", "Bri", {-100}, "-1.00"},
                      LabelCase{"ZuCIColorControls", "Cont", {25}, "0.25"}, LabelCase{"ZuCIExposureAdjust", "EV", {-500}, "-5.00"},
                      LabelCase{"ZuCIExposureAdjust", "EV", {500}, "5.00"}, LabelCase{"ZuCIGammaAdjust", "Pow", {10}, "0.10"},
                      LabelCase{"ZuCIGaussianBlur", "Rad", {10000}, "100.0"}, LabelCase{"ZuCIGaussianBlur", "Rad", {1}, "0.0"},
                      LabelCase{"ZuCINoiseReduction", "Level", {4}, "0.00"}, LabelCase{"ZuCINoiseReduction", "Level", {100}, "0.10"},
                      LabelCase{"ZuCINoiseReduction", "Sharp", {2000}, "2.00"}, LabelCase{"ZuCIMotionBlur", "Angle", {360}, "360.0"},
                      LabelCase{"ZuCIZoomBlur", "Amt", {1, 2000}, "20.00"}, LabelCase{"ZuCIZoomBlur", "Amt", {10000}, "100.00"},
                      LabelCase{"ZuCICrystallize", "Radius", {1}, "1.0"}, LabelCase{"ZuCICrystallize", "Radius", {21, 20}, "20.0"},
                      LabelCase{"ZuCIBloom", "Rad", {1234}, "12.3"}, LabelCase{"ZuCIPixellate", "Size", {100}, "1.0"},
                      LabelCase{"ZuCITriangleTile", "Width", {20000}, "200.0"}, LabelCase{"ZuCITriangleTile", "Width", {0}, "0.0"},
                      LabelCase{"ZuCIKaleidoscope", "X", {100}, "1.00"}, LabelCase{"ZuCIHueAdjust", "Hue", {-180}, "-180"},
                      LabelCase{"ZuCIHueAdjust", "Hue", {180}, "180"}, LabelCase{"ZuCISepiaTone", "Int", {0}, "0.00"},
                      LabelCase{"ZuCIColorPosterize", "Level", {3000}, "30.00"}));

// ---- Behaviour around the values.

TEST(CIFilterDialogsBehaviourTest, AnotherFilterClassIsLeftAlone) {
    // The pairs are chosen to be easily confused: bloom and gloom have the same sliders and the
    // same keys, and the colour controls share saturation and brightness with the composite. A
    // dialog that went by keys alone would write into the wrong filter.
    const ZuCIFilterPtr gloom = MakeFilter(QStringLiteral("ZuCIGloom"));
    const ZuCIFilterPtr colour = MakeFilter(QStringLiteral("ZuCIColorControls"));
    struct Pair {
        const char* dialogFor;
        ZuCIFilterPtr other;
    };
    for (const Pair& p : {Pair{"ZuCIBloom", gloom}, Pair{"ZuCustomCIHSVAdjust", colour}}) {
        SCOPED_TRACE(p.dialogFor);
        const auto dialog = DialogFor(MakeFilter(QLatin1String(p.dialogFor)));
        // The sliders go to their maximum so that a wrong write would show. At the initial
        // positions the values could equal those the filter already has, and the archive would not
        // change.
        for (QSlider* s : dialog->findChildren<QSlider*>()) s->setValue(s->maximum());
        const QByteArray before = p.other->Archive();
        dialog->Event_updateFilter(p.other);
        // A null filter must be ignored without an exception; nothing else can be checked for it.
        dialog->Event_updateFilter(nullptr);
        EXPECT_EQ(p.other->Archive(), before);
    }
}

// The row is out of sight but still works: its position 100 is what makes the update write
// saturation 1, as the value cases check. Removing the slider would change what the filter
// receives.
TEST(CIFilterDialogsBehaviourTest, ColourControlsSaturationRowStaysOutsideAndTakesNoFocus) {
    const auto dialog = DialogFor(MakeFilter(QStringLiteral("ZuCIColorControls")));
    QSlider* sat = dialog->Slider(QStringLiteral("Sat"));
    EXPECT_EQ(sat->geometry(), QRect(484, 14, 220, 23));
    // Its left edge at 484 lies beyond the window's width of 365. Without the focus policy below,
    // the Tab key could land on a slider that the user cannot see.
    EXPECT_GE(sat->x(), dialog->width());
    EXPECT_EQ(sat->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("Label3"))->width(), 93);
}

TEST(CIFilterDialogsBehaviourTest, PreviewOffRendersNothingAndOnRendersAtOnce) {
    const ZuCIFilterPtr filter = MakeFilter(QStringLiteral("ZuCIGaussianBlur"));
    auto dialog = DialogFor(filter);
    const PicturePtr in = CoreImageTest::Fixture(96, 64);
    const PicturePtr out = Picture::New(48, 32);
    // The callback fills these in while the dialog is modal, and they are checked after it has
    // closed. If it never ran, the -1 values would make the checks fail.
    int before = -1, whileOff = -1, afterOn = -1, dragged = -1;
    double radiusWhileOff = -1, radiusAfterOn = -1, radiusDragged = -1;
    // Reads the radius from the same filter object that the dialog was given, so it shows what the
    // last update wrote and not where the slider stands.
    const auto radius = [&] { return filter->Settings()->Value(QStringLiteral("inputRadius")).DoubleValue(); };
    // Has to be set up before ShowModalWithFilter, which does not return until the dialog is
    // closed; the callback does its work during that call.
    DialogDriver::WhenModal([&](ZuCoreImageSettingDialog& d) {
        auto& frame = dynamic_cast<CIFilterDialogFrame&>(d);
        before = d.PreviewCount();
        frame.PreviewCheck()->setChecked(false);
        frame.Slider(QStringLiteral("Rad"))->setValue(300);
        // Gives a delayed preview the chance to run. Without this pass the unchanged count would
        // prove nothing, because a preview could still be waiting.
        QApplication::processEvents();
        whileOff = d.PreviewCount();
        radiusWhileOff = radius();
        frame.PreviewCheck()->setChecked(true);
        // Read without handling events in between: checking the box must update the filter and
        // render before setChecked returns, unlike a slider move, which waits for the event loop.
        afterOn = d.PreviewCount();
        radiusAfterOn = radius();
        // A drag: many moves within one pass of the event loop render once, with the last position.
        for (int p = 310; p <= 400; p += 10) frame.Slider(QStringLiteral("Rad"))->setValue(p);
        // The ten moves from 310 to 400 have only asked for a preview so far; this pass carries it
        // out.
        QApplication::processEvents();
        dragged = d.PreviewCount();
        radiusDragged = radius();
        // Ends the modal run, and this button makes ShowModalWithFilter return false. Without the
        // click the test would hang.
        d.findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();
    });
    EXPECT_FALSE(dialog->ShowModalWithFilter(filter, in, out, nullptr, false));
    EXPECT_EQ(before, 1);  // the first preview, before the modal run
    EXPECT_EQ(whileOff, 1);
    // Position 1000 gave radius 10 at the first preview. The move to 300 must not reach the filter
    // while the box is off, so the old value stands.
    EXPECT_EQ(radiusWhileOff, 10);
    EXPECT_EQ(afterOn, 2);
    // Turning the preview on takes up the move made meanwhile: 300 / 100 = 3.
    EXPECT_EQ(radiusAfterOn, 3);
    // One more render for the whole drag, not ten, and the radius 4 comes from the last position,
    // 400.
    EXPECT_EQ(dragged, 3);
    EXPECT_EQ(radiusDragged, 4);
}

}  // namespace
