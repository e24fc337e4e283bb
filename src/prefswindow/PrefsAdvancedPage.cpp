/*
 * Builds the advanced preferences page and carries values both ways between its controls and
 * PVTPref, TavraFolderMng and PrefsVerCheck. The constructor lays out the controls and connects
 * their change signals, AddOpenSteps queues the methods that show the stored values, and AfterOpen
 * settles which preview controls are enabled. Qt sends toggled and textChanged for changes made by
 * code too, so the handlers of the guarded controls take a disabled control as the sign that a
 * value is merely being shown, and store nothing.
 */
#include "prefswindow/PrefsAdvancedPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cmath>

#include "model/TavraFolderMng.h"
#include "picturewindow/PVTPref.h"
#include "prefswindow/PrefsNumber.h"
#include "prefswindow/PrefsVerCheck.h"
#include "prefswindow/PrefsWidgets.h"

using namespace PrefsWidgets;

namespace {
// A double, so a typed size is scaled in floating point and only then held to the Int32 range:
// 3000000 gives 3072000000, which is stored as 2147483647.
constexpr double kAdvKilo = 1024;
// Put into the size field when the minimum is switched on with 1 or less in it; stored as 3145728
// bytes.
const char* const kAdvDefaultKilo = "3072";
}  // namespace

PrefsAdvancedPage::PrefsAdvancedPage(QWidget* parent) : PrefsPage(parent) {
    m_title = Label(this, QStringLiteral("高度な設定"), kTitleSize, QRect(20, 14, 380, 20));
    HLine(this, QRect(20, 40, 385, 2));
    m_useDefaultOpen = CheckBox(this, QStringLiteral("画像の展開にQuickTimeを使用する（互換用/低速）"), kCaptionSize,
                                QRect(20, 52, 385, 20));
    Label(this,
          QStringLiteral("タヴラ4は標準で画像の展開にCoreGraphicsを使用します。PICT形式など古いフォーマットのファイルが"
                         "表示できない場合には、一時的にこのオプションを使用してQuickTimeによる展開を利用して下さい。"),
          kExplanationSize, QRect(40, 74, 365, 46), true);
    m_useGCD = CheckBox(this, QStringLiteral("一覧のプレビューにGCDを使用する（OS10.6以降）"), kCaptionSize,
                        QRect(20, 128, 385, 20));
    m_useGCDMinSize = CheckBox(this, QStringLiteral("大きなファイルのみ："), kCaptionSize, QRect(40, 152, 150, 20));
    m_gcdMinSize = Field(this, kSystemSize, QRect(190, 150, 70, 22), true);
    m_gcdMinSize->setText(QStringLiteral("1024"));
    m_gcdSizeUnit = Label(this, QStringLiteral("KB以上"), kSystemSize, QRect(266, 153, 80, 18));
    Label(this,
          QStringLiteral("MacOS10.6(SnowLepard)以降を使用している場合、このオプションを使用する事でより高速・スムーズに"
                         "一覧の表示ができるようになります。動作が不安定になったりコンピュータ全体の負荷を下げたい場合には"
                         "チェックをOFFにして下さい。"),
          kExplanationSize, QRect(40, 178, 365, 62), true);
    m_checkUpdate = CheckBox(this, QStringLiteral("定期的に最新バージョンをチェックする"), kCaptionSize,
                             QRect(20, 250, 385, 20));
    Label(this, QStringLiteral("チェック間隔："), kSystemSize, QRect(40, 279, 100, 18));
    m_interval = Field(this, kSystemSize, QRect(140, 276, 50, 22), true);
    Label(this, QStringLiteral("日毎"), kSystemSize, QRect(196, 279, 50, 18));
    m_checkNow = Button(this, QStringLiteral("今すぐ確認"), kSystemSize, QRect(290, 273, 110, 28));
    m_lastCheck = Label(this, QStringLiteral("最終確認日時："), kExplanationSize, QRect(40, 306, 365, 18));

    // Connected only after the starting text is in place, so the 1024 set above reaches no handler
    // and stores nothing.
    connect(m_useDefaultOpen, &QCheckBox::toggled, this, [this] { CBUseDefaultOpenAsPicture_Action(); });
    connect(m_useGCD, &QCheckBox::toggled, this, [this] { CBUseCGDForPreviewLoad_Action(); });
    connect(m_useGCDMinSize, &QCheckBox::toggled, this, [this] { CBUseCGDMinSize_Action(); });
    connect(m_gcdMinSize, &QLineEdit::textChanged, this, [this] { EFUseGCDMinSize_TextChange(); });
    connect(m_checkUpdate, &QCheckBox::toggled, this, [this] { CBCheckUpdate_Action(); });
    connect(m_interval, &QLineEdit::textChanged, this, [this] { EFVerCheckInterval_TextChange(); });
    connect(m_checkNow, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
}

// Only queues the steps; no setting is read until they are run. Each step captures this, so the
// page must still exist then.
void PrefsAdvancedPage::AddOpenSteps(std::vector<Step>& steps) {
    steps.push_back([this] { CBUseDefaultOpenAsPicture_Open(); });
    steps.push_back([this] { CBCheckUpdate_Open(); });
    steps.push_back([this] { EFVerCheckInterval_Open(); });
    steps.push_back([this] { STLastVerCheck_Open(); });
    steps.push_back([this] { CBUseCGDForPreviewLoad_Open(); });
    steps.push_back([this] { CBUseCGDMinSize_Open(); });
    steps.push_back([this] { EFUseGCDMinSize_Open(); });
}

// EFUseGCDMinSize_Open enables the size field from the stored size alone, without looking at the
// GCD box. Running the rule after all steps leaves the field enabled only if both boxes are
// ticked, whatever order the steps ran in.
void PrefsAdvancedPage::AfterOpen() { ApplyGCDEnabling(); }

QString PrefsAdvancedPage::LastCheckText(double seconds) {
    QString text = QStringLiteral("最終確認日時：");
    // The negated comparison also catches not-a-number, for which "greater than 0" is false.
    if (!(seconds > 0)) return text;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)));
    const QLocale locale = QLocale::system();
    return text + locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), QLocale::ShortFormat);
}

