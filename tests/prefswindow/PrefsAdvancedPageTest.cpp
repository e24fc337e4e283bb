// Page 4 and the controls out of sight: the defaults, the list-preview group's enabling and sizes,
// the version check's interval and button, the last-check label; the hidden controls' wiring.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include "prefswindow/PrefsAdvancedPage.h"
#include "prefswindow/PrefsHiddenControls.h"
#include "prefswindow/PrefsPicturePage.h"
#include "tasks/WinCPicViewer.h"
#include "PrefsTestSupport.h"

namespace {

using PrefsAdvancedPageTest = PrefsSandbox;

// Build() runs on freshly reset modules, so the expected values are the start values. The
// list-preview size is kept in bytes and shown in KB: 3145728 / 1024 = 3072. The last-check label
// is the caption alone because the recorder's lastCheck starts at 0.
TEST_F(PrefsAdvancedPageTest, TheDefaultsShow) {
    const auto window = Build();
    PrefsAdvancedPage* page = window->AdvancedPage();
    EXPECT_FALSE(page->CBUseDefaultOpenAsPicture()->isChecked());
    EXPECT_TRUE(page->CBUseCGDForPreviewLoad()->isChecked());
    EXPECT_TRUE(page->CBUseCGDMinSize()->isChecked());
    EXPECT_EQ(page->EFUseGCDMinSize()->text(), QStringLiteral("3072"));
    EXPECT_TRUE(page->EFUseGCDMinSize()->isEnabled());
    EXPECT_TRUE(page->CBCheckUpdate()->isChecked());
    EXPECT_EQ(page->EFVerCheckInterval()->text(), QStringLiteral("7"));
    EXPECT_TRUE(page->EFVerCheckInterval()->isEnabled());
    EXPECT_EQ(page->STLastVerCheck()->text(), QStringLiteral("最終確認日時："));
    // The QuickTime and GCD boxes keep their captions and store their settings.
    EXPECT_EQ(page->CBUseDefaultOpenAsPicture()->text(), QStringLiteral("画像の展開にQuickTimeを使用する（互換用/低速）"));
    EXPECT_EQ(page->CBUseCGDForPreviewLoad()->text(), QStringLiteral("一覧のプレビューにGCDを使用する（OS10.6以降）"));
    // Flipping a box away from its shown state is what sends the change; setChecked() with the
    // state it already has emits no toggled signal and would leave the setting untested.
    page->CBUseDefaultOpenAsPicture()->setChecked(true);
    EXPECT_TRUE(PVTPref::ShouldUseDefaultOpenAsPicture());
    page->CBUseCGDForPreviewLoad()->setChecked(false);
    EXPECT_FALSE(TavraFolderMng::LoadPreviewWithGCD());
}

// The size box has no setting of its own: its tick is derived from the stored size, and a size of
// 0 means unticked. The GCD box then decides whether box and label are enabled, and the field
// needs both ticks. Both open orders must give the same result, since one step sets the ticks and
// another could overwrite the enabling.
TEST_F(PrefsAdvancedPageTest, TheSizeRowFollowsTheGCDBoxInEitherOrder) {
    struct Case {
        bool gcd;
        int32_t size;
        bool minChecked;
        const char* shown;
        bool minEnabled;
        bool fieldEnabled;
    };
    for (const auto order : BothOrders()) {
        // The first case keeps a ticked but disabled size box, showing that the tick survives
        // while the GCD box is off. The third stores 1000 bytes, less than 1 KB, and expects "1",
        // where a plain 1000 / 1024 in integers would show "0".
        for (const Case c : {Case{false, 3145728, true, "3072", false, false}, Case{true, 0, false, "0", true, false},
                             Case{true, 1000, true, "1", true, true}, Case{false, 0, false, "0", false, false}}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(order) << " " << c.gcd << " " << c.size);
            TavraFolderMng::SetLoadPreviewWithGCD(c.gcd);
            TavraFolderMng::SetLoadPreviewWithGCDMinSize(c.size);
            const auto window = Build(order);
            PrefsAdvancedPage* page = window->AdvancedPage();
            EXPECT_EQ(page->CBUseCGDMinSize()->isChecked(), c.minChecked);
            EXPECT_EQ(page->EFUseGCDMinSize()->text(), QString::fromLatin1(c.shown));
            EXPECT_EQ(page->CBUseCGDMinSize()->isEnabled(), c.minEnabled);
            EXPECT_EQ(page->STUseGCDSize()->isEnabled(), c.minEnabled);
            EXPECT_EQ(page->EFUseGCDMinSize()->isEnabled(), c.fieldEnabled);
            // Opening must not write back what it shows. With 1000 stored and "1" in the field, a
            // write at this point would turn the setting into 1024.
            EXPECT_EQ(TavraFolderMng::LoadPreviewWithGCDMinSize(), c.size);
            EXPECT_EQ(TavraFolderMng::LoadPreviewWithGCD(), c.gcd);
            // Ticking the GCD box enables the large-files box and the label; the field only with it.
            page->CBUseCGDForPreviewLoad()->setChecked(true);
            // Where c.gcd was already true the tick changes nothing, so these lines just confirm
            // the state found at opening; with c.gcd false they follow the change from disabled to
            // enabled.
            EXPECT_TRUE(page->CBUseCGDMinSize()->isEnabled());
            EXPECT_TRUE(page->STUseGCDSize()->isEnabled());
            EXPECT_EQ(page->EFUseGCDMinSize()->isEnabled(), c.minChecked);
        }
    }
}

