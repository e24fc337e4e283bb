/*
 * Builds one settings page and ties its three controls to values held by TavraPickupMng. Each
 * control has a pair of methods: one shows the stored value inside GuardedOpen, which disables the
 * control for that moment, and one runs on the control's change signal and stores the new value.
 * The storing side tests isEnabled() first, so a signal raised by showing a value ends there. The
 * page keeps no copy of the settings.
 */
#include "prefswindow/PrefsPickupPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <limits>

#include "model/TavraPickupMng.h"
#include "prefswindow/PrefsNumber.h"
#include "prefswindow/PrefsWidgets.h"

using namespace PrefsWidgets;

PrefsPickupPage::PrefsPickupPage(QWidget* parent) : PrefsPage(parent) {
    m_title = Label(this, QStringLiteral("ピックアップ"), kTitleSize, QRect(20, 14, 380, 20));
    Label(this,
          QStringLiteral("ピックアップは好きなファイルやフォルダをドラッグして登録することができるフォルダの一種です。"
                         "ピックアップを利用すると、異なる場所に置かれている複数のファイルを一つのウインドウでまとめて"
                         "取り扱うことができます。"),
          kDescriptionSize, QRect(20, 40, 390, 44), true);
    HLine(this, QRect(20, 90, 385, 2));
    Label(this, QStringLiteral("自動保存期間："), kCaptionSize, QRect(20, 106, 150, 18));
    m_saveTerms = Field(this, kCaptionSize, QRect(170, 103, 50, 22));
    // A provisional text until the Open step shows the stored term. It is set before the connects
    // below because the field is enabled here, and the handler would store 7.
    m_saveTerms->setText(QStringLiteral("7"));
    Label(this, QStringLiteral("日"), kCaptionSize, QRect(226, 106, 40, 18));
    Label(this, QStringLiteral("古いピックアップの処理："), kCaptionSize, QRect(20, 136, 150, 18));
    // The row index is the stored value: choosing the third row stores 2. Reordering the rows
    // would change what settings already stored mean.
    m_removing = Popup(this,
                       {QStringLiteral("確認後、消去"), QStringLiteral("確認後、ゴミ箱へ移動"),
                        QStringLiteral("確認せずに消去"), QStringLiteral("確認せずにゴミ箱へ移動")},
                       kCaptionSize, QRect(170, 132, 200, 26));
    Label(this,
          QStringLiteral("新規に作成されたピックアップは一定期間「作業中のピックアップ」に自動保存されます。"
                         "自動保存期間に関わらず、長期に渡り保存・利用したいピックアップは、「作業中のピックアップ」の外に"
                         "移動して下さい。") +
              QChar(13) + QStringLiteral("「作業中のピックアップ」は「移動」メニューから開くことができます。"),
          kDescriptionSize, QRect(40, 166, 365, 72), true);
    m_enableDrag =
        CheckBox(this, QStringLiteral("ピックアップ項目のドラッグ操作を許可する"), kCaptionSize, QRect(40, 246, 360, 20));
    Label(this,
          QStringLiteral("ピックアップに登録された項目に対する全ての操作は、その登録元の項目に対して行われます。"
                         "ピックアップに不馴れな利用者が誤って「登録解除」のつもりで項目をゴミ箱に捨てる、等の事故を防ぐため"
                         "初期状態ではピックアップ項目のドラッグは許可されていません"),
          kDescriptionSize, QRect(60, 270, 345, 72), true);

    // These signals fire for values set from code as well as for user input, so the handlers
    // depend on their enabled test.
    connect(m_saveTerms, &QLineEdit::textChanged, this, [this] { PagePickup_SaveTerms_TextChange(); });
    connect(m_removing, &QComboBox::currentIndexChanged, this, [this] { PagePickup_RemovingMthod_Change(); });
    connect(m_enableDrag, &QCheckBox::toggled, this, [this] { PagePickup_EnableDrag_Action(); });
}

// The steps capture this, so they must run while the page exists. Each one touches a single
// control, so none relies on another having run.
void PrefsPickupPage::AddOpenSteps(std::vector<Step>& steps) {
    steps.push_back([this] { PagePickup_SaveTerms_Open(); });
    steps.push_back([this] { PagePickup_RemovingMthod_Open(); });
    steps.push_back([this] { PagePickup_EnableDrag_Open(); });
}

void PrefsPickupPage::PagePickup_SaveTerms_Open() {
    GuardedOpen(m_saveTerms, [this] { m_saveTerms->setText(QString::number(TavraPickupMng::AutoSavingTerms())); });
}

void PrefsPickupPage::PagePickup_SaveTerms_TextChange() {
    if (!m_saveTerms->isEnabled()) return;
    // Runs on every edit, not at the end of typing: entering 30 stores 3 first, then 30.
    TavraPickupMng::SetAutoSavingTerms(PrefsNumber::Limited(m_saveTerms->text(), 1, std::numeric_limits<int32_t>::max()));
}

void PrefsPickupPage::PagePickup_RemovingMthod_Open() {
    // A stored method outside the rows (only a file written by other means holds one) shows the
    // first row and stays stored until a row is chosen.
    GuardedOpen(m_removing, [this] {
        const int32_t method = TavraPickupMng::OldPickupRemovingMethod();
        // With four rows, 0 to 3 pass. Without the lower bound, -1 would clear the selection.
        if (method >= 0 && method < m_removing->count()) m_removing->setCurrentIndex(method);
    });
}

void PrefsPickupPage::PagePickup_RemovingMthod_Change() {
    // An index of -1 means that no row is selected and is not stored.
    if (m_removing->isEnabled() && m_removing->currentIndex() >= 0)
        TavraPickupMng::SetOldPickupRemovingMethod(m_removing->currentIndex());
}

void PrefsPickupPage::PagePickup_EnableDrag_Open() {
    GuardedOpen(m_enableDrag, [this] { m_enableDrag->setChecked(TavraPickupMng::IsEnablePickupItemDragging()); });
}

void PrefsPickupPage::PagePickup_EnableDrag_Action() {
    if (m_enableDrag->isEnabled()) TavraPickupMng::SetIsEnablePickupItemDragging(m_enableDrag->isChecked());
}
