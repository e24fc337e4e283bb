/*
 * Builds one settings page and ties its controls to values held by PVTPref. Open methods copy a
 * stored value into a control, and change methods write the control's value back at once, with no
 * enabled test between them. The first check box also decides whether the three tab controls are
 * enabled, and each of those reads the same setting again in its own Open method. A change of tab
 * size goes further and updates the layout of picture windows found through PVTDB.
 */
#include "prefswindow/PrefsPicturePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTStrip.h"
#include "prefswindow/PrefsNumber.h"
#include "prefswindow/PrefsWidgets.h"

using namespace PrefsWidgets;

namespace {
constexpr double kPictMaxTabs = 30;
// The caption beside the undo field states this limit as text (最大10回), so the two must change
// together.
constexpr double kPictMaxUndo = 10;
}  // namespace

PrefsPicturePage::PrefsPicturePage(QWidget* parent) : PrefsPage(parent) {
    m_title = Label(this, QStringLiteral("画像表示・編集"), kTitleSize, QRect(20, 14, 380, 20));
    Label(this,
          QStringLiteral("画像の表示方法および編集機能に関して設定します。") + QChar(13) +
              QStringLiteral("タブ表示を利用した場合、画像は原則一つのウインドウ上に表示されます。"
                             "別なウインドウで画像を表示したい場合には、タブをウインドウの外にドラッグします。"),
          kDescriptionSize, QRect(20, 40, 390, 44), true);
    HLine(this, QRect(20, 90, 385, 2));
    m_checkBox5 = CheckBox(this, QStringLiteral("タブ表示を利用する"), kCaptionSize, QRect(20, 102, 380, 20));
    Label(this, QStringLiteral("１ウインドウあたりの最大タブ数："), kCaptionSize, QRect(40, 130, 200, 18));
    m_maxTabCount = Field(this, kCaptionSize, QRect(240, 127, 50, 22));
    Label(this, QStringLiteral("タブの大きさ："), kCaptionSize, QRect(40, 160, 120, 18));
    // Row 0 stands for tab size 0 and row 1 for size 1; the Open and change methods rely on this
    // order.
    m_popSize = Popup(this, {QStringLiteral("大（状態表示あり）"), QStringLiteral("小（状態表示なし）")}, kCaptionSize,
                      QRect(150, 156, 180, 26));
    m_tabHide = CheckBox(this, QStringLiteral("タブが一つだけの時は表示しない"), kCaptionSize, QRect(40, 188, 360, 20));
    Label(this, QStringLiteral("画像編集："), kCaptionSize, QRect(20, 222, 200, 18));
    Label(this, QStringLiteral("最大取り消し回数："), kCaptionSize, QRect(40, 250, 120, 18));
    m_maxUndo = Field(this, kCaptionSize, QRect(160, 247, 40, 22));
    Label(this, QStringLiteral("回（最大10回）"), kCaptionSize, QRect(206, 250, 120, 18));
    m_multiTask = CheckBox(this, QStringLiteral("複数画像を別スレッドで同時編集"), kCaptionSize, QRect(40, 276, 360, 20));

    // Connected after the controls are filled, so building the page stores nothing; for example, a
    // combo box selects its first row by itself when rows are added.
    connect(m_checkBox5, &QCheckBox::toggled, this, [this] { CheckBox5_Action(); });
    connect(m_maxTabCount, &QLineEdit::textChanged, this, [this] { PagePict_Tab_EFMaxTabCount_TextChange(); });
    connect(m_popSize, &QComboBox::currentIndexChanged, this, [this] { PagePict_Tab_PopSize_Change(); });
    connect(m_tabHide, &QCheckBox::toggled, this, [this] { PagePict_Tab_Hide_Action(); });
    connect(m_maxUndo, &QLineEdit::textChanged, this, [this] { PagePict_Edit_MaxUndo_TextChange(); });
    connect(m_multiTask, &QCheckBox::toggled, this, [this] { PagePict_Edit_MultiTask_Action(); });
}

void PrefsPicturePage::AddOpenSteps(std::vector<Step>& steps) {
    steps.push_back([this] { CheckBox5_Open(); });
    steps.push_back([this] { PagePict_Tab_EFMaxTabCount_Open(); });
    steps.push_back([this] { PagePict_Tab_PopSize_Open(); });
    steps.push_back([this] { PagePict_Tab_Hide_Open(); });
    steps.push_back([this] { PagePict_Edit_MaxUndo_Open(); });
    steps.push_back([this] { PagePict_Edit_MultiTask_Open(); });
}