// The size box writes through the field. Unticking puts "0" there and stores 0, which loses the
// old number, so ticking again has to supply one: 3072 KB, stored as 3072 * 1024 = 3145728 bytes.
TEST_F(PrefsAdvancedPageTest, UntickingTheSizeStoresZeroAndTickingBringsBack3072) {
    const auto window = Build();
    PrefsAdvancedPage* page = window->AdvancedPage();
    page->CBUseCGDMinSize()->setChecked(false);
    EXPECT_EQ(TavraFolderMng::LoadPreviewWithGCDMinSize(), 0);
    EXPECT_EQ(page->EFUseGCDMinSize()->text(), QStringLiteral("0"));
    EXPECT_FALSE(page->EFUseGCDMinSize()->isEnabled());
    page->CBUseCGDMinSize()->setChecked(true);
    EXPECT_EQ(page->EFUseGCDMinSize()->text(), QStringLiteral("3072"));
    EXPECT_EQ(TavraFolderMng::LoadPreviewWithGCDMinSize(), 3145728);
    EXPECT_TRUE(page->EFUseGCDMinSize()->isEnabled());
    struct Case {
        const char* text;
        int32_t stored;
    };
    // The field's KB are multiplied by 1024 and held within int32_t. "2097152" is the first number
    // that no longer fits, as 2097152 * 1024 = 2147483648 is one more than 2147483647. There is no
    // lower limit, so "-1" gives -1024, and an empty field counts as 0.
    for (const Case c : {Case{"2", 2048}, Case{"", 0}, Case{"99999999999", 2147483647}, Case{"2097152", 2147483647},
                         Case{"-1", -1024}}) {
        SCOPED_TRACE(c.text);
        page->EFUseGCDMinSize()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(TavraFolderMng::LoadPreviewWithGCDMinSize(), c.stored);
        // The box stays ticked even when the typed text stores 0; while the window is open the
        // tick doesn't follow the number, it is derived from it at the next opening.
        EXPECT_TRUE(page->CBUseCGDMinSize()->isChecked());
    }
    // A field above 1 KB keeps its number when the box is ticked again.
    page->EFUseGCDMinSize()->setText(QStringLiteral("500"));
    // Unticking replaces the 500 with "0" and disables the field, so the next two lines enable it
    // and put 500 back by hand. That is the one way here to reach a tick with a number already in
    // the field; 500 * 1024 = 512000 is then stored in place of the 3072 default.
    page->CBUseCGDMinSize()->setChecked(false);
    page->EFUseGCDMinSize()->setEnabled(true);
    page->EFUseGCDMinSize()->setText(QStringLiteral("500"));
    page->CBUseCGDMinSize()->setChecked(true);
    EXPECT_EQ(page->EFUseGCDMinSize()->text(), QStringLiteral("500"));
    EXPECT_EQ(TavraFolderMng::LoadPreviewWithGCDMinSize(), 512000);
}

