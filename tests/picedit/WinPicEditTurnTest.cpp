// The rotation settings dialog: its frame and controls, the first opening (defaults made and
// stored, also when cancelled), OK storing the angle as whole degrees within a turn, Cancel and
// the copy of the answer leaving the store alone, damaged stored answers opening with the
// defaults, the preview (placement, one working picture per opening, the colour at once), and the
// rotation step that asks it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include "controls/ColorWell.h"
#include "framework/Hook.h"
#include "framework/Variant.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/PicEditTurnPrefs.h"
#include "picedit/TPicEditRotate.h"
#include "picedit/WinPicEdit_Turn.h"
#include "PicEditSettingsSandbox.h"

namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's hooks. Members are
// destroyed before base classes, which means the hooks are undone while the settings sandbox still
// exists.
class WinPicEditTurnTest : public ::testing::Test, public PicEditSettingsSandbox {
protected:
    // What a test puts in goes when it ends.
    ScopedHook<&ColorWell::SetPicker> m_picker;
    // The runner takes the place of the modal wait: it receives the visible window, acts as the
    // user would, and ShowModal returns once it is done. A test that opens the dialog modally has
    // to set one first.
    ScopedHook<&WinPicEdit_Turn::SetModalRunnerForTesting> m_runner;

    // Asks the preference store again on each call, so a check after a click sees the current
    // answer. Null means nothing has been stored under this name yet.
    static DictionaryPtr Stored() { return PicEditPrefCenter::GetDict(QStringLiteral("TurnPictureWithRadian")); }
    // One flat colour over the whole picture, so a sampled pixel tells the picture apart from the
    // frame or the background around it.
    static PicturePtr Filled(int w, int h, QColor colour) {
        PicturePtr p = Picture::New(w, h);
        p->Image().fill(colour);
        return p;
    }
};

TEST_F(WinPicEditTurnTest, TheFrameAndItsControlsAsDesigned) {
    WinPicEdit_Turn window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("回転"));
    EXPECT_EQ(window.size(), QSize(373, 306));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
    struct Case {
        QWidget* control;
        QRect place;
        QString text;
    };
    const Case cases[] = {
        {window.Canvas1(), QRect(20, 14, 200, 190), QString()},
        {window.StaticText1(), QRect(237, 178, 43, 20), QStringLiteral("角度：")},
        {window.EFAngle(), QRect(277, 177, 80, 22), QStringLiteral("0.0")},
        {window.PushButton1(), QRect(288, 266, 69, 20), QStringLiteral("実行")},
        {window.PushButton2(), QRect(194, 266, 82, 20), QStringLiteral("キャンセル")},
        {window.StaticText2(), QRect(237, 146, 43, 20), QStringLiteral("背景：")},
        {window.CBReSize(), QRect(20, 211, 266, 20), QStringLiteral("キャンバスサイズを調整する")},
        {window.Separator1(), QRect(-1, 250, 374, 3), QString()},
        {window.CanBGColor(), QRect(277, 142, 80, 22), QString()},
    };
    // A control that is none of the three text kinds leaves the text empty, which is what the rows
    // for the canvas, separator and colour well expect. The check box and both push buttons are
    // read through their common base QAbstractButton.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(c.control->geometry(), c.place);
        QString text;
        if (auto* label = qobject_cast<QLabel*>(c.control)) text = label->text();
        if (auto* field = qobject_cast<QLineEdit*>(c.control)) text = field->text();
        if (auto* button = qobject_cast<QAbstractButton*>(c.control)) text = button->text();
        EXPECT_EQ(text, c.text);
        // QFont::pixelSize() gives -1 for a font sized in points, so this also pins that the size
        // was set in pixels. Controls without text are left out.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(c.control->font().pixelSize(), 12);
        }
    }
    EXPECT_TRUE(window.PushButton1()->isDefault());
    EXPECT_FALSE(window.PushButton2()->isDefault());
    EXPECT_EQ(window.Canvas1()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window.CanBGColor()->focusPolicy(), Qt::NoFocus);
    // With everything selected, the first key typed replaces the old angle.
    EXPECT_TRUE(window.EFAngle()->hasSelectedText()) << "the whole angle selected";
    EXPECT_EQ(window.EFAngle()->selectedText(), QStringLiteral("0.0"));
}

