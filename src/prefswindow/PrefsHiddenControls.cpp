/*
 * Creates a further set of preference controls directly on the window and links them to PVTPref,
 * CPicMng, TavraFolderMng and FolderViewerMng. Though hidden, they still act: the queued Open
 * steps load stored values into them, and their change signals run handlers that write settings
 * and can grey controls on the picture page. The sliders, the popup and the animation box store
 * only while enabled, which lets an Open method show a value without writing it. The other check
 * boxes have no such test, so showing a value there can only write the same value back.
 */
#include "prefswindow/PrefsHiddenControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

#include "model/TavraFolderMng.h"
#include "picturewindow/PVTPref.h"
#include "prefswindow/PrefsPicturePage.h"
#include "prefswindow/PrefsWidgets.h"
#include "tasks/CPicMng.h"
#include "tasks/WinCPicViewer.h"
#include "viewers/FolderViewerMng.h"

using namespace PrefsWidgets;

namespace {
// 64-bit, because the top of the memory slider gives 4096 × 1048576 = 4294967296 bytes, more than
// 32 bits hold.
constexpr int64_t kHiddenMB = 1048576;

// The parent owns the slider. setRange lifts the value from Qt's initial 0 to the lowest allowed,
// so a new slider already stands at its minimum; the Open methods have to allow for that.
QSlider* HiddenSlider(QWidget* parent, int lowest, int highest, const QRect& place) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(lowest, highest);
    slider->setGeometry(place);
    return slider;
}
}  // namespace

// The window is the QObject parent and deletes this object. The picture page is only pointed to,
// and CheckBox8_Action uses it without a null test, so it must exist whenever CheckBox8 toggles.
PrefsHiddenControls::PrefsHiddenControls(QWidget* window, PrefsPicturePage* picturePage)
    : QObject(window), m_picturePage(picturePage) {
    // Placed to the right of the window's area, where its fixed size never lets them show.
    m_checkBox8 = CheckBox(window, QStringLiteral("画像編集を有効にする"), kCaptionSize, QRect(620, 20, 300, 20));
    m_checkBox8->setChecked(true);
    m_savePhoto = CheckBox(window, QStringLiteral("カメラの写真を上書きする前に警告する"), kCaptionSize, QRect(640, 44, 300, 20));
    m_modifExif = CheckBox(window, QStringLiteral("Exif情報を修正する"), kCaptionSize, QRect(640, 68, 300, 20));
    Label(window, QStringLiteral("画像メモリ："), kExplanationSize, QRect(620, 100, 100, 18));
    m_slider1 = HiddenSlider(window, kMinMemMB, kMaxMemMB, QRect(720, 100, 160, 20));
    m_memSize = Label(window, QString(), kExplanationSize, QRect(890, 100, 90, 18));
    m_pushButton2 = Button(window, QStringLiteral("詳細を表示"), kCaptionSize, QRect(720, 124, 120, 26));
    Label(window, QStringLiteral("プレビューの大きさ："), kExplanationSize, QRect(620, 160, 100, 18));
    m_slider2 = HiddenSlider(window, kMinThumb, kMaxThumb, QRect(720, 160, 160, 20));
    m_thumbSize = Label(window, QString(), kExplanationSize, QRect(890, 160, 90, 18));
    Label(window, QStringLiteral("プレビューのないファイル："), kExplanationSize, QRect(620, 190, 140, 18));
    m_popupMenu1 = Popup(window,
                         {QStringLiteral("データフォークから読み込む"), QStringLiteral("プレビューリソースを作成する"),
                          QStringLiteral("読み込まない")},
                         kCaptionSize, QRect(760, 186, 220, 26));
    m_checkBox1 = CheckBox(window, QStringLiteral("PDFのプレビューを表示する"), kCaptionSize, QRect(620, 220, 300, 20));
    m_checkBox7 = CheckBox(window, QStringLiteral("フォルダを開く時にアニメーションする"), kCaptionSize, QRect(620, 244, 300, 20));
    m_checkBox7->setEnabled(false);
    // Hidden one by one, because a child hidden explicitly stays hidden when its window is shown,
    // while an untouched child would appear with it.
    for (QWidget* control : std::initializer_list<QWidget*>{m_checkBox8, m_savePhoto, m_modifExif, m_slider1, m_memSize,
                                                            m_pushButton2, m_slider2, m_thumbSize, m_popupMenu1,
                                                            m_checkBox1, m_checkBox7})
        control->hide();
    // The captions were not kept in members, so they are found by position. Labels inside the
    // pages are no direct children and are passed over, but any other label already placed
    // directly on the window at x 600 or beyond is hidden too.
    for (QLabel* label : window->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->x() >= 600) label->hide();

    // Connected last, so neither the initial tick of CheckBox8 nor the sliders' move to their
    // minimum writes a setting.
    connect(m_checkBox8, &QCheckBox::toggled, this, [this] { CheckBox8_Action(); });
    connect(m_savePhoto, &QCheckBox::toggled, this, [this] { PagePict_Edit_SavePhoto_Action(); });
    connect(m_modifExif, &QCheckBox::toggled, this, [this] { PagePict_Edit_ModifExif_Action(); });
    connect(m_slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });
    connect(m_pushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(m_slider2, &QSlider::valueChanged, this, [this] { Slider2_ValueChanged(); });
    connect(m_popupMenu1, &QComboBox::currentIndexChanged, this, [this] { PopupMenu1_Change(); });
    connect(m_checkBox1, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });
    connect(m_checkBox7, &QCheckBox::toggled, this, [this] { CheckBox7_Action(); });
}