// The tick of the update box is derived from the interval: above 0 is ticked, 0 or less is not.
// The number itself is shown and stored as it is, negative ones included, unlike the pickup term,
// which is raised to 1.
TEST_F(PrefsAdvancedPageTest, TheIntervalStoresTheTypedNumberWithoutLimits) {
    struct Case {
        int32_t stored;
        bool ticked;
        const char* shown;
    };
    for (const auto order : BothOrders()) {
        for (const Case c : {Case{0, false, "0"}, Case{-3, false, "-3"}, Case{14, true, "14"}}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(order) << " " << c.stored);
            verCheck->interval = c.stored;
            // The recorder is shared by all rounds of the loop, so its list is emptied before each
            // window is built; whatever it holds afterwards was written by that opening.
            verCheck->writes.clear();
            const auto window = Build(order);
            PrefsAdvancedPage* page = window->AdvancedPage();
            EXPECT_EQ(page->CBCheckUpdate()->isChecked(), c.ticked);
            EXPECT_EQ(page->EFVerCheckInterval()->text(), QString::fromLatin1(c.shown));
            // An unticked box disables the field but doesn't blank it: a stored -3 still reads
            // "-3".
            EXPECT_EQ(page->EFVerCheckInterval()->isEnabled(), c.ticked);
            EXPECT_TRUE(verCheck->writes.empty());
        }
    }
    // From 0: ticking keeps 0 until a number is typed into the now enabled field.
    verCheck->interval = 0;
    const auto window = Build();
    PrefsAdvancedPage* page = window->AdvancedPage();
    // Ticking stores the number in the field, here "0", so the interval stays 0 although the box
    // is now on. The field is enabled by the tick and not by the number, otherwise no number could
    // be typed.
    page->CBCheckUpdate()->setChecked(true);
    EXPECT_EQ(verCheck->interval, 0);
    EXPECT_TRUE(page->EFVerCheckInterval()->isEnabled());
    struct Typed {
        const char* text;
        int32_t stored;
    };
    // Text that is no number counts as 0 and too large a number ends at 2147483647. "3" has to
    // come last: it stays in the field, and the steps after the loop expect it to be shown and
    // stored again.
    for (const Typed t : {Typed{"letters", 0}, Typed{"", 0}, Typed{"-5", -5}, Typed{"99999999999", 2147483647}, Typed{"3", 3}}) {
        SCOPED_TRACE(t.text);
        page->EFVerCheckInterval()->setText(QString::fromLatin1(t.text));
        EXPECT_EQ(verCheck->interval, t.stored);
    }
    // Unticking stores 0 and keeps the text; ticking again stores it.
    page->CBCheckUpdate()->setChecked(false);
    // 0 is the stored form of "don't check", so the typed 3 now lives in the field alone. If
    // unticking cleared the text, the next tick would have nothing to store.
    EXPECT_EQ(verCheck->interval, 0);
    EXPECT_FALSE(page->EFVerCheckInterval()->isEnabled());
    EXPECT_EQ(page->EFVerCheckInterval()->text(), QStringLiteral("3"));
    page->CBCheckUpdate()->setChecked(true);
    EXPECT_EQ(verCheck->interval, 3);
}

// The label is filled once, while the window is built, from seconds since the epoch. A time of 0
// or less gives the bare caption without a date.
TEST_F(PrefsAdvancedPageTest, TheLabelShowsTheLastCheckInTheSystemsShortFormsAndTheButtonChecks) {
    const double when = 1'700'000'000;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    // The expected text is put together with the system locale and local time instead of being
    // spelled out, because the short forms and the time zone differ from machine to machine.
    const QString expected = QStringLiteral("最終確認日時：") + QLocale::system().toString(at.date(), QLocale::ShortFormat) +
                             QLatin1Char(' ') + QLocale::system().toString(at.time(), QLocale::ShortFormat);
    struct Case {
        double seconds;
        QString text;
    };
    // The dated case is last so that lastCheck still holds it for the window built after the loop.
    for (const Case& c : {Case{0, QStringLiteral("最終確認日時：")}, Case{-10, QStringLiteral("最終確認日時：")}, Case{when, expected}}) {
        SCOPED_TRACE(c.seconds);
        verCheck->lastCheck = c.seconds;
        const auto window = Build();
        EXPECT_EQ(window->AdvancedPage()->STLastVerCheck()->text(), c.text);
    }
    const auto window = Build();
    // Two clicks must give two checks: the button neither swallows the second one nor stays
    // disabled after the first.
    window->AdvancedPage()->PushButton4()->click();
    window->AdvancedPage()->PushButton4()->click();
    // An assertion that ends the test on failure, because the next line reads checks[0].
    ASSERT_EQ(verCheck->checks.size(), 2u);
    EXPECT_EQ(verCheck->checks[0], std::make_pair(true, true));
    // The label keeps what it showed at opening.
    verCheck->lastCheck = when + 86400;
    // lastCheck has moved on by 86400 seconds, one day, yet the text is the old one: the open
    // window doesn't read the time again.
    EXPECT_EQ(window->AdvancedPage()->STLastVerCheck()->text(), expected);
}