// Rounding up keeps a small size from showing as 0: 1 byte and 1024 bytes both give "1", 1025
// gives "2". The text can therefore stand for more than is stored.
QString PrefsAdvancedPage::KiloText(int32_t bytes) {
    return QString::number(static_cast<qint64>(std::ceil(static_cast<double>(bytes) / kAdvKilo)));
}

// Changes no values: setEnabled sends neither toggled nor textChanged, so the tick, the text and
// the stored minimum survive GCD being switched off and are there when it is switched on again.
void PrefsAdvancedPage::ApplyGCDEnabling() {
    const bool gcd = m_useGCD->isChecked();
    m_useGCDMinSize->setEnabled(gcd);
    m_gcdSizeUnit->setEnabled(gcd);
    m_gcdMinSize->setEnabled(gcd && m_useGCDMinSize->isChecked());
}

// setChecked sends toggled only if the state changes; the handler then stores the value just read,
// so the setting stays as it was.
void PrefsAdvancedPage::CBUseDefaultOpenAsPicture_Open() {
    m_useDefaultOpen->setChecked(PVTPref::ShouldUseDefaultOpenAsPicture());
}

void PrefsAdvancedPage::CBUseDefaultOpenAsPicture_Action() {
    PVTPref::SetShouldUseDefaultOpenAsPicture(m_useDefaultOpen->isChecked());
}

void PrefsAdvancedPage::CBUseCGDForPreviewLoad_Open() {
    GuardedOpen(m_useGCD, [this] { m_useGCD->setChecked(TavraFolderMng::LoadPreviewWithGCD()); });
}

void PrefsAdvancedPage::CBUseCGDForPreviewLoad_Action() {
    if (!m_useGCD->isEnabled()) return;
    TavraFolderMng::SetLoadPreviewWithGCD(m_useGCD->isChecked());
    ApplyGCDEnabling();
}