void PrefsHiddenControls::AddOpenSteps(std::vector<std::function<void()>>& steps) {
    steps.push_back([this] { CheckBox8_Open(); });
    steps.push_back([this] { PagePict_Edit_SavePhoto_Open(); });
    steps.push_back([this] { PagePict_Edit_ModifExif_Open(); });
    steps.push_back([this] { Slider1_Open(); });
    steps.push_back([this] { Slider2_Open(); });
    steps.push_back([this] { PopupMenu1_Open(); });
    steps.push_back([this] { CheckBox1_Open(); });
    steps.push_back([this] { CheckBox7_Open(); });
}

// The box starts ticked, so if editing is stored as on and the box is still ticked, nothing
// toggles and the dependent controls keep the enabled state they have. A stored off toggles it and
// greys them through the handler.
void PrefsHiddenControls::CheckBox8_Open() { m_checkBox8->setChecked(PVTPref::ShouldEnableEdit()); }

// Greying the four dependent controls leaves their values and settings alone, so they return
// unchanged when editing is switched on again.
void PrefsHiddenControls::CheckBox8_Action() {
    const bool on = m_checkBox8->isChecked();
    PVTPref::SetShouldEnableEdit(on);
    m_picturePage->PagePict_Edit_MaxUndo()->setEnabled(on);
    m_picturePage->PagePict_Edit_MultiTask()->setEnabled(on);
    m_savePhoto->setEnabled(on);
    m_modifExif->setEnabled(on);
}

// The setting says that overwriting is allowed, the box that a warning is wanted, hence the
// negation. The handler negates again; both must change together, or showing the value would flip
// the setting.
void PrefsHiddenControls::PagePict_Edit_SavePhoto_Open() {
    m_savePhoto->setChecked(!PVTPref::ShouldEnableOverWriteExifPhoto());
}

void PrefsHiddenControls::PagePict_Edit_SavePhoto_Action() {
    PVTPref::SetShouldEnableOverWriteExifPhoto(!m_savePhoto->isChecked());
}

void PrefsHiddenControls::PagePict_Edit_ModifExif_Open() { m_modifExif->setChecked(PVTPref::ShouldModifyExif()); }

void PrefsHiddenControls::PagePict_Edit_ModifExif_Action() { PVTPref::SetShouldModifyExif(m_modifExif->isChecked()); }