// These controls are built and wired though the user can't reach them, so the test drives them
// through Hidden(). The first half proves that they show the stored settings, the second that a
// change is written at once.
TEST_F(PrefsAdvancedPageTest, HiddenControlsShowTheirSettingsWithoutWritingAndWriteWhenChanged) {
    // The setting is a 64-bit byte count while the slider counts MB: 300 * 1048576 bytes is shown
    // as 300.
    CPicMng::SetMaxMemSizeByte(int64_t{300} * 1048576);
    TavraFolderMng::SetPICTResourcePreviewSize(200);
    FolderViewerMng::SetOpeningAnimationType(0);
    const auto window = Build();
    PrefsHiddenControls* hidden = window->Hidden();
    EXPECT_TRUE(hidden->CheckBox8()->isChecked());
    EXPECT_EQ(hidden->Slider1()->value(), 300);
    EXPECT_EQ(hidden->PageHigh_STMemSize()->text(), QStringLiteral("300 MB"));
    EXPECT_EQ(hidden->Slider2()->value(), 200);
    EXPECT_EQ(hidden->PageHigh_STThumbSize()->text(), QStringLiteral("200 pixel"));
    EXPECT_EQ(hidden->PopupMenu1()->currentIndex(), 0);
    EXPECT_TRUE(hidden->CheckBox1()->isChecked());
    EXPECT_FALSE(hidden->CheckBox7()->isChecked());
    EXPECT_TRUE(hidden->CheckBox7()->isEnabled());
    // This box works the other way round from its setting: ticked means that overwriting is off,
    // so unticking it below turns ShouldEnableOverWriteExifPhoto() on.
    EXPECT_TRUE(hidden->PagePict_Edit_SavePhoto()->isChecked());
    EXPECT_EQ(hidden->PushButton2()->text(), QStringLiteral("詳細を表示"));

    hidden->Slider1()->setValue(512);
    EXPECT_EQ(CPicMng::GetMaxMemSizeByte(), int64_t{512} * 1048576);
    EXPECT_EQ(hidden->PageHigh_STMemSize()->text(), QStringLiteral("512 MB"));
    hidden->Slider2()->setValue(64);
    EXPECT_EQ(TavraFolderMng::PICTResourcePreviewSize(), 64);
    struct Row {
        int row;
        bool create;
        bool load;
    };
    // One row stands for two settings: 1 turns both on, 2 turns both off, 0 loads without
    // creating. Row 0 comes last because the popup opens on it, and choosing the current row would
    // send no change.
    for (const Row r : {Row{1, true, true}, Row{2, false, false}, Row{0, false, true}}) {
        SCOPED_TRACE(r.row);
        hidden->PopupMenu1()->setCurrentIndex(r.row);
        EXPECT_EQ(FolderViewerMng::ShouldCreatePreviewResource(), r.create);
        EXPECT_EQ(FolderViewerMng::ShouldLoadPreviewFromDataFork(), r.load);
    }
    hidden->CheckBox1()->setChecked(false);
    EXPECT_FALSE(FolderViewerMng::ShouldLoadPDF());
    hidden->CheckBox7()->setChecked(true);
    // The animation setting is a number, not a flag: the box opens unticked for type 0, and
    // ticking it stores 1.
    EXPECT_EQ(FolderViewerMng::OpeningAnimationType(), 1);
    hidden->PagePict_Edit_SavePhoto()->setChecked(false);
    EXPECT_TRUE(PVTPref::ShouldEnableOverWriteExifPhoto());
    hidden->PagePict_Edit_ModifExif()->setChecked(true);
    EXPECT_TRUE(PVTPref::ShouldModifyExif());
    // The edit box reaches across pages: besides storing its flag it disables the undo field on
    // the picture page.
    hidden->CheckBox8()->setChecked(false);
    EXPECT_FALSE(PVTPref::ShouldEnableEdit());
    EXPECT_FALSE(window->PicturePage()->PagePict_Edit_MaxUndo()->isEnabled());
    // "詳細を表示" shows the cache window; no control out of sight ever shows.
    hidden->PushButton2()->click();
    // Ends the test on failure, since the lines below use the pointer.
    ASSERT_NE(WinCPicViewer::Current(), nullptr);
    EXPECT_TRUE(WinCPicViewer::Current()->isVisible());
    WinCPicViewer::Current()->close();
    // isHidden() asks for the control's own state. isVisible() would also be false for an ordinary
    // control whose window hasn't been shown, and so would prove nothing.
    EXPECT_TRUE(hidden->Slider1()->isHidden());
}

}  // namespace