TEST_F(WinPicEditTurnTest, TheFirstOpeningShowsTheDefaultsAndStoresThemEvenWhenCancelled) {
    // Has to come before a window is built, because opening the dialog is itself what stores the
    // defaults.
    EXPECT_EQ(Stored(), nullptr);
    {
        WinPicEdit_Turn window;
        EXPECT_EQ(window.EFAngle()->text(), QStringLiteral("0.0"));
        EXPECT_FALSE(window.CBReSize()->isChecked());
        EXPECT_EQ(window.CanBGColor()->SelColor, Color(0, 0, 0, 0));
        EXPECT_EQ(window.BGColor(), Color(0, 0, 0, 0));
        window.PushButton2()->click();
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.GetSettingDict()->Value(Variant("UserSelectedOK")).BooleanValue());
    }
    // Read after the window is gone, so the entries found here outlive both the Cancel and the
    // dialog.
    const DictionaryPtr stored = Stored();
    ASSERT_NE(stored, nullptr);
    const QStringList keys = {"R", "Resize", "BackC", "UserSelectedOK", "EditFunctionName"};
    // An assertion that ends the test on a mismatch, since the loop below asks for keys by
    // position. That loop also pins the order of the keys, not just their presence.
    ASSERT_EQ(stored->Count(), keys.size());
    for (int i = 0; i < keys.size(); ++i) EXPECT_EQ(stored->Key(i).StringValue(), keys[i]);
    // The default angle is a Double, while an angle confirmed with OK is stored as an Int32; code
    // reading "R" has to cope with both.
    EXPECT_EQ(stored->Value(Variant("R")).VarType(), int32_t(Variant::TypeDouble));
    EXPECT_EQ(stored->Value(Variant("R")).DoubleValue(), 0.0);
    EXPECT_FALSE(stored->Value(Variant("Resize")).BooleanValue());
    EXPECT_EQ(stored->Value(Variant("BackC")).ColorValue(), Color(0, 0, 0, 0));
    EXPECT_EQ(stored->Value(Variant("EditFunctionName")).StringValue(), QStringLiteral("TurnPictureWithRadian"));
    PicEditPrefCenter::Save();
    EXPECT_NE(FileStore(), nullptr);

    // The Double 0.0 shows as the framework writes it.
    WinPicEdit_Turn again;
    EXPECT_EQ(again.EFAngle()->text(), QStringLiteral("0"));
}

TEST_F(WinPicEditTurnTest, OKStoresWholeDegreesWithinOneTurn) {
    struct Case {
        const char* text;
        int32_t r;
    };
    // Whole turns drop out, the sign stays and the fraction is cut toward zero: -725.5 less two
    // turns is -5.5, stored as -5. Leading blanks and trailing letters are ignored, and text
    // without a number counts as 0. The rows share one store, and each row expecting 0 follows a
    // non-zero answer, so a value left over from the row before would show.
    const Case cases[] = {{"370", 10}, {"-30", -30}, {"45.9", 45}, {"720", 0}, {"-725.5", -5},
                          {"abc", 0},  {"  90x", 90}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WinPicEdit_Turn window;
        window.EFAngle()->setText(QString::fromUtf8(c.text));
        window.PushButton1()->click();
        EXPECT_FALSE(window.isVisible());
        const DictionaryPtr stored = Stored();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Value(Variant("R")).VarType(), int32_t(Variant::TypeInt32));
        EXPECT_EQ(stored->Value(Variant("R")).Int32Value(), c.r);
        EXPECT_TRUE(stored->Value(Variant("UserSelectedOK")).BooleanValue());
        const DictionaryPtr answer = window.GetSettingDict();
        EXPECT_EQ(answer->Value(Variant("R")).Int32Value(), c.r);
        EXPECT_TRUE(answer->Value(Variant("UserSelectedOK")).BooleanValue());
    }
    // 1e300 is far beyond an int32_t, so the remainder has to be taken before the conversion;
    // after fmod the value is below 360 and fits.
    EXPECT_EQ(PicEditTurnPrefs::AngleOfText(QStringLiteral("1e300")), int32_t(std::fmod(1e300, 360.0)));
}