void PrefsHiddenControls::Slider1_Open() {
    GuardedOpen(m_slider1, [this] {
        // Whole megabytes, rounded down, then held to the slider's range before narrowing to int:
        // 5 MB shows as 8 and 8192 MB as 4096. The stored budget keeps its own value until the
        // slider is moved.
        const int64_t megabytes = CPicMng::GetMaxMemSizeByte() / kHiddenMB;
        m_slider1->setValue(static_cast<int>(std::clamp<int64_t>(megabytes, kMinMemMB, kMaxMemMB)));
        // Called directly because setValue sends no signal when the slider already stands at the
        // value, as with 8 on a new slider, and the label would stay empty.
        Slider1_ValueChanged();
    });
}

// The label follows every change, but the budget is stored only while the slider is enabled: 512
// stores 536870912 bytes.
void PrefsHiddenControls::Slider1_ValueChanged() {
    m_memSize->setText(QString::number(m_slider1->value()) + QStringLiteral(" MB"));
    if (m_slider1->isEnabled()) CPicMng::SetMaxMemSizeByte(static_cast<int64_t>(m_slider1->value()) * kHiddenMB);
}

void PrefsHiddenControls::PushButton2_Action() {
    WinCPicViewer* viewer = WinCPicViewer::Instance();
    viewer->show();
    // show alone does not bring an already visible window to the front.
    viewer->raise();
}

// Works as Slider1_Open does: a stored 600 shows as 512 and stays 600 until the slider is moved,
// and the direct call fills the label even when the value equals the minimum.
void PrefsHiddenControls::Slider2_Open() {
    GuardedOpen(m_slider2, [this] {
        m_slider2->setValue(std::clamp<int32_t>(TavraFolderMng::PICTResourcePreviewSize(), kMinThumb, kMaxThumb));
        Slider2_ValueChanged();
    });
}

void PrefsHiddenControls::Slider2_ValueChanged() {
    m_thumbSize->setText(QString::number(m_slider2->value()) + QStringLiteral(" pixel"));
    if (m_slider2->isEnabled()) TavraFolderMng::SetPICTResourcePreviewSize(m_slider2->value());
}

// Two flags are folded into three rows. Creation is tested first, so it gives row 1 whether or not
// loading from the data fork is also on; row 2 is left for neither.
void PrefsHiddenControls::PopupMenu1_Open() {
    GuardedOpen(m_popupMenu1, [this] {
        int row = 2;
        if (FolderViewerMng::ShouldCreatePreviewResource()) row = 1;
        else if (FolderViewerMng::ShouldLoadPreviewFromDataFork()) row = 0;
        m_popupMenu1->setCurrentIndex(row);
    });
}

// Both flags are written on each change, so no earlier combination lingers: row 1 sets both, row 0
// only loading, row 2 clears both.
void PrefsHiddenControls::PopupMenu1_Change() {
    if (!m_popupMenu1->isEnabled()) return;
    const int row = m_popupMenu1->currentIndex();
    FolderViewerMng::SetShouldCreatePreviewResource(row == 1);
    FolderViewerMng::SetShouldLoadPreviewFromDataFork(row == 0 || row == 1);
}

void PrefsHiddenControls::CheckBox1_Open() { m_checkBox1->setChecked(FolderViewerMng::ShouldLoadPDF()); }

void PrefsHiddenControls::CheckBox1_Action() { FolderViewerMng::SetShouldLoadPDF(m_checkBox1->isChecked()); }

// Counts on the box still being disabled, as the constructor leaves it. Any type other than 0
// shows as ticked, so a stored 2 would stay 2 until the user toggles the box, which then stores 0
// or 1.
void PrefsHiddenControls::CheckBox7_Open() {
    // Defined disabled: the value goes in while it still is, then the box is enabled.
    m_checkBox7->setChecked(FolderViewerMng::OpeningAnimationType() != 0);
    m_checkBox7->setEnabled(true);
}

void PrefsHiddenControls::CheckBox7_Action() {
    if (m_checkBox7->isEnabled()) FolderViewerMng::SetOpeningAnimationType(m_checkBox7->isChecked() ? 1 : 0);
}
