// The resize settings window: its frame, controls and anchors; the first opening; the aspect lock
// in pixels and percent; unit changes; the maximum size and its presets; OK and Cancel with the
// settings store; the drawing options; and the preview, made at the scale it is shown at from
// one reduced copy per opening, with sizes and OK from the whole picture.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <functional>
#include <memory>

#include "controls/KiriImgView.h"
#include "framework/Hook.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/WinPicEdit_Resizer.h"
#include "support/SyslogLines.h"
#include "PicEditSettingsSandbox.h"

namespace {

using R = PictureResizer;

// A gradient, red growing with x and green with y over a constant blue of 128. The rows are
// written as QRgb through scanLine, which relies on the picture having 32 bits a pixel.
PicturePtr Photo(int w, int h) {
    PicturePtr p = Picture::New(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p->Image().scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = qRgb(x * 255 / w, y * 255 / h, 128);
    }
    return p;
}

class WinPicEditResizerTest : public ::testing::Test, public PicEditSettingsSandbox {
protected:
    // Whatever a test installs goes when it ends.
    ScopedHook<&WinPicEdit_Resizer::SetModalRunnerForTesting> m_modalRunnerForTesting;

    // Sets the window up for the picture as the resize step does and leaves it open (its modal run
    // ends at once; the window is shown again for the test to work in).
    static void Open(WinPicEdit_Resizer& window, const PicturePtr& picture) {
        // The empty runner lets ShowWithPreviwPicture do its whole set-up and return without
        // waiting. Clearing the hook before show() means that the runner serves this one call
        // only.
        WinPicEdit_Resizer::SetModalRunnerForTesting([](WinPicEdit_Resizer&) {});
        window.ShowWithPreviwPicture(picture, nullptr);
        WinPicEdit_Resizer::SetModalRunnerForTesting({});
        window.show();
    }
    // What the user types into a field: its whole text replaced, key by key.
    static void Type(QLineEdit* field, const QString& text) {
        // Keys are sent instead of calling setText because only typing counts as an edit for this
        // window. The handlers run on each intermediate text as well: typing 320 passes through
        // the empty field, 3 and 32.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    static DictionaryPtr Stored() { return PicEditPrefCenter::GetDict(QStringLiteral("PictureResizer")); }
    // Many controls sit inside the tab panel or the option panel, where their own position is
    // relative to that parent. Mapping their corner to the window makes the places in the tables
    // comparable.
    static QPoint InWindow(QWidget* control, QWidget* window) { return control->mapTo(window, QPoint(0, 0)); }
};

// ---- Frame and controls ----

TEST_F(WinPicEditResizerTest, TheFrameAndItsControlsAsDesigned) {
    WinPicEdit_Resizer window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("サイズを調整"));
    EXPECT_EQ(window.size(), QSize(640, 380));
    EXPECT_EQ(window.minimumSize(), QSize(600, 380));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);