// There is no separate on/off setting for the minimum: 0 bytes stands for off, so the tick is
// derived from the size.
void PrefsAdvancedPage::CBUseCGDMinSize_Open() {
    GuardedOpen(m_useGCDMinSize, [this] { m_useGCDMinSize->setChecked(TavraFolderMng::LoadPreviewWithGCDMinSize() > 0); });
}

void PrefsAdvancedPage::CBUseCGDMinSize_Action() {
    if (!m_useGCDMinSize->isEnabled()) return;
    if (!m_useGCDMinSize->isChecked()) {
        TavraFolderMng::SetLoadPreviewWithGCDMinSize(0);
        // Disabled before the text changes, or the text handler would take the "0" for typed
        // input.
        m_gcdMinSize->setEnabled(false);
        m_gcdMinSize->setText(QStringLiteral("0"));
        return;
    }
    m_gcdMinSize->setEnabled(true);
    // The "0" left by unticking is replaced by the default, while 2 or more is kept. A replaced
    // text is already stored by the text handler, since the field is enabled by now; the store
    // below is needed when the text stays as it is.
    if (PrefsNumber::FieldNumber(m_gcdMinSize->text()) <= 1) m_gcdMinSize->setText(QLatin1String(kAdvDefaultKilo));
    TavraFolderMng::SetLoadPreviewWithGCDMinSize(PrefsNumber::Scaled(m_gcdMinSize->text(), kAdvKilo));
}

// The field is disabled while the text goes in, because the rounded figure must not be written
// back: 1025 bytes shows as 2 and would become 2048.
void PrefsAdvancedPage::EFUseGCDMinSize_Open() {
    m_gcdMinSize->setEnabled(false);
    m_gcdMinSize->setText(KiloText(TavraFolderMng::LoadPreviewWithGCDMinSize()));
    m_gcdMinSize->setEnabled(TavraFolderMng::LoadPreviewWithGCDMinSize() > 0);
}

// Every edit is stored at once, not at the end of typing: entering 512 into an empty field stores
// 5120, 52224 and then 524288 bytes. An empty field stores 0.
void PrefsAdvancedPage::EFUseGCDMinSize_TextChange() {
    if (m_gcdMinSize->isEnabled())
        TavraFolderMng::SetLoadPreviewWithGCDMinSize(PrefsNumber::Scaled(m_gcdMinSize->text(), kAdvKilo));
}

void PrefsAdvancedPage::CBCheckUpdate_Open() {
    GuardedOpen(m_checkUpdate, [this] { m_checkUpdate->setChecked(PrefsVerCheck::Current()->CheckIntervalDay() > 0); });
}

void PrefsAdvancedPage::CBCheckUpdate_Action() {
    if (!m_checkUpdate->isEnabled()) return;
    const bool on = m_checkUpdate->isChecked();
    // The interval doubles as the on/off state, 0 being off. The field's text is left alone: with
    // 7 in it, unticking stores 0 and ticking again stores 7.
    PrefsVerCheck::Current()->SetCheckIntervalDay(on ? PrefsNumber::WholeInt32(PrefsNumber::FieldNumber(m_interval->text())) : 0);
    m_interval->setEnabled(on);
}

// The field is enabled by the same test that ticks the box in CBCheckUpdate_Open, an interval
// above 0, so the two agree whichever step runs first.
void PrefsAdvancedPage::EFVerCheckInterval_Open() {
    const int32_t interval = PrefsVerCheck::Current()->CheckIntervalDay();
    m_interval->setEnabled(false);
    m_interval->setText(QString::number(interval));
    m_interval->setEnabled(interval > 0);
}

// The fraction is dropped, so "2.9" stores 2; text that begins with no number stores 0.
void PrefsAdvancedPage::EFVerCheckInterval_TextChange() {
    if (m_interval->isEnabled())
        PrefsVerCheck::Current()->SetCheckIntervalDay(PrefsNumber::WholeInt32(PrefsNumber::FieldNumber(m_interval->text())));
}

void PrefsAdvancedPage::STLastVerCheck_Open() {
    m_lastCheck->setText(LastCheckText(PrefsVerCheck::Current()->LastCheckDate()));
}

void PrefsAdvancedPage::PushButton4_Action() { PrefsVerCheck::Current()->CheckNow(true, true); }