int PrefsPicturePage::SetTabSizeAndLayOut(int32_t size) {
    // Any size other than 0 becomes 1, so 2 or -1 is stored as 1.
    const int32_t newSize = size == 0 ? 0 : 1;
    if (newSize == PVTPref::TabSize()) return 0;
    // Stored before the loop, so the new size is already in place when the windows update their
    // layout.
    PVTPref::SetTabSize(newSize);
    int laidOut = 0;
    for (int32_t i = 0; i < PVTDB::PVTDB_CountPanel(); ++i) {
        PVTStrip* strip = PVTDB::PVTDB_GetPanelAtIndex(i);
        if (!strip) continue;
        if (PVTWindow* window = strip->StripWindow()) {
            window->UpdateLayout();
            ++laidOut;
        }
    }
    // 0 means either that the size was unchanged or that no strip had a window.
    return laidOut;
}

// setChecked emits toggled only when the state changes. If the box is already unchecked and the
// setting is off, CheckBox5_Action does not run, so the tab controls set their enabled state in
// their own Open methods.
void PrefsPicturePage::CheckBox5_Open() { m_checkBox5->setChecked(PVTPref::ShouldUseTab()); }

// Turning tabs off only disables the dependent controls; their stored values stay as they are.
void PrefsPicturePage::CheckBox5_Action() {
    const bool on = m_checkBox5->isChecked();
    PVTPref::SetShouldUseTab(on);
    m_maxTabCount->setEnabled(on);
    m_tabHide->setEnabled(on);
    m_popSize->setEnabled(on);
}

void PrefsPicturePage::PagePict_Tab_EFMaxTabCount_Open() {
    // If the text changes, this stores the value again through the limits: a stored 50 becomes 30
    // just by being shown.
    m_maxTabCount->setText(QString::number(PVTPref::MaxTabCountPerWindow()));
    m_maxTabCount->setEnabled(PVTPref::ShouldUseTab());
}

void PrefsPicturePage::PagePict_Tab_EFMaxTabCount_TextChange() {
    PVTPref::SetMaxTabCountPerWindow(PrefsNumber::Limited(m_maxTabCount->text(), 1, kPictMaxTabs));
}

void PrefsPicturePage::PagePict_Tab_PopSize_Open() {
    m_popSize->setEnabled(PVTPref::ShouldUseTab());
    // When TabSize() is 1, moving from row 0 to row 1 calls SetTabSizeAndLayOut(1), which finds no
    // difference and returns before any layout.
    m_popSize->setCurrentIndex(PVTPref::TabSize() == 0 ? 0 : 1);
}

void PrefsPicturePage::PagePict_Tab_PopSize_Change() { SetTabSizeAndLayOut(m_popSize->currentIndex() == 0 ? 0 : 1); }

void PrefsPicturePage::PagePict_Tab_Hide_Open() {
    m_tabHide->setEnabled(PVTPref::ShouldUseTab());
    m_tabHide->setChecked(PVTPref::ShouldHidePanelWhenTabCountIs1());
}

void PrefsPicturePage::PagePict_Tab_Hide_Action() { PVTPref::SetShouldHidePanelWhenTabCountIs1(m_tabHide->isChecked()); }

void PrefsPicturePage::PagePict_Edit_MaxUndo_Open() {
    m_maxUndo->setText(QString::number(PVTPref::MaxUndoCount()));
}

void PrefsPicturePage::PagePict_Edit_MaxUndo_TextChange() {
    // Each edit is stored at once: typing 25 stores 2, then 10, the upper limit.
    PVTPref::SetMaxUndoCount(PrefsNumber::Limited(m_maxUndo->text(), 1, kPictMaxUndo));
}

void PrefsPicturePage::PagePict_Edit_MultiTask_Open() { m_multiTask->setChecked(PVTPref::ShouldUseMultiThread()); }

void PrefsPicturePage::PagePict_Edit_MultiTask_Action() { PVTPref::SetShouldUseMultiThread(m_multiTask->isChecked()); }
