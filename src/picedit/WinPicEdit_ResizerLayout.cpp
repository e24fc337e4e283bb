// The resize window's frame and controls: their texts, places and first states, and the anchors
// that keep the buttons, the tab panel and the labels below the preview at their distances to
// the window's right and bottom edges.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include "controls/KiriImgView.h"
#include "framework/Fonts.h"
#include "model/ProjectPictures.h"
#include "picedit/WinPicEdit_Resizer.h"
#include "picedit/WinPicEdit_ResizerCanvas.h"

namespace {

// The align argument gives the horizontal side only; vertical centring is always added, so a label
// that should start at its top edge has to set its alignment again afterwards, as StaticText18
// does.
QLabel* resizerLabel(const QString& name, const QString& text, QWidget* parent, int pixelSize, bool bold = false,
                     Qt::Alignment align = Qt::AlignLeft) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(FrameworkFont(QStringLiteral("System"), pixelSize, bold));
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

// Changes a copy of the widget's own palette and sets it back, so the other colour roles stay as
// they were.
void resizerTextColour(QWidget* widget, QColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Background and text colour are set as a pair: with only one of them fixed, a dark application
// palette could leave the number unreadable.
QLineEdit* resizerField(const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFont(FrameworkFont(QStringLiteral("System"), 12));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
    return field;
}

// A click on the label opens or closes the options, as a click on the triangle does.
class ResizerLabelClick : public QObject {
public:
    // The parent owns the filter. CreateControls passes the watched label itself, so the filter
    // lives exactly as long as the label.
    ResizerLabelClick(QObject* parent, std::function<void()> click) : QObject(parent), m_click(std::move(click)) {}

protected:
    // Acts on the press of any mouse button and then passes the event on: the base class answers
    // false, so the label still receives it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) m_click();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_click;
};

// Set between HTML tags in CreateControls and read as rich text, so a character such as < or & in
// it would have to be escaped.
const QString kResizerOptionsNote =
    QStringLiteral("この設定は幅と高さの指定がオリジナルの縦横比と異なっている場合のみ有効です。");

// Without a picture the answer is an empty icon: the lock button then shows no image but still
// toggles.
QIcon resizerLockIcon(bool locked) {
    const PicturePtr picture = locked ? ProjectPictures::PicLock() : ProjectPictures::PicUnLock();
    if (!picture) return QIcon();
    return QIcon(QPixmap::fromImage(picture->ToQImageWithAlpha()));
}

}  // namespace

void WinPicEdit_Resizer::Layout() {
    setWindowTitle(QStringLiteral("サイズを調整"));
    // A document frame without close and zoom boxes: only OK and Cancel end the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    // The design size, the same one m_locks is built with: the anchors' distances and all control
    // rectangles refer to it.
    resize(kWidth, kHeight);
    // The minimum height equals the design height, so a control anchored to the bottom edge can
    // move down from its design place but not above it. The width may shrink to 600, 40 below the
    // design width.
    setMinimumSize(kMinWidth, kMinHeight);
    setMaximumSize(32000, 32000);
    setSizeGripEnabled(true);
}

// The page must already lie inside m_tpSetting, since its position is mapped to the panel. The
// entry keeps plain pointers; the control belongs to its page, not to this list.
void WinPicEdit_Resizer::placeOnPage(QWidget* control, QWidget* page, const QRect& inWindow) {
    m_onPages.push_back({control, page, inWindow});
    placeOnPages();
}

void WinPicEdit_Resizer::placeOnPages() {
    // Where a page starts inside the tab panel depends on the style's tab bar, which may change
    // when the window is first polished: the controls are placed again whenever a page moves.
    const QPoint panel(322, 17);  // the panel's design place: the rectangles are for the design size
    for (const OnPage& o : m_onPages) {
        // Turns window coordinates into page coordinates. If a page starts at (0, 30) in the
        // panel, the origin is (322, 47), and a control designed at (339, 77) lands at (17, 30).
        // The panel's design place is used, not its present one, because a wider window moves
        // panel and page together.
        const QPoint origin = o.page->mapTo(m_tpSetting, QPoint(0, 0)) + panel;
        o.control->setGeometry(o.inWindow.translated(-origin));
    }
}

bool WinPicEdit_Resizer::eventFilter(QObject* watched, QEvent* event) {
    // Placing the controls changes neither the position nor the size of a page, so this does not
    // call itself again.
    if ((watched == m_tab0 || watched == m_tab1) && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeOnPages();
    return QDialog::eventFilter(watched, event);
}

void WinPicEdit_Resizer::CreateControls() {
    const QFont system = FrameworkFont(QStringLiteral("System"), 12);

    // The renderer of the preview: it holds the preview picture, its scale and its selection and
    // draws into IVPreviewView. Never shown itself (its design place lies below the window).
    m_ivPreview = new KiriImgView(this);
    m_ivPreview->setObjectName(QStringLiteral("IVPreview"));
    m_ivPreview->setGeometry(28, 392, 290, 286);
    m_ivPreview->BackgroundColor = Picture::kShownBackdrop;
    m_ivPreview->GuideColor = Color(221, 221, 221);
    m_ivPreview->GuideX = -1;
    m_ivPreview->GuideY = -1;
    m_ivPreview->SetShowGuideAlways(false);
    m_ivPreview->setFocusPolicy(Qt::NoFocus);
    m_ivPreview->hide();

    m_pbOK = new QPushButton(QStringLiteral("OK"), this);
    m_pbOK->setObjectName(QStringLiteral("PBOK"));
    m_pbOK->setGeometry(532, 340, 80, 20);
    m_pbOK->setDefault(true);
    m_pbOK->setFont(system);
    connect(m_pbOK, &QPushButton::clicked, this, [this] { PBOK_Action(); });

    m_pushButton2 = new QPushButton(QStringLiteral("キャンセル"), this);
    m_pushButton2->setObjectName(QStringLiteral("PushButton2"));
    m_pushButton2->setGeometry(434, 340, 86, 20);
    m_pushButton2->setAutoDefault(false);
    m_pushButton2->setFont(system);
    connect(m_pushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });

    m_tpSetting = new QTabWidget(this);
    m_tpSetting->setObjectName(QStringLiteral("TPSetting"));
    m_tpSetting->setFont(system);
    m_tab0 = new QWidget;
    m_tab1 = new QWidget;
    m_tpSetting->addTab(m_tab0, QStringLiteral("最大サイズを指定"));
    m_tpSetting->addTab(m_tab1, QStringLiteral("縦横を指定"));
    m_tpSetting->setGeometry(322, 17, 290, 311);
    // The pages take their places when the panel lays itself out: now, so that the controls can
    // be put at their window positions.
    QResizeEvent laidOut(m_tpSetting->size(), QSize());
    QCoreApplication::sendEvent(m_tpSetting, &laidOut);
    m_tab0->installEventFilter(this);
    m_tab1->installEventFilter(this);

    // ---- Tab 0: the maximum size ----
    m_staticText1 = resizerLabel(QStringLiteral("StaticText1"), QStringLiteral("最大サイズ："), m_tab0, 12);
    placeOnPage(m_staticText1, m_tab0, QRect(339, 77, 83, 20));

    // The field over the preset list, as one editable combo box: typing goes to the field, the
    // arrow opens the presets.
    m_cmSizeMaxSel = new QComboBox(m_tab0);
    m_cmSizeMaxSel->setObjectName(QStringLiteral("CmSizeMaxSel"));
    m_cmSizeMaxSel->setEditable(true);
    m_cmSizeMaxSel->setInsertPolicy(QComboBox::NoInsert);
    m_cmSizeMaxSel->setCompleter(nullptr);
    m_cmSizeMaxSel->addItems({QStringLiteral("1024"), QStringLiteral("640"), QStringLiteral("512"), QStringLiteral("180"),
                              QStringLiteral("128")});
    m_cmSizeMaxSel->setFont(system);
    m_cmSizeMaxSel->setCurrentIndex(0);
    placeOnPage(m_cmSizeMaxSel, m_tab0, QRect(427, 74, 117, 22));
    QLineEdit* sizeMax = m_cmSizeMaxSel->lineEdit();
    sizeMax->setObjectName(QStringLiteral("CmSizeMax"));
    sizeMax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sizeMax->clear();
    connect(m_cmSizeMaxSel, qOverload<int>(&QComboBox::activated), this, [this](int) { CmSizeMaxSel_Change(); });
    connect(sizeMax, &QLineEdit::textEdited, this, [this] { CmSizeMax_TextChange(true); });
    connect(sizeMax, &QLineEdit::textChanged, this, [this] { CmSizeMax_TextChange(false); });

    m_cbLimit = new QCheckBox(QStringLiteral("縮小のみ"), m_tab0);
    m_cbLimit->setObjectName(QStringLiteral("CBLimit"));
    m_cbLimit->setChecked(true);
    m_cbLimit->setFont(system);
    placeOnPage(m_cbLimit, m_tab0, QRect(434, 276, 100, 20));
    m_cbLimit->hide();

    m_staticText2 = resizerLabel(QStringLiteral("StaticText2"), QStringLiteral("px"), m_tab0, 12);
    placeOnPage(m_staticText2, m_tab0, QRect(556, 77, 29, 20));

    // ---- Tab 1: width and height ----
    m_popUnit = new QComboBox(m_tab1);
    m_popUnit->setObjectName(QStringLiteral("PopUnit"));
    m_popUnit->addItems({QStringLiteral("px"), QStringLiteral("%")});
    m_popUnit->setCurrentIndex(0);
    m_popUnit->setFont(system);
    placeOnPage(m_popUnit, m_tab1, QRect(517, 79, 77, 20));
    connect(m_popUnit, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { PopUnit_Change(); });

    m_staticText4 = resizerLabel(QStringLiteral("StaticText4"), QStringLiteral("高さ："), m_tab1, 12, false, Qt::AlignRight);
    placeOnPage(m_staticText4, m_tab1, QRect(340, 102, 45, 20));

    m_tfHeight = resizerField(QStringLiteral("TFHeight"), m_tab1);
    placeOnPage(m_tfHeight, m_tab1, QRect(390, 99, 80, 22));
    connect(m_tfHeight, &QLineEdit::textEdited, this, [this] { TFHeight_TextChange(true); });

    m_tfWidth = resizerField(QStringLiteral("TFWidth"), m_tab1);
    placeOnPage(m_tfWidth, m_tab1, QRect(390, 65, 80, 22));
    connect(m_tfWidth, &QLineEdit::textEdited, this, [this] { TFWidth_TextChange(true); });

    m_staticText3 = resizerLabel(QStringLiteral("StaticText3"), QStringLiteral("幅："), m_tab1, 12, false, Qt::AlignRight);
    placeOnPage(m_staticText3, m_tab1, QRect(340, 68, 46, 20));

    m_staticText9 = resizerLabel(QStringLiteral("StaticText9"), QStringLiteral("イメージの描画方法（オプション）："), m_tab1, 12, true);
    placeOnPage(m_staticText9, m_tab1, QRect(352, 146, 230, 20));
    m_staticText9->installEventFilter(new ResizerLabelClick(m_staticText9, [this] { StaticText9_MouseDown(); }));

    m_dtOption = new QToolButton(m_tab1);
    m_dtOption->setObjectName(QStringLiteral("DTOption"));
    m_dtOption->setCheckable(true);
    m_dtOption->setChecked(false);
    m_dtOption->setAutoRaise(true);
    m_dtOption->setArrowType(Qt::RightArrow);
    // A disclosure triangle: the arrow alone, no button face in either state.
    m_dtOption->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_dtOption->setFocusPolicy(Qt::TabFocus);
    placeOnPage(m_dtOption, m_tab1, QRect(336, 144, 18, 18));
    connect(m_dtOption, &QToolButton::toggled, this, [this] { DTOption_Action(); });

    m_ppOption = new QStackedWidget(m_tab1);
    m_ppOption->setObjectName(QStringLiteral("PPOption"));
    placeOnPage(m_ppOption, m_tab1, QRect(352, 170, 248, 149));
    m_ppPage1 = new QWidget;
    m_ppOption->addWidget(m_ppPage1);
    m_ppOption->addWidget(new QWidget);
    m_ppOption->setCurrentIndex(0);
    m_ppOption->hide();
    const QPoint options(352, 170);  // the option panel's place in the window

    m_cbClipExtend = new QCheckBox(QStringLiteral("はみ出したらキャンバスを拡張"), m_ppPage1);
    m_cbClipExtend->setObjectName(QStringLiteral("CBClipExtend"));
    m_cbClipExtend->setGeometry(QRect(380, 260, 219, 20).translated(-options));
    connect(m_cbClipExtend, &QCheckBox::toggled, this, [this] { CBClipExtend_Action(); });

    m_rbGroup = new QButtonGroup(this);
    const struct {
        int index;
        const char* text;
        QRect place;
    } radios[] = {{2, "キャンバス全体に描画（縦横比保持）", QRect(352, 238, 247, 20)},
                  {1, "イメージ全体を描画（縦横比保持）", QRect(352, 193, 227, 20)},
                  {0, "キャンバスにぴったり合わせる", QRect(352, 170, 227, 20)}};
    for (const auto& r : radios) {
        auto* button = new QRadioButton(QString::fromUtf8(r.text), m_ppPage1);
        button->setObjectName(QStringLiteral("RBScaleMethod%1").arg(r.index));
        button->setGeometry(r.place.translated(-options));
        m_rbGroup->addButton(button, r.index);
        m_rbScaleMethod[r.index] = button;
        if (r.index == 1) {
            m_cbClipTrim = new QCheckBox(QStringLiteral("余白を裁ち落とす"), m_ppPage1);
            m_cbClipTrim->setObjectName(QStringLiteral("CBClipTrim"));
            m_cbClipTrim->setGeometry(QRect(380, 217, 139, 20).translated(-options));
            connect(m_cbClipTrim, &QCheckBox::toggled, this, [this] { CBClipTrim_Action(); });
        }
    }
    m_rbScaleMethod[0]->setChecked(true);
    connect(m_rbGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) RBScaleMethod_Action();
    });

    // Two lines in the designed 27 pixels: the CJK font's own line spacing would need 32, so the
    // lines are set 13 pixels apart.
    m_staticText18 = resizerLabel(QStringLiteral("StaticText18"), QString(), m_ppPage1, 11);
    m_staticText18->setTextFormat(Qt::RichText);
    m_staticText18->setText(QStringLiteral("<div style=\"line-height: 13px; -qt-line-height-type: fixed\">") + kResizerOptionsNote +
                            QStringLiteral("</div>"));
    QFont note = m_staticText18->font();
    note.setItalic(true);
    m_staticText18->setFont(note);
    m_staticText18->setWordWrap(true);
    m_staticText18->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resizerTextColour(m_staticText18, QColor(65, 65, 65));
    m_staticText18->setGeometry(QRect(352, 289, 242, 27).translated(-options));
    for (QWidget* w : std::initializer_list<QWidget*>{m_cbClipExtend, m_cbClipTrim, m_rbScaleMethod[0],
                                                      m_rbScaleMethod[1], m_rbScaleMethod[2]})
        w->setFont(system);

    m_canLock = new WinPicEdit_ResizerCanvas(m_tab1, [this](QPainter& p) { CanLock_Paint(p); });
    m_canLock->setObjectName(QStringLiteral("CanLock"));
    m_canLock->setFocusPolicy(Qt::NoFocus);
    placeOnPage(m_canLock, m_tab1, QRect(472, 71, 14, 42));
    CanLock_Open();

    m_bbLock = new QToolButton(m_tab1);
    m_bbLock->setObjectName(QStringLiteral("BBLock"));
    m_bbLock->setIcon(resizerLockIcon(true));
    m_bbLock->setIconSize(QSize(16, 16));
    m_bbLock->setCheckable(true);
    m_bbLock->setChecked(true);
    m_bbLock->setFocusPolicy(Qt::NoFocus);
    placeOnPage(m_bbLock, m_tab1, QRect(488, 79, 23, 23));
    connect(m_bbLock, &QToolButton::toggled, this, [this] { BBLock_Action(); });

    // ---- Below the preview ----
    m_staticText10 = resizerLabel(QStringLiteral("StaticText10"), QStringLiteral("リサイズ後"), this, 11, true);
    m_staticText10->setGeometry(142, 308, 100, 20);
    m_staticText11 = resizerLabel(QStringLiteral("StaticText11"), QStringLiteral("オリジナル"), this, 11, true);
    m_staticText11->setGeometry(20, 308, 100, 20);
    m_staticText12 = resizerLabel(QStringLiteral("StaticText12"), QStringLiteral("幅："), this, 11, false, Qt::AlignRight);
    m_staticText12->setGeometry(20, 327, 42, 20);
    m_staticText13 = resizerLabel(QStringLiteral("StaticText13"), QStringLiteral("高さ："), this, 11, false, Qt::AlignRight);
    m_staticText13->setGeometry(20, 342, 42, 20);
    m_stSourceWidth = resizerLabel(QStringLiteral("STSourceWidth"), QStringLiteral("640px"), this, 11);
    m_stSourceWidth->setGeometry(63, 327, 42, 20);
    m_stSourceHeight = resizerLabel(QStringLiteral("STSourceHeight"), QStringLiteral("640px"), this, 11);
    m_stSourceHeight->setGeometry(63, 342, 42, 20);
    m_staticText16 = resizerLabel(QStringLiteral("StaticText16"), QStringLiteral("幅："), this, 11, false, Qt::AlignRight);
    m_staticText16->setGeometry(142, 327, 42, 20);
    m_staticText17 = resizerLabel(QStringLiteral("StaticText17"), QStringLiteral("高さ："), this, 11, false, Qt::AlignRight);
    m_staticText17->setGeometry(142, 342, 42, 20);
    m_stResizedWidth = resizerLabel(QStringLiteral("STResizedWidth"), QStringLiteral("640px (100%)"), this, 11);
    m_stResizedWidth->setGeometry(185, 327, 125, 20);
    m_stResizedHeight = resizerLabel(QStringLiteral("STResizedHeight"), QStringLiteral("480px (100%)"), this, 11);
    m_stResizedHeight->setGeometry(185, 342, 125, 20);

    m_ivPreviewView = new WinPicEdit_ResizerCanvas(this, [this](QPainter& p) { IVPreviewView_Paint(p); });
    m_ivPreviewView->setObjectName(QStringLiteral("IVPreviewView"));
    m_ivPreviewView->setGeometry(20, 17, 290, 286);
    m_ivPreviewView->setFocusPolicy(Qt::NoFocus);

    m_stPreviewScale = resizerLabel(QStringLiteral("STPreviewScale"), QStringLiteral("プレビュー@100%"), this, 10, false,
                                    Qt::AlignRight);
    QFont scaleFont = m_stPreviewScale->font();
    scaleFont.setItalic(true);
    m_stPreviewScale->setFont(scaleFont);
    resizerTextColour(m_stPreviewScale, QColor(63, 63, 63));
    m_stPreviewScale->setGeometry(213, 303, 97, 20);

    // Keyboard order: each tab's fields first; the buttons last (Return and Escape reach them
    // from anywhere).
    setTabOrder(m_cmSizeMaxSel, m_tfWidth);
    setTabOrder(m_tfWidth, m_tfHeight);
    setTabOrder(m_tfHeight, m_popUnit);
    setTabOrder(m_popUnit, m_dtOption);
    setTabOrder(m_dtOption, m_pushButton2);
    setTabOrder(m_pushButton2, m_pbOK);

    // Connected last: adding the tabs changed the current one before the controls existed.
    connect(m_tpSetting, &QTabWidget::currentChanged, this, [this](int) { TPSetting_Change(); });

    // Anchors: the buttons follow the right and bottom edges, the tab panel the right edge and
    // grows downwards, the labels below the preview follow the bottom edge.
    m_locks.Lock(m_pbOK, false, false, true, true);
    m_locks.Lock(m_pushButton2, false, false, true, true);
    m_locks.Lock(m_tpSetting, false, true, true, true);
    for (QLabel* label : {m_staticText10, m_staticText11, m_staticText12, m_staticText13, m_stSourceWidth,
                          m_stSourceHeight, m_staticText16, m_staticText17, m_stResizedWidth, m_stResizedHeight,
                          m_stPreviewScale})
        m_locks.Lock(label, false, false, false, true);
}