TEST_F(WinPicEditTurnTest, TheNextOpeningShowsTheAnswerAndCancelKeepsIt) {
    // Stands in for the colour chooser: it writes the choice through the reference and returns
    // true for accepted, so OpenSelector() finishes without a user.
    ColorWell::SetPicker([](Color& colour, const QString&, QWidget*) {
        colour = Color(255, 0, 0, 0);
        return true;
    });
    {
        WinPicEdit_Turn window;
        window.EFAngle()->setText(QStringLiteral("370"));
        window.CBReSize()->setChecked(true);
        window.CanBGColor()->OpenSelector();
        window.PushButton1()->click();
    }
    // A different colour from the first one, so that a cancelled choice reaching the store would
    // be noticed below.
    ColorWell::SetPicker([](Color& colour, const QString&, QWidget*) {
        colour = Color(0, 0, 255, 0);
        return true;
    });
    {
        WinPicEdit_Turn window;
        // 370 was typed and 370 - 360 = 10 was stored, so the field shows the reduced angle and
        // not the text as typed.
        EXPECT_EQ(window.EFAngle()->text(), QStringLiteral("10"));
        EXPECT_TRUE(window.CBReSize()->isChecked());
        EXPECT_EQ(window.CanBGColor()->SelColor, Color(255, 0, 0, 0)) << "the well shows the colour in use";
        EXPECT_EQ(window.BGColor(), Color(255, 0, 0, 0));
        // The previous OK left this true. Clearing it at opening is what lets a reader of the
        // store tell a cancelled dialog from a confirmed one, as Cancel keeps all the other
        // values.
        EXPECT_FALSE(Stored()->Value(Variant("UserSelectedOK")).BooleanValue()) << "every opening resets it";
        window.EFAngle()->setText(QStringLiteral("50"));
        window.CBReSize()->setChecked(false);
        window.CanBGColor()->OpenSelector();
        window.PushButton2()->click();
    }
    const DictionaryPtr stored = Stored();
    EXPECT_EQ(stored->Value(Variant("R")).Int32Value(), 10);
    EXPECT_TRUE(stored->Value(Variant("Resize")).BooleanValue());
    EXPECT_EQ(stored->Value(Variant("BackC")).ColorValue(), Color(255, 0, 0, 0));
    EXPECT_FALSE(stored->Value(Variant("UserSelectedOK")).BooleanValue());

    // The close box stores nothing either.
    {
        WinPicEdit_Turn window;
        window.show();
        window.EFAngle()->setText(QStringLiteral("77"));
        window.close();
        EXPECT_EQ(Stored()->Value(Variant("R")).Int32Value(), 10);
    }
    // Escape is Cancel: from the angle field too, it ends the dialog rejected and stores nothing.
    WinPicEdit_Turn window;
    window.show();
    window.EFAngle()->setText(QStringLiteral("66"));
    window.EFAngle()->setFocus();
    // The key goes to the field that has the focus, not to the window, so it must pass through the
    // line edit up to the dialog to count as Cancel.
    QTest::keyClick(window.EFAngle(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), int(QDialog::Rejected));
    EXPECT_EQ(Stored()->Value(Variant("R")).Int32Value(), 10);
    EXPECT_FALSE(Stored()->Value(Variant("UserSelectedOK")).BooleanValue());
}

TEST_F(WinPicEditTurnTest, TheAnswerIsACopyIndependentOfTheStore) {
    WinPicEdit_Turn window;
    window.EFAngle()->setText(QStringLiteral("45"));
    window.PushButton1()->click();
    const DictionaryPtr copy = window.GetSettingDict();
    ASSERT_NE(copy, nullptr);
    // Compares the pointers: the answer has to be a different dictionary object, not merely one
    // with equal contents.
    EXPECT_NE(copy, Stored());
    copy->SetValue(Variant("R"), Variant(int32_t(99)));
    copy->SetValue(Variant("Extra"), Variant(true));
    EXPECT_EQ(Stored()->Value(Variant("R")).Int32Value(), 45);
    EXPECT_FALSE(Stored()->HasKey(Variant("Extra")));
    // Each call hands out a new copy, so the 99 written into the first one does not come back
    // here.
    EXPECT_EQ(window.GetSettingDict()->Value(Variant("R")).Int32Value(), 45);
}

