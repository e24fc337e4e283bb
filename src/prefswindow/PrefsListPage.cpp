/*
 * Builds the list-view page and ties its filter popup and check boxes to TavraFolderMng and
 * FolderViewerMng; the home folder cell is left to PrefsHomeCanvas. The filter is stored as a text
 * tag, not a row number: the Open step attaches the tags to the rows and selects the matching one,
 * and the change handler reads the tag back from the chosen row. The handlers of the popup,
 * CheckBox13 and CheckBox12 store nothing while their control is disabled, so a value can be shown
 * without being written.
 */
#include "prefswindow/PrefsListPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "foundation/ModMessage.h"
#include "model/TavraFolderMng.h"
#include "prefswindow/PrefsHomeCanvas.h"
#include "prefswindow/PrefsWidgets.h"
#include "viewers/FolderViewerMng.h"

using namespace PrefsWidgets;

namespace {
// Used only for the wording of RecursiveMessage; changing it here does not change where loading
// stops.
constexpr int kListRecursiveLimit = 5000;
}

// A tag's position is its row, so this order must match the captions given to the popup in the
// constructor: index 4, "recursive", belongs to the fifth caption. The tags are also the stored
// values, so a renamed tag no longer matches a setting saved under the old one.
QStringList PrefsListPage::FilterTags() {
    return {QStringLiteral("default"), QStringLiteral("imgAndFolder"), QStringLiteral("img"),
            QStringLiteral("file"), QStringLiteral("recursive"), QStringLiteral("invisible")};
}

QString PrefsListPage::RecursiveMessage() {
    return QStringLiteral("下位フォルダも含めた読み込みを有効にしました") + QChar(13) + QChar(13) +
           QStringLiteral("このオプションを使用すると、フォルダを開く際に時間が掛かることがあります。また、画像ファイルが") +
           QString::number(kListRecursiveLimit) + QStringLiteral("項目を越えると読み込みを打ち切ります。");
}

PrefsListPage::PrefsListPage(QWidget* parent) : PrefsPage(parent) {
    m_title = Label(this, QStringLiteral("一覧表示"), kTitleSize, QRect(20, 14, 380, 20));
    Label(this,
          QStringLiteral("フォルダ一覧ウインドウの表示方法等を設定します。") + QChar(13) +
              QStringLiteral("この設定は「ピックアップウインドウ」の表示にも適用されます。"),
          kDescriptionSize, QRect(20, 40, 390, 30));
    HLine(this, QRect(20, 74, 385, 2));
    Label(this, QStringLiteral("ホームフォルダ："), kCaptionSize, QRect(20, 86, 200, 18));
    m_canHome = new PrefsHomeCanvas(this);
    m_canHome->setGeometry(30, 108, 100, 74);
    Label(this,
          QStringLiteral("タヴラで新規にウインドウを開いた時および「移動」メニューから「ホーム」を選択した時に表示するフォルダです。"
                         "ホームに指定したいフォルダを左の欄にドロップします。"),
          kDescriptionSize, QRect(142, 112, 262, 66), true);
    Label(this, QStringLiteral("フィルタ（試行中）："), kCaptionSize, QRect(20, 198, 130, 18));
    m_popupMenu2 = Popup(this,
                         {QStringLiteral("全てのファイルとフォルダ"), QStringLiteral("画像とフォルダ"),
                          QStringLiteral("画像のみ"), QStringLiteral("ファイルのみ"),
                          QStringLiteral("下位フォルダも含めた全ての画像"), QStringLiteral("不可視項目も含めた全て")},
                         kSystemSize, QRect(150, 194, 250, 26));
    Label(this,
          QStringLiteral("一覧に表示するファイル・フォルダの種類を設定します。この設定変更は次にフォルダを開く時から有効です。"),
          kDescriptionSize, QRect(30, 224, 375, 30), true);
    Label(this, QStringLiteral("オプション設定："), kCaptionSize, QRect(20, 264, 200, 18));
    m_checkBox13 = CheckBox(this, QStringLiteral("画像以外のサムネイルを読み込まない"), kCaptionSize, QRect(30, 286, 370, 20));
    m_checkBox13->setEnabled(false);
    m_checkBox12 = CheckBox(this, QStringLiteral("スプリングフォルダを使用する"), kCaptionSize, QRect(30, 308, 370, 20));
    m_checkBox12->setEnabled(false);
    m_checkBox2 = CheckBox(this, QStringLiteral("終了時に状態を保存する"), kCaptionSize, QRect(30, 330, 370, 20));

    // Connected after the popup has its rows, so filling it stores no filter.
    connect(m_popupMenu2, &QComboBox::currentIndexChanged, this, [this] { PopupMenu2_Change(); });
    connect(m_checkBox13, &QCheckBox::toggled, this, [this] { CheckBox13_Action(); });
    connect(m_checkBox12, &QCheckBox::toggled, this, [this] { CheckBox12_Action(); });
    connect(m_checkBox2, &QCheckBox::toggled, this, [this] { CheckBox2_Action(); });
}