    struct Case {
        QWidget* control;
        QRect place;  // in window pixels
        QString text;
        // A size of 0 means that the font is not checked, as for the panels, the canvas and the
        // lock button.
        int pixelSize;
    };
    EXPECT_TRUE(window.BBLock()->isChecked()) << "locked when made";
    EXPECT_TRUE(window.RBScaleMethod(0)->isChecked());
    EXPECT_FALSE(window.CBClipTrim()->isChecked());
    EXPECT_FALSE(window.CBClipExtend()->isChecked());
    EXPECT_FALSE(window.DTOption()->isChecked());
    EXPECT_TRUE(window.PPOption()->isHidden());
    // The defaults above have to be read first, since opening the options releases the lock. The
    // second tab is then made current and the options opened, so that the controls on them are
    // laid out before their places are compared.
    window.TPSetting()->setCurrentIndex(1);
    window.DTOption()->setChecked(true);
    const Case cases[] = {
        {window.PBOK(), {532, 340, 80, 20}, "OK", 12},
        {window.PushButton2(), {434, 340, 86, 20}, "キャンセル", 12},
        {window.TPSetting(), {322, 17, 290, 311}, "", 12},
        {window.StaticText4(), {340, 102, 45, 20}, "高さ：", 12},
        {window.TFHeight(), {390, 99, 80, 22}, "", 12},
        {window.TFWidth(), {390, 65, 80, 22}, "", 12},
        {window.StaticText3(), {340, 68, 46, 20}, "幅：", 12},
        {window.StaticText9(), {352, 146, 230, 20}, "イメージの描画方法（オプション）：", 12},
        {window.DTOption(), {336, 144, 18, 18}, "", 0},
        {window.PPOption(), {352, 170, 248, 149}, "", 0},
        {window.CBClipExtend(), {380, 260, 219, 20}, "はみ出したらキャンバスを拡張", 12},
        {window.RBScaleMethod(2), {352, 238, 247, 20}, "キャンバス全体に描画（縦横比保持）", 12},
        {window.CBClipTrim(), {380, 217, 139, 20}, "余白を裁ち落とす", 12},
        {window.RBScaleMethod(1), {352, 193, 227, 20}, "イメージ全体を描画（縦横比保持）", 12},
        {window.RBScaleMethod(0), {352, 170, 227, 20}, "キャンバスにぴったり合わせる", 12},
        {window.StaticText18(), {352, 289, 242, 27}, "この設定は幅と高さの指定がオリジナルの縦横比と異なっている場合のみ有効です。", 11},
        {window.CanLock(), {472, 71, 14, 42}, "", 0},
        {window.BBLock(), {488, 79, 23, 23}, "", 0},
        {window.PopUnit(), {517, 79, 77, 20}, "px", 12},
        {window.StaticText10(), {142, 308, 100, 20}, "リサイズ後", 11},
        {window.StaticText11(), {20, 308, 100, 20}, "オリジナル", 11},
        {window.StaticText12(), {20, 327, 42, 20}, "幅：", 11},
        {window.StaticText13(), {20, 342, 42, 20}, "高さ：", 11},
        {window.STSourceWidth(), {63, 327, 42, 20}, "640px", 11},
        {window.STSourceHeight(), {63, 342, 42, 20}, "640px", 11},
        {window.StaticText16(), {142, 327, 42, 20}, "幅：", 11},
        {window.StaticText17(), {142, 342, 42, 20}, "高さ：", 11},
        {window.STResizedWidth(), {185, 327, 125, 20}, "640px (100%)", 11},
        {window.STResizedHeight(), {185, 342, 125, 20}, "480px (100%)", 11},
        {window.IVPreviewView(), {20, 17, 290, 286}, "", 0},
        {window.STPreviewScale(), {213, 303, 97, 20}, "プレビュー@100%", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(QRect(InWindow(c.control, &window), c.control->size()), c.place);
        QString text;
        if (auto* label = qobject_cast<QLabel*>(c.control))
            text = label->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                       : label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(c.control)) text = button->text();
        if (auto* combo = qobject_cast<QComboBox*>(c.control)) text = combo->currentText();
        EXPECT_EQ(text, c.text);
        if (c.pixelSize) {
            EXPECT_EQ(c.control->font().pixelSize(), c.pixelSize);
        }
    }
    // The controls of the first tab are checked separately, once their page is the current one.
    window.TPSetting()->setCurrentIndex(0);
    EXPECT_EQ(QRect(InWindow(window.StaticText1(), &window), window.StaticText1()->size()), QRect(339, 77, 83, 20));
    EXPECT_EQ(QRect(InWindow(window.StaticText2(), &window), window.StaticText2()->size()), QRect(556, 77, 29, 20));
    EXPECT_EQ(InWindow(window.CmSizeMaxSel(), &window), QPoint(427, 74));
    EXPECT_EQ(window.CmSizeMax()->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(window.TPSetting()->tabText(0), QStringLiteral("最大サイズを指定"));
    EXPECT_EQ(window.TPSetting()->tabText(1), QStringLiteral("縦横を指定"));
    QStringList presets;
    for (int i = 0; i < window.CmSizeMaxSel()->count(); ++i) presets << window.CmSizeMaxSel()->itemText(i);
    EXPECT_EQ(presets, QStringList({"1024", "640", "512", "180", "128"}));
    EXPECT_TRUE(window.CmSizeMaxSel()->isEditable());
    // An editable combo box comes with a completer by default. It would extend a typed 1 to one of
    // the presets, such as 1024, while the user is still entering a number.
    EXPECT_FALSE(window.CmSizeMaxSel()->completer());
    EXPECT_TRUE(window.CBLimit()->isHidden());
    EXPECT_TRUE(window.CBLimit()->isChecked());
    EXPECT_EQ(window.CBLimit()->text(), QStringLiteral("縮小のみ"));
    EXPECT_TRUE(window.PBOK()->isDefault());
    EXPECT_TRUE(window.BBLock()->isCheckable());
    // Without a focus policy, a click on the lock leaves the cursor in the field the user is
    // typing in.
    EXPECT_EQ(window.BBLock()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(window.STPreviewScale()->font().italic());
    EXPECT_TRUE(window.StaticText18()->font().italic());
    EXPECT_TRUE(window.StaticText10()->font().bold());
    // The renderer lies below the window's content and is never shown itself.
    EXPECT_EQ(window.IVPreview()->geometry(), QRect(28, 392, 290, 286));
    // Its top at y 392 is already below the window's height of 380. The check on visibility makes
    // sure that a taller window doesn't reveal it either.
    EXPECT_FALSE(window.IVPreview()->isVisible());
    EXPECT_EQ(window.IVPreview()->BackgroundColor, Color(128, 128, 128));
    EXPECT_EQ(window.IVPreview()->focusPolicy(), Qt::NoFocus);
}

TEST_F(WinPicEditResizerTest, TheButtonsTabPanelAndLabelsFollowTheEdges) {
    WinPicEdit_Resizer window;
    window.show();
    window.resize(500, 300);
    EXPECT_EQ(window.size(), QSize(600, 380)) << "never below the minimum";
    window.resize(700, 450);
    // The figures below hold for exactly this size, 60 wider and 70 taller than the design, so the
    // test ends here if the platform gives another one. OK moves from (532, 340) to (592, 410),
    // and the tab panel grows in height from 311 to 381.
    ASSERT_EQ(window.size(), QSize(700, 450));
    EXPECT_EQ(window.PBOK()->geometry(), QRect(592, 410, 80, 20));
    EXPECT_EQ(window.PushButton2()->geometry(), QRect(494, 410, 86, 20));
    EXPECT_EQ(window.TPSetting()->geometry(), QRect(382, 17, 290, 381));
    for (QWidget* label : {(QWidget*)window.StaticText10(), (QWidget*)window.STSourceWidth(),
                           (QWidget*)window.STResizedHeight(), (QWidget*)window.STPreviewScale()})
        EXPECT_EQ(label->y(), label == window.STPreviewScale() ? 373 : label == window.StaticText10() ? 378
                              : label == window.STSourceWidth()                                 ? 397
                                                                                                : 412)
            << label->objectName().toStdString();
    EXPECT_EQ(window.STResizedHeight()->x(), 185);
    // The preview keeps both its place and its size, unlike the labels beneath it, which move away
    // from it as the window gets taller.
    EXPECT_EQ(window.IVPreviewView()->geometry(), QRect(20, 17, 290, 286));
    // The tab's controls ride with their panel.
    window.TPSetting()->setCurrentIndex(1);
    EXPECT_EQ(InWindow(window.TFWidth(), &window), QPoint(450, 65));
}

// ---- Opening ----

TEST_F(WinPicEditResizerTest, TheFirstOpeningOf640x480) {
    WinPicEdit_Resizer window;
    Open(window, Photo(640, 480));
    EXPECT_EQ(window.TPSetting()->currentIndex(), 1);
    EXPECT_EQ(window.TFWidth()->text(), QStringLiteral("640"));
    EXPECT_EQ(window.TFHeight()->text(), QStringLiteral("480"));
    // The field for the maximum size starts with the longer side of the picture, 640 of 640 x 480,
    // so even that tab begins without a change of size.
    EXPECT_EQ(window.CmSizeMax()->text(), QStringLiteral("640"));
    EXPECT_EQ(window.PopUnit()->currentText(), QStringLiteral("px"));
    EXPECT_TRUE(window.BBLock()->isChecked());
    EXPECT_TRUE(window.CanLock()->isVisible());
    EXPECT_EQ(window.STSourceWidth()->text(), QStringLiteral("640px"));
    EXPECT_EQ(window.STSourceHeight()->text(), QStringLiteral("480px"));
    EXPECT_EQ(window.STResizedWidth()->text(), QStringLiteral("640px (100%)"));
    EXPECT_EQ(window.STResizedHeight()->text(), QStringLiteral("480px (100%)"));
    // Fitted at 0.453125 the picture would fill 290 pixels, more than three quarters of the view.
    EXPECT_EQ(window.IVPreview()->Scale(), 0.33984375);
    EXPECT_EQ(window.STPreviewScale()->text(), QStringLiteral("プレビュー@34%"));
    EXPECT_TRUE(window.PBOK()->isEnabled());
    EXPECT_FALSE(window.IsUserAnserOk());
    EXPECT_EQ(window.SigName(), QStringLiteral("PictureResizer"));
    EXPECT_FALSE(Stored()) << "nothing is stored before OK";
    EXPECT_FALSE(window.PPOption()->isVisible());
}

TEST_F(WinPicEditResizerTest, WithoutAPictureNothingCanBeConfirmed) {
    WinPicEdit_Resizer window;
    Open(window, nullptr);
    EXPECT_EQ(window.STSourceWidth()->text(), QStringLiteral("0px"));
    EXPECT_EQ(window.STResizedWidth()->text(), QStringLiteral("0px (0%)"));
    EXPECT_FALSE(window.PBOK()->isEnabled());
    // With no source there is no size to compute from, so a number that would do for a picture
    // still leaves OK disabled.
    Type(window.TFWidth(), QStringLiteral("20"));
    EXPECT_FALSE(window.PBOK()->isEnabled());
}

// ---- The aspect lock and the unit ----

struct LockCase {
    const char* name;
    // percent selects the unit before the typing starts, and typeHeight selects the field that is
    // typed into. The other field is the one that has to follow.
    bool percent;
    bool typeHeight;
    const char* typed;
    // Both texts are the expected contents of the fields after the typing. Read as numbers they
    // are also what the rule must hold, in the chosen unit.
    const char* width;
    const char* height;
};

class WinPicEditResizerLockTest : public WinPicEditResizerTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(WinPicEditResizerLockTest, TheOtherSideFollows) {
    const LockCase& c = GetParam();
    WinPicEdit_Resizer window;
    Open(window, Photo(640, 480));
    // The unit is switched first because it decides how the typed number is read and where its
    // limit lies: 5000 in pixels, 400 in percent.
    if (c.percent) window.PopUnit()->setCurrentIndex(1);
    Type(c.typeHeight ? window.TFHeight() : window.TFWidth(), QString::fromUtf8(c.typed));
    EXPECT_EQ(window.TFWidth()->text(), QString::fromUtf8(c.width)) << c.name;
    EXPECT_EQ(window.TFHeight()->text(), QString::fromUtf8(c.height)) << c.name;
    EXPECT_EQ(window.Rule()->Width, QString::fromUtf8(c.width).toDouble()) << c.name;
    EXPECT_EQ(window.Rule()->Height, QString::fromUtf8(c.height).toDouble()) << c.name;
    EXPECT_EQ(window.Rule()->Unit, c.percent ? R::Percent : R::Pixels) << c.name;
}

// At 640 x 480, a width of 320 gives a height of 240, and a height of 100 gives 133.33, written as
// 133. A typed 9000 is cut to 5000 and the height follows from that with 3750. In percent both
// sides take the same number. Tests are named by index because names such as "px width" contain
// characters that gtest does not allow.
INSTANTIATE_TEST_SUITE_P(Table, WinPicEditResizerLockTest,
                         ::testing::Values(LockCase{"px width", false, false, "320", "320", "240"},
                                           LockCase{"px height", false, true, "100", "133", "100"},
                                           LockCase{"px above 5000", false, false, "9000", "5000", "3750"},
                                           LockCase{"% width", true, false, "50", "50", "50"},
                                           LockCase{"% above 400", true, false, "500", "400", "400"},
                                           LockCase{"% height", true, true, "25", "25", "25"}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::to_string(info.index); });

TEST_F(WinPicEditResizerTest, UnitChangesConvertBothFieldsBothWays) {
    WinPicEdit_Resizer window;
    Open(window, Photo(640, 480));
    Type(window.TFWidth(), QStringLiteral("320"));
    ASSERT_EQ(window.TFHeight()->text(), QStringLiteral("240"));
    // 320 of 640 and 240 of 480 are both 50 percent. The size of the result stays at 320 pixels;
    // only the way the fields express it changes.
    window.PopUnit()->setCurrentIndex(1);
    EXPECT_EQ(window.TFWidth()->text(), QStringLiteral("50"));
    EXPECT_EQ(window.TFHeight()->text(), QStringLiteral("50"));
    EXPECT_EQ(window.STResizedWidth()->text(), QStringLiteral("320px (50%)"));
    // The way back starts with the focus in the height field, and both fields must still be
    // converted, whichever one was used last.
    window.TFHeight()->setFocus();
    window.PopUnit()->setCurrentIndex(0);
    EXPECT_EQ(window.TFWidth()->text(), QStringLiteral("320"));
    EXPECT_EQ(window.TFHeight()->text(), QStringLiteral("240"));
    EXPECT_EQ(window.STResizedHeight()->text(), QStringLiteral("240px (50%)"));
}

// Text the window writes itself starts no handler that acts on the user's typing.
TEST_F(WinPicEditResizerTest, WrittenTextIsNoEdit) {
    WinPicEdit_Resizer window;
    Open(window, Photo(640, 480));
    // QLineEdit emits textEdited for the user's typing but not for setText. Although the lock is
    // on, the height therefore stays at 480 and the rule at 640. Without this difference the two
    // fields would set each other off when the window fills them in.
    window.TFWidth()->setText(QStringLiteral("320"));
    EXPECT_EQ(window.TFHeight()->text(), QStringLiteral("480"));
    EXPECT_EQ(window.Rule()->Width, 640);
}

// ---- The maximum size ----

struct MaxCase {
    // w and h are the size of the source picture. The two texts are what the window must show for
    // the result once 640 has been typed as the maximum.
    int w, h;
    const char* width;
    const char* height;
};

class WinPicEditResizerMaxTest : public WinPicEditResizerTest, public ::testing::WithParamInterface<MaxCase> {};

TEST_P(WinPicEditResizerMaxTest, TheLongerSideIsBroughtToIt) {
    const MaxCase& c = GetParam();
    WinPicEdit_Resizer window;
    Open(window, Photo(c.w, c.h));
    window.TPSetting()->setCurrentIndex(0);
    Type(window.CmSizeMax(), QStringLiteral("640"));
    EXPECT_EQ(window.STResizedWidth()->text(), QString::fromUtf8(c.width));
    EXPECT_EQ(window.STResizedHeight()->text(), QString::fromUtf8(c.height));
    // The tab stores an ordinary rule: fit the picture into a square of 640 and trim the empty
    // rest. That is why the rule's height is 640 even though the resulting height is 320.
    EXPECT_EQ(window.Rule()->ResizeMethod, R::Fit);
    EXPECT_EQ(window.Rule()->ClipMethod, R::Trim);
    EXPECT_EQ(window.Rule()->Unit, R::Pixels);
    EXPECT_EQ(window.Rule()->Height, 640);
}

// 1000 x 500 is scaled by 0.64 to 640 x 320. 100 x 50 comes out at the same size with a factor of
// 6.4, so the maximum also enlarges smaller pictures.
INSTANTIATE_TEST_SUITE_P(Table, WinPicEditResizerMaxTest,
                         ::testing::Values(MaxCase{1000, 500, "640px (64%)", "320px (64%)"},
                                           MaxCase{100, 50, "640px (640%)", "320px (640%)"}),
                         [](const ::testing::TestParamInfo<MaxCase>& info) { return std::to_string(info.index); });

TEST_F(WinPicEditResizerTest, APresetGoesIntoTheFieldAndUpdatesAtOnce) {
    WinPicEdit_Resizer window;
    Open(window, Photo(640, 480));
    window.TPSetting()->setCurrentIndex(0);
    window.CmSizeMaxSel()->setCurrentIndex(3);
    // Setting the index from code does not emit activated, which Qt reserves for the user's
    // choice, so the signal is sent by hand. 180 of 640 is 28.125 percent, shown as 28.13, and 480
    // shrinks to 135.
    emit window.CmSizeMaxSel()->activated(3);
    EXPECT_EQ(window.CmSizeMax()->text(), QStringLiteral("180"));
    EXPECT_EQ(window.STResizedWidth()->text(), QStringLiteral("180px (28.13%)"));
    EXPECT_EQ(window.STResizedHeight()->text(), QStringLiteral("135px (28.13%)"));
    Type(window.CmSizeMax(), QStringLiteral("7000"));
    EXPECT_EQ(window.CmSizeMax()->text(), QStringLiteral("5000"));
}

// ---- OK ----

TEST_F(WinPicEditResizerTest, AnEmptyWidthDisablesOKUntilBothSidesAreThere) {
    WinPicEdit_Resizer window;
    Open(window, Photo(640, 480));
    // With the lock on, the height would follow the width. Unlocked, it keeps its 480, and the log
    // line below can show exactly one side at 0.
    window.BBLock()->setChecked(false);
    SyslogLines log;
    window.TFWidth()->selectAll();
    QTest::keyClick(window.TFWidth(), Qt::Key_Backspace);
    EXPECT_EQ(window.TFWidth()->text(), QString());
    EXPECT_FALSE(window.PBOK()->isEnabled());
    EXPECT_EQ(window.STResizedWidth()->text(), QStringLiteral("0px (0%)"));
    // The old preview is dropped together with the size, so that no picture remains that does not
    // belong to the fields. A single digit is then enough to enable OK again.
    EXPECT_FALSE(window.PreviewPicture());
    EXPECT_TRUE(log.Has(QStringLiteral("sender=PictureResizer,msg=Invalid Size : CSize=[[w=0,h=480]],ISize=[[w=0,h=480]]")));
    QTest::keyClicks(window.TFWidth(), QStringLiteral("1"));
    EXPECT_TRUE(window.PBOK()->isEnabled());
}

// A canvas the program cannot hold is refused as a side below one pixel is.
TEST_F(WinPicEditResizerTest, ACanvasAbove32767PixelsKeepsOKDisabled) {
    WinPicEdit_Resizer window;
    Open(window, Photo(9000, 10));
    window.PopUnit()->setCurrentIndex(1);
    SyslogLines log;
    // 400 is the highest percentage the field accepts, yet 9000 pixels wide it means 36000, so the
    // limit of the field alone does not keep the canvas within bounds. At 300 percent the width is
    // 27000, which is below 32767 again.
    Type(window.TFWidth(), QStringLiteral("400"));
    EXPECT_EQ(window.STResizedWidth()->text(), QStringLiteral("36000px (400%)"));
    EXPECT_FALSE(window.PBOK()->isEnabled());
    EXPECT_FALSE(window.PreviewPicture());
    EXPECT_TRUE(log.Has(QStringLiteral("msg=Invalid Size : CSize=[[w=36000,h=40]]")));
    Type(window.TFWidth(), QStringLiteral("300"));
    EXPECT_TRUE(window.PBOK()->isEnabled());
}

TEST_F(WinPicEditResizerTest, OKStoresTheRuleAndTheNextOpeningStartsOnItsTab) {
    {
        // The inner block destroys the first window before the next one opens. What the second
        // window knows about the earlier answer can then only have come from the store.
        WinPicEdit_Resizer window;
        Open(window, Photo(640, 480));
        window.TPSetting()->setCurrentIndex(0);
        Type(window.CmSizeMax(), QStringLiteral("300"));
        window.PBOK()->click();
        EXPECT_TRUE(window.IsUserAnserOk());
        EXPECT_FALSE(window.isVisible());
        const DictionaryPtr answer = window.GetSettingDict();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->Value(QStringLiteral("EditFunctionName")).StringValue(), QStringLiteral("PictureResizer"));
        PictureResizer rule;
        // The rule is kept as archive bytes in a text value, one character for a byte, so toLatin1
        // gives back the bytes unchanged. Another encoding would alter those above 127.
        rule.InitWithArchive(answer->Value(QStringLiteral("Resizer")).StringValue().toLatin1());
        EXPECT_EQ(rule.Width, 300);
        EXPECT_EQ(rule.ResizeMethod, R::Fit);
        // The answer is a copy: changing it leaves the store alone.
        answer->SetValue(QStringLiteral("Resizer"), QStringLiteral("x"));
        EXPECT_NE(Stored()->Value(QStringLiteral("Resizer")).StringValue(), QStringLiteral("x"));
        window.CloseSetting();
    }
    WinPicEdit_Resizer next;
    Open(next, Photo(200, 900));
    EXPECT_EQ(next.TPSetting()->currentIndex(), 0);
    // Only the tab comes from the stored answer. The number is taken from the new picture, 900 as
    // the longer side of 200 x 900, and not the 300 that was confirmed before.
    EXPECT_EQ(next.CmSizeMax()->text(), QStringLiteral("900"));
    EXPECT_EQ(next.STResizedHeight()->text(), QStringLiteral("900px (100%)"));
}

// Return confirms from either tab's field, as the default button does everywhere in the window.
TEST_F(WinPicEditResizerTest, ReturnConfirmsFromTheFieldsOfBothTabs) {
    for (int tab : {0, 1}) {
        WinPicEdit_Resizer window;
        Open(window, Photo(640, 480));
        window.TPSetting()->setCurrentIndex(tab);
        QLineEdit* field = tab == 0 ? window.CmSizeMax() : window.TFWidth();
        Type(field, QStringLiteral("320"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(window.IsUserAnserOk()) << tab;
        EXPECT_FALSE(window.isVisible()) << tab;
        // Both tabs write the typed number into Width, the first one as the maximum and the second
        // one as the width itself.
        EXPECT_EQ(window.Rule()->Width, 320) << tab;
    }
}

TEST_F(WinPicEditResizerTest, FitWithWidthAndHeightAlsoReopensOnTheMaximumSize) {
    {
        WinPicEdit_Resizer window;
        Open(window, Photo(640, 480));
        window.DTOption()->setChecked(true);
        window.RBScaleMethod(1)->click();
        window.CBClipTrim()->click();
        // Opening the options has released the lock, so the height field stays at 480. Fitting 640
        // x 480 into 200 x 480 gives 200 x 150, and trimming removes the empty rest above and
        // below.
        Type(window.TFWidth(), QStringLiteral("200"));
        EXPECT_EQ(window.Rule()->ResizeMethod, R::Fit);
        EXPECT_EQ(window.Rule()->ClipMethod, R::Trim);
        EXPECT_EQ(window.STResizedWidth()->text(), QStringLiteral("200px (31.25%)"));
        EXPECT_EQ(window.STResizedHeight()->text(), QStringLiteral("150px (31.25%)"));
        window.PBOK()->click();
    }
    WinPicEdit_Resizer next;
    Open(next, Photo(640, 480));
    // Fit with Trim is also what the maximum size tab writes. The answer above was made on the
    // width tab, but it reopens on the other one, so the tab follows from the rule and not from
    // where the user was.
    EXPECT_EQ(next.TPSetting()->currentIndex(), 0);
}

TEST_F(WinPicEditResizerTest, CancelKeepsTheStore) {
    {
        WinPicEdit_Resizer window;
        Open(window, Photo(640, 480));
        Type(window.TFWidth(), QStringLiteral("100"));
        window.PBOK()->click();
    }
    // The stored bytes are noted before the second window opens, and the unconfirmed 50 must leave
    // them exactly as they are. A cancelled window may change its own rule, but nothing reaches
    // the store without OK.
    const QByteArray before = Stored()->Value(QStringLiteral("Resizer")).StringValue().toLatin1();
    WinPicEdit_Resizer window;
    Open(window, Photo(640, 480));
    window.TPSetting()->setCurrentIndex(0);
    Type(window.CmSizeMax(), QStringLiteral("50"));
    QTest::keyClick(window.CmSizeMax(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.IsUserAnserOk());
    EXPECT_EQ(Stored()->Value(QStringLiteral("Resizer")).StringValue().toLatin1(), before);
}

TEST_F(WinPicEditResizerTest, AStoredAnswerThatIsNoRuleOpensOnTheWidthTab) {
    DictionaryPtr stored = PicEditPrefCenter::CreateDict(QStringLiteral("PictureResizer"));
    // This text is no archived rule. The window has to note that in the log and fall back to
    // stretching on the width tab, with OK still usable, instead of failing to open.
    stored->SetValue(QStringLiteral("Resizer"), QStringLiteral("\x00\x00\x00\x09\x03\x84xyz"));
    PicEditPrefCenter::SetDict(QStringLiteral("PictureResizer"), stored);
    SyslogLines log;
    WinPicEdit_Resizer window;
    Open(window, Photo(64, 48));
    EXPECT_EQ(window.TPSetting()->currentIndex(), 1);
    EXPECT_EQ(window.Rule()->ResizeMethod, R::Stretch);
    EXPECT_FALSE(log.Empty());
    EXPECT_TRUE(window.PBOK()->isEnabled());
}

// ---- The drawing options ----

TEST_F(WinPicEditResizerTest, OpeningTheOptionsReleasesTheLock) {
    WinPicEdit_Resizer window;
    Open(window, Photo(640, 480));
    ASSERT_TRUE(window.BBLock()->isChecked());
    // The icon is copied as an image before the click, because the button will show another one
    // afterwards and there would be nothing left to compare with.
    const QImage locked = window.BBLock()->icon().pixmap(16, 16).toImage();
    window.DTOption()->click();
    EXPECT_TRUE(window.PPOption()->isVisible());
    EXPECT_FALSE(window.BBLock()->isChecked());
    EXPECT_FALSE(window.CanLock()->isVisible());
    EXPECT_NE(window.BBLock()->icon().pixmap(16, 16).toImage(), locked) << "the open lock";
    // The label opens and closes them as the triangle does.
    QTest::mouseClick(window.StaticText9(), Qt::LeftButton);
    EXPECT_FALSE(window.PPOption()->isVisible());
    EXPECT_FALSE(window.DTOption()->isChecked());
    QTest::mouseClick(window.StaticText9(), Qt::LeftButton);
    EXPECT_TRUE(window.PPOption()->isVisible());
    // Locking again takes the height from the width.
    Type(window.TFWidth(), QStringLiteral("320"));
    // While the lock is open, typing a width leaves the height at 480. Closing it brings the two
    // in line at once, with the width leading: 320 gives 240.
    EXPECT_EQ(window.TFHeight()->text(), QStringLiteral("480"));
    window.BBLock()->click();
    EXPECT_EQ(window.TFHeight()->text(), QStringLiteral("240"));
    EXPECT_TRUE(window.CanLock()->isVisible());
}

struct MethodCase {
    // button picks one of the three scale methods; trim and extend say which boxes are clicked
    // after it. method and clip are what the rule must hold in the end.
    int button;
    bool trim, extend;
    int32_t method, clip;
    const char* width;
    const char* height;
};

class WinPicEditResizerMethodTest : public WinPicEditResizerTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(WinPicEditResizerMethodTest, TheButtonsAndBoxesGiveTheRule) {
    const MethodCase& c = GetParam();
    WinPicEdit_Resizer window;
    Open(window, Photo(400, 300));
    window.DTOption()->setChecked(true);
    // Opening the options has released the lock, so both sides can be set to 200 independently. A
    // square canvas for a 4:3 picture makes the three methods and their boxes give different
    // results.
    Type(window.TFWidth(), QStringLiteral("200"));
    Type(window.TFHeight(), QStringLiteral("200"));
    window.RBScaleMethod(c.button)->click();
    // A box is clicked even where it does not go with the chosen button. Such a click must have no
    // effect on the rule: in the first row both are clicked and the clip method still ends as
    // None.
    if (c.trim) window.CBClipTrim()->click();
    if (c.extend) window.CBClipExtend()->click();
    EXPECT_EQ(window.Rule()->ResizeMethod, c.method);
    EXPECT_EQ(window.Rule()->ClipMethod, c.clip);
    EXPECT_EQ(window.STResizedWidth()->text(), QString::fromUtf8(c.width));
    EXPECT_EQ(window.STResizedHeight()->text(), QString::fromUtf8(c.height));
}

// 400 x 300 fitted into 200 x 200 is scaled by 0.5 to 200 x 150; the canvas stays square unless
// Trim cuts it to 150. Filling needs a factor of two thirds, giving 266.67 x 200, and Extend
// widens the canvas to 267 to hold it.
INSTANTIATE_TEST_SUITE_P(
    Table, WinPicEditResizerMethodTest,
    ::testing::Values(MethodCase{0, true, true, R::Stretch, R::None, "200px (50%)", "200px (66.67%)"},
                      MethodCase{1, false, false, R::Fit, R::None, "200px (50%)", "200px (66.67%)"},
                      MethodCase{1, true, false, R::Fit, R::Trim, "200px (50%)", "150px (50%)"},
                      MethodCase{1, false, true, R::Fit, R::None, "200px (50%)", "200px (66.67%)"},
                      MethodCase{2, false, false, R::Fill, R::None, "200px (50%)", "200px (66.67%)"},
                      MethodCase{2, false, true, R::Fill, R::Extend, "267px (66.75%)", "200px (66.67%)"}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return std::to_string(info.index); });

// ---- The preview ----

TEST_F(WinPicEditResizerTest, ThePreviewIsMadeAtItsShownScaleFromOneReducedCopy) {
    WinPicEdit_Resizer window;
    Open(window, Photo(6000, 4000));
    // The pointer is kept to be compared after the next edit. Previews are made from this small
    // copy, which spares the window from scaling 6000 x 4000 pixels at each key.
    const PicturePtr reduced = window.ReducedSource();
    ASSERT_TRUE(reduced);
    EXPECT_LE(std::max(reduced->Width(), reduced->Height()), 580);
    // 6000 x 4000 fitted at 286/4000... then three quarters of that.
    const double scale = window.IVPreview()->Scale();
    // The width is the tighter side: 290 / 6000 is about 0.0483, against 0.0715 for the height.
    // Three quarters of it gives 0.03625.
    EXPECT_DOUBLE_EQ(scale, std::min(290.0 / 6000, 286.0 / 4000) * 0.75);
    ASSERT_TRUE(window.PreviewPicture());
    // The sides are cut to whole pixels, not rounded: 6000 at 0.03625 is 217.5 and gives a preview
    // 217 pixels wide.
    EXPECT_EQ(window.PreviewPicture()->Image().size(), QSize(int(6000 * scale), int(4000 * scale)));
    EXPECT_EQ(window.IVPreview()->ImageSize(), QSize(6000, 4000)) << "the view works in the result's pixels";
    EXPECT_EQ(window.IVPreview()->Selection().Width, 6000);

    Type(window.TFWidth(), QStringLiteral("3000"));
    EXPECT_EQ(window.ReducedSource(), reduced) << "reduced once per opening";
    EXPECT_EQ(window.CanvasSize(), (Coodinates::sSize{3000, 2000}));
    EXPECT_EQ(window.IVPreview()->ImageSize(), QSize(3000, 2000));
    // Half the size is shown at twice the scale, 0.0725, so the preview picture stays about as
    // large as before and the caption reads 7%. What tells the two results apart is the size the
    // view reports.
    const double half = window.IVPreview()->Scale();
    EXPECT_EQ(window.PreviewPicture()->Image().size(), QSize(int(3000 * half), int(2000 * half)));
    EXPECT_EQ(window.STPreviewScale()->text(), QStringLiteral("プレビュー@") + QString::number(qRound(half * 100)) +
                                                   QStringLiteral("%"));
    // The preview canvas paints what the view draws.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int paints = window.PreviewPaints();
    // repaint() paints before it returns, while update() would only queue it. The window must be
    // exposed first, or there might be nothing to paint on and the count would stay.
    window.IVPreviewView()->repaint();
    EXPECT_GT(window.PreviewPaints(), paints);
}

// With margins, the preview shows them where the result has them.
TEST_F(WinPicEditResizerTest, ThePreviewOfAFitWithMarginsShowsWhiteMargins) {
    PicturePtr dark = Picture::New(400, 300);
    dark->Image().fill(qRgb(10, 20, 30));
    WinPicEdit_Resizer window;
    Open(window, dark);
    window.DTOption()->setChecked(true);
    // Fit without Trim keeps the canvas at the full 200 x 200. The picture fills 200 x 150 of it,
    // which leaves margins of 25 pixels at the top and at the bottom.
    window.RBScaleMethod(1)->click();
    Type(window.TFWidth(), QStringLiteral("200"));
    Type(window.TFHeight(), QStringLiteral("200"));
    const PicturePtr preview = window.PreviewPicture();
    ASSERT_TRUE(preview);
    const QImage& shown = preview->Image();
    // The preview may be scaled, so the checks use relative places: a square shape, white in the
    // middle of the first and last rows, and the picture's colour at the centre.
    EXPECT_EQ(shown.width(), shown.height());
    EXPECT_EQ(shown.pixel(shown.width() / 2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(10, 20, 30));
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() - 1), qRgb(255, 255, 255));
}

TEST_F(WinPicEditResizerTest, ThePreviewScaleRuleMatchesTheView) {
    const QSize view(290, 286);
    EXPECT_EQ(WinPicEdit_Resizer::PreviewScaleFor({640, 480}, view), 0.33984375);
    EXPECT_EQ(WinPicEdit_Resizer::PreviewScaleFor({100, 100}, view), 1.0);
    // 250 x 100 fits the view without scaling, but its width is more than three quarters of 290,
    // which is 217.5, so the scale of 1 is multiplied by 0.75. 100 x 100 stays below that mark and
    // keeps 1.
    EXPECT_EQ(WinPicEdit_Resizer::PreviewScaleFor({250, 100}, view), 0.75);
    // A side of 0 is answered with 1 instead of being divided by, which matters while a field is
    // empty.
    EXPECT_EQ(WinPicEdit_Resizer::PreviewScaleFor({0, 100}, view), 1.0);
}

}  // namespace