// Stored answers come from a file: a missing or unusable key opens with its default.
TEST_F(WinPicEditTurnTest, AStoredAnswerLackingKeysOpensWithTheirDefaults) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Variant>> entries;
        QString text;
        bool resize;
        Color colour;
    };
    // Each key falls back by itself: a row that has only one usable key keeps it and takes the
    // defaults for the others. A Double angle keeps its fraction in the field, and a value that is
    // not a number shows as text instead of being replaced.
    const Case cases[] = {
        {"empty", {}, QStringLiteral("0.0"), false, Color(0, 0, 0, 0)},
        {"angle only", {{"R", Variant(int32_t(45))}}, QStringLiteral("45"), false, Color(0, 0, 0, 0)},
        {"box only", {{"Resize", Variant(true)}}, QStringLiteral("0.0"), true, Color(0, 0, 0, 0)},
        {"colour only", {{"BackC", Variant(Color(1, 2, 3, 0))}}, QStringLiteral("0.0"), false, Color(1, 2, 3, 0)},
        {"wrong kinds",
         {{"R", Variant(NewDictionary())}, {"Resize", Variant(QStringLiteral("yes"))}, {"BackC", Variant(int32_t(5))}},
         QStringLiteral("0.0"), false, Color(0, 0, 0, 0)},
        {"double angle", {{"R", Variant(12.5)}}, QStringLiteral("12.5"), false, Color(0, 0, 0, 0)},
        {"not finite", {{"R", Variant(std::nan(""))}}, QStringLiteral("NAN"), false, Color(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DictionaryPtr dict = NewDictionary();
        for (const auto& [key, value] : c.entries) dict->SetValue(Variant(key), value);
        // Set before the window is built, since the stored answer is read at opening. It also
        // replaces what the OK of the previous row stored.
        PicEditPrefCenter::SetDict(QStringLiteral("TurnPictureWithRadian"), dict);
        WinPicEdit_Turn window;
        EXPECT_EQ(window.EFAngle()->text(), c.text);
        EXPECT_EQ(window.CBReSize()->isChecked(), c.resize);
        EXPECT_EQ(window.BGColor(), c.colour);
        EXPECT_EQ(window.CanBGColor()->SelColor, c.colour);
        window.SetParmPreviewPic(Filled(30, 20, Qt::green));
        window.DrawPreview();
        // Even the "NAN" text has to give a preview picture.
        EXPECT_NE(window.GetPreviewOfResult(), nullptr);
        window.PushButton1()->click();
        // OK converts the text on show, not the value that was stored: the 12.5 row opens with its
        // fraction and ends up as 12.
        EXPECT_EQ(Stored()->Value(Variant("R")).Int32Value(), PicEditTurnPrefs::AngleOfText(c.text));
    }
}

TEST_F(WinPicEditTurnTest, APreviewOf1000By500IsDrawnAt15And52WithTheSize169By84) {
    WinPicEdit_Turn window;
    window.SetParmPreviewPic(Filled(1000, 500, Qt::green));
    window.DrawPreview();
    // The numbers fit a scale that leaves room for the picture's diagonal at any angle: 190 /
    // sqrt(200² + 100²) is about 0.8497, giving 169.9 by 84.97, cut to 169 by 84. Centred on the
    // 200 by 190 canvas this starts at 15.03 and 52.5, cut to 15 and 52.
    EXPECT_EQ(window.PreviewRect(), QRect(15, 52, 169, 84));
    const PicturePtr working = window.WorkingPicture();
    ASSERT_NE(working, nullptr);
    // The width is the tighter limit: 200 / 1000 = 0.2 against 190 / 500 = 0.38, so 1000 by 500
    // becomes 200 by 100.
    EXPECT_EQ(QSize(working->Width(), working->Height()), QSize(200, 100));
    EXPECT_EQ(working->Image().pixel(0, 0), qRgb(255, 0, 0)) << "the red frame";
    EXPECT_EQ(working->Image().pixel(100, 50), qRgb(0, 255, 0));
    const PicturePtr preview = window.GetPreviewOfResult();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(QSize(preview->Width(), preview->Height()), QSize(200, 100));

    // Typing turns the same working picture again; the scale stays, the growth shows.
    window.CBReSize()->setChecked(true);
    // DrawPreview() is not called here; the change of text alone has to renew the preview. The box
    // is ticked first so that this preview may grow.
    window.EFAngle()->setText(QStringLiteral("90"));
    EXPECT_EQ(window.WorkingPicture(), working) << "made once per opening";
    EXPECT_EQ(QSize(window.GetPreviewOfResult()->Width(), window.GetPreviewOfResult()->Height()), QSize(100, 200));
    // Same scale with the sides swapped: 84.97 by 169.9, centred at 57.5 and 10.03.
    EXPECT_EQ(window.PreviewRect(), QRect(57, 10, 84, 169));

    // The canvas paints what was drawn.
    window.show();
    const QImage shot = window.Canvas1()->grab().toImage();
    // The point lies well inside the preview rectangle, which covers x 57 to 140 and y 10 to 178.
    // QColor made from a pixel value ignores alpha, so only red, green and blue are compared.
    EXPECT_EQ(QColor(shot.pixel(99, 100)), QColor(0, 255, 0));

    // Without a picture: the rotated red frame of an empty canvas-sized picture.
    WinPicEdit_Turn empty;
    empty.DrawPreview();
    ASSERT_NE(empty.WorkingPicture(), nullptr);
    EXPECT_EQ(QSize(empty.WorkingPicture()->Width(), empty.WorkingPicture()->Height()), QSize(200, 190));
}

TEST_F(WinPicEditTurnTest, ANewColourRedrawsThePreviewAtOnce) {
    ColorWell::SetPicker([](Color& colour, const QString&, QWidget*) {
        colour = Color(255, 0, 0, 0);
        return true;
    });
    WinPicEdit_Turn window;
    window.SetParmPreviewPic(Filled(200, 200, Qt::white));
    // At 45 degrees without growth the turned square no longer reaches the corners of the preview,
    // so pixel (0, 0) shows the background colour.
    window.EFAngle()->setText(QStringLiteral("45"));
    const PicturePtr before = window.GetPreviewOfResult();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(QColor(before->Image().pixel(0, 0)), QColor(0, 0, 0)) << "black corners";
    window.CanBGColor()->OpenSelector();
    const PicturePtr after = window.GetPreviewOfResult();
    ASSERT_NE(after, nullptr);
    // A redraw makes a new picture and leaves the one handed out earlier as it was.
    EXPECT_NE(after, before);
    EXPECT_EQ(QColor(after->Image().pixel(0, 0)), QColor(255, 0, 0));
    EXPECT_EQ(window.BGColor(), Color(255, 0, 0, 0));
}

TEST_F(WinPicEditTurnTest, ShowModalReturnsWhenTheWindowHides) {
    int ran = 0;
    WinPicEdit_Turn::SetModalRunnerForTesting([&ran](WinPicEdit_Turn& window) {
        ++ran;
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
        window.PushButton1()->click();
    });
    WinPicEdit_Turn window;
    window.ShowModal();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.GetSettingDict()->Value(Variant("UserSelectedOK")).BooleanValue());
}