void WinPicEdit_Resizer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A changed tab panel resizes its pages in turn, which reaches the controls on them through
    // eventFilter and placeOnPages.
    m_locks.Apply(size());
}

void WinPicEdit_Resizer::CanLock_Open() {
    // A grey bracket 2 pixels thick along the top, the bottom and the right edge: everything else
    // is masked out.
    const int w = m_canLock->width();
    const int h = m_canLock->height();
    PicturePtr bracket = Picture::New(w, h);
    // m_lockBracket then stays null and CanLock_Paint draws nothing; the lock itself works without
    // its bracket.
    if (!bracket) return;
    bracket->Image().fill(qRgb(80, 80, 80));
    QImage& mask = bracket->Mask(true)->Image();
    for (int y = 0; y < h; ++y) {
        uchar* row = mask.scanLine(y);
        // Mask value 0 shows the grey and 255 hides it. On the 14 x 42 canvas the rows 0, 1, 40
        // and 41 and the columns 12 and 13 stay visible. One byte is written per pixel, which
        // takes an 8-bit mask image.
        for (int x = 0; x < w; ++x) row[x] = (y < 2 || y >= h - 2 || x >= w - 2) ? 0 : 255;
    }
    m_lockBracket = std::move(bracket);
}

void WinPicEdit_Resizer::CanLock_Paint(QPainter& painter) {
    if (m_lockBracket) painter.drawImage(0, 0, m_lockBracket->ToQImageWithAlpha());
}

// The field belongs to the combo box and exists only while that is editable; a box set back to
// non-editable would answer null here, and the callers do not test for it.
QLineEdit* WinPicEdit_Resizer::CmSizeMax() const { return m_cmSizeMaxSel->lineEdit(); }

// An index outside 0 to 2 answers null rather than reading past the array.
QRadioButton* WinPicEdit_Resizer::RBScaleMethod(int index) const {
    return index >= 0 && index < 3 ? m_rbScaleMethod[index] : nullptr;
}

// Defined here and not in the header, where the canvas class is only declared: the conversion to
// QWidget needs its full definition.
QWidget* WinPicEdit_Resizer::CanLock() const { return m_canLock; }

QWidget* WinPicEdit_Resizer::IVPreviewView() const { return m_ivPreviewView; }

// Changes the display only. The lock's state is the button's checked state, which the width and
// height handlers read directly.
void WinPicEdit_Resizer::showLock(bool locked) {
    m_bbLock->setIcon(resizerLockIcon(locked));
    m_canLock->setVisible(locked);
}