void PrefsListPage::AddOpenSteps(std::vector<Step>& steps) {
    steps.push_back([this] { m_canHome->Open(); });
    steps.push_back([this] { PopupMenu2_Open(); });
    steps.push_back([this] { CheckBox13_Open(); });
    steps.push_back([this] { CheckBox12_Open(); });
    steps.push_back([this] { CheckBox2_Open(); });
}

void PrefsListPage::PopupMenu2_Open() {
    const QStringList tags = FilterTags();
    // The tags must be attached before the user can choose a row, since PopupMenu2_Change reads
    // the tag from the row's data.
    for (int row = 0; row < tags.size(); ++row) m_popupMenu2->setItemData(row, tags.at(row));
    // The list is captured by reference, so the function has to run before this method returns.
    GuardedOpen(m_popupMenu2, [this, &tags] {
        for (int row = 0; row < tags.size(); ++row) {
            // Case is ignored, so a stored "IMG" selects row 2. If no tag matches, the popup keeps
            // its current row and the setting is not touched.
            if (tags.at(row).compare(TavraFolderMng::LoaderType(), Qt::CaseInsensitive) == 0) {
                m_popupMenu2->setCurrentIndex(row);
                break;
            }
        }
    });
}

// A row of -1 means nothing is selected and there is no tag to store.
void PrefsListPage::PopupMenu2_Change() {
    if (!m_popupMenu2->isEnabled() || m_popupMenu2->currentIndex() < 0) return;
    const QString tag = m_popupMenu2->currentData().toString();
    TavraFolderMng::SetLoaderType(tag);
    // The filter is already stored when the message appears, so the message informs and does not
    // ask. Opening the window with this filter set does not show it, because the enabled test
    // above returns first.
    if (tag.compare(QStringLiteral("recursive"), Qt::CaseInsensitive) == 0)
        ModMessage::Msg_ShowMessage(RecursiveMessage(), QString(), QStringLiteral("OK"), QString(), 0);
}

void PrefsListPage::CheckBox13_Open() {
    GuardedOpen(m_checkBox13, [this] { m_checkBox13->setChecked(FolderViewerMng::ShouldSkipViewNonImgThumb()); });
}

// The enabled test tells a user's click from the stored value being shown.
void PrefsListPage::CheckBox13_Action() {
    if (m_checkBox13->isEnabled()) FolderViewerMng::SetShouldSkipViewNonImgThumb(m_checkBox13->isChecked());
}

// Needs the box still disabled, as the constructor leaves it; on an enabled box setChecked could
// reach the handler's store.
void PrefsListPage::CheckBox12_Open() {
    // Defined disabled: the value goes in while it still is, then the box is enabled.
    m_checkBox12->setChecked(FolderViewerMng::ShouldUseSpringFolder());
    m_checkBox12->setEnabled(true);
}

void PrefsListPage::CheckBox12_Action() {
    if (m_checkBox12->isEnabled()) FolderViewerMng::SetShouldUseSpringFolder(m_checkBox12->isChecked());
}

// No guard is needed here: if showing the value toggles the box, the handler stores the same value
// that was just read.
void PrefsListPage::CheckBox2_Open() { m_checkBox2->setChecked(FolderViewerMng::ShouldSaveViewerStates()); }

void PrefsListPage::CheckBox2_Action() { FolderViewerMng::SetShouldSaveViewerStates(m_checkBox2->isChecked()); }