// The rotation step asks through the window: OK gives it the angle, the growth, the colour and
// the preview; Cancel and the close box leave it as it was.
TEST_F(WinPicEditTurnTest, TheRotationStepTakesTheWindowsAnswer) {
    ColorWell::SetPicker([](Color& colour, const QString&, QWidget*) {
        colour = Color(255, 0, 0, 0);
        return true;
    });
    const PicturePtr picture = Filled(300, 200, Qt::blue);
    int shown = 0;
    WinPicEdit_Turn::SetModalRunnerForTesting([&](WinPicEdit_Turn& window) {
        ++shown;
        // The window receives the caller's own picture object, not a copy or a scaled one.
        EXPECT_EQ(window.ParmPreviewPic(), picture);
        window.EFAngle()->setText(QStringLiteral("390"));
        window.CBReSize()->setChecked(true);
        window.CanBGColor()->OpenSelector();
        window.PushButton1()->click();
    });
    auto step = std::make_shared<TPicEditRotate>();
    EXPECT_TRUE(step->OpenSettingWindow(picture));
    EXPECT_EQ(shown, 1);
    // 390 - 360 = 30, the same reduction that OK applies to the stored angle.
    EXPECT_EQ(step->ParamAngle, 30.0);
    EXPECT_TRUE(step->ParamShouldResizeCanvas);
    EXPECT_EQ(step->ParamBGColor, Color(255, 0, 0, 0));
    const PicturePtr preview = step->GetPreviewOfResult();
    ASSERT_NE(preview, nullptr);
    // 300 by 200 fits the canvas as about 200 by 133. Turned by 30 degrees it needs 200 × 0.866 +
    // 133 × 0.5, about 240 across; without growth the width would stay at 200.
    EXPECT_GT(preview->Width(), 200) << "the grown preview of the working picture";

    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        WinPicEdit_Turn::SetModalRunnerForTesting([closeBox](WinPicEdit_Turn& window) {
            window.EFAngle()->setText(QStringLiteral("90"));
            window.CBReSize()->setChecked(false);
            if (closeBox)
                window.close();
            else
                window.PushButton2()->click();
        });
        // The step starts at 12, which is neither the stored 30 nor the 90 typed above, so an
        // angle taken from either place would be noticed.
        auto asked = std::make_shared<TPicEditRotate>(nullptr, 12.0, false, Color(0, 0, 0, 0));
        EXPECT_FALSE(asked->OpenSettingWindow(picture));
        EXPECT_EQ(asked->ParamAngle, 12.0);
        EXPECT_FALSE(asked->ParamShouldResizeCanvas);
        EXPECT_EQ(asked->GetPreviewOfResult(), nullptr);
    }
    EXPECT_EQ(Stored()->Value(Variant("R")).Int32Value(), 30) << "only OK stores";
}

}  // namespace
