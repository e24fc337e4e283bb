/*
 * Shows the slide show's settings in a fixed-size dialog and writes them back when OK is pressed.
 * SetPrefData copies the settings dictionary into the controls, and SavePref copies the controls
 * into the same dictionary and hands it to SlideShowMng. Three lists narrow a transition down from
 * family to group to variant: a change in one refills the next and selects a row there, so one
 * selection can run through all three handlers. They leave the chosen code in EffNum, which
 * ShowPreview plays in the canvas and SavePref stores. Signals are connected before the settings
 * are loaded, so loading runs the same handlers as the user's clicks, and the order of its steps
 * matters.
 */
#include "slideshow/WinSlidePrefe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "controls/ColorWell.h"
#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "model/ProjectPictures.h"
#include "platform/QTEffectSequence.h"
#include "platform/TransitionCatalogue.h"
#include "slideshow/SlideShowMng.h"

namespace {

const QString kPrefSender = QStringLiteral("WinSlidePref");
// The code is kept as decimal text. A row without one returns an empty string, by which the list
// handlers tell a heading from a choice.
constexpr int kPrefCodeRole = Qt::UserRole + 1;  // the list's hidden second column

// The font comes in by value, so the caller's base font stays unchanged. Sizes are in pixels
// because the controls sit at fixed pixel positions.
QFont PrefSized(QFont f, int px, bool bold = false) {
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

}  // namespace

// The preview: draws the running transition's frame in its own paint event.
class SlidePreviewCanvas : public QWidget, public SlideEffectTarget {
public:
    // With this attribute Qt does not clear the background, so paintEvent has to cover the whole
    // widget itself.
    explicit SlidePreviewCanvas(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    void ShowEffectFrame(const QTEffectSequencePtr& sequence) override {
        // A deep copy, so the frame kept for later repaints does not change when the sequence
        // draws its next one.
        m_frame = sequence->Image().copy();
        update();
    }
    const QImage& Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // Until the first frame arrives the image is null and the canvas stays plain white.
        if (!m_frame.isNull()) p.drawImage(QPoint(0, 0), m_frame);
    }

private:
    QImage m_frame;
};

// The music drop box: a grey frame that takes a dropped file.
class SlideMusicBox : public QWidget {
public:
    SlideMusicBox(QWidget* parent, WinSlidePrefe* owner) : QWidget(parent), m_owner(owner) { setAcceptDrops(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(128, 128, 128));
        // A one-pixel outline reaches one pixel beyond the given size: in a box 100 wide, a width
        // of 99 puts the right edge on the last visible column, x = 99.
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        // Without this acceptance Qt delivers no drop. Web links pass here too, as only dropEvent
        // looks for a local file.
        if (e->mimeData()->hasUrls()) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        // The first local file wins and the rest are ignored. If there is none, the drop is left
        // unaccepted.
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile()) {
                m_owner->CanBGMBox_DropObject(FolderItem(url.toLocalFile()));
                e->acceptProposedAction();
                return;
            }
    }

private:
    WinSlidePrefe* m_owner;
};

WinSlidePrefe::WinSlidePrefe(QWidget* parent) : QDialog(parent) {
    // Closing deletes the dialog, so it has to be created with new, and a plain pointer to it must
    // not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("スライドショーの設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(457, 444);
    BuildControls();
    try {
        SetPrefData();
    } catch (...) {
        ErrMng::LogError(kPrefSender, QStringLiteral("Open"));
    }
}

WinSlidePrefe::~WinSlidePrefe() {
    // The driver draws into the preview canvas, a child widget that the base destructor deletes
    // later, so it is stopped while the canvas still exists.
    if (m_effMaker) m_effMaker->Stop();
}

void WinSlidePrefe::Show() {
    // Modality has to be set before the window is shown to take effect. Unlike exec(), this
    // returns at once, so the caller gets no result from it.
    setWindowModality(Qt::ApplicationModal);
    show();
}

QWidget* WinSlidePrefe::CanSlidePre() const { return m_preview; }
// Lists are numbered from 1, and numbers out of range go to the nearest one: 0 gives the first
// list, 5 the third.
QListWidget* WinSlidePrefe::ListEff(int n) const { return m_list[std::clamp(n, 1, 3) - 1]; }

// Builds every control at a fixed place, then fills the lists, and connects the signals last so
// that the initial values and rows set here run no handlers.
void WinSlidePrefe::BuildControls() {
    const QFont base = font();
    auto label = [&](const QString& text, QRect at, int px = 12, bool bold = false, Qt::Alignment al = Qt::AlignLeft) {
        auto* l = new QLabel(text, this);
        l->setGeometry(at);
        l->setFont(PrefSized(base, px, bold));
        l->setAlignment(al | Qt::AlignVCenter);
        return l;
    };
    auto check = [&](const QString& text, QRect at, bool on) {
        auto* c = new QCheckBox(text, this);
        c->setGeometry(at);
        c->setFont(PrefSized(base, 12));
        c->setChecked(on);
        return c;
    };
    m_cb3 = check(QStringLiteral("BGM : "), QRect(233, 91, 59, 20), false);
    label(QStringLiteral("次の画像への移動："), QRect(13, 13, 123, 15), 12, true);
    m_rbManual = new QRadioButton(QStringLiteral("手動（何かキーを押す）"), this);
    m_rbManual->setGeometry(19, 39, 164, 20);
    m_rbAuto = new QRadioButton(QStringLiteral("自動"), this);
    m_rbAuto->setGeometry(19, 62, 70, 20);
    for (QRadioButton* r : {m_rbManual, m_rbAuto}) r->setFont(PrefSized(base, 12));
    m_slider1 = new QSlider(Qt::Horizontal, this);
    m_slider1->setGeometry(34, 91, 149, 18);
    // Milliseconds, from 0.1 to 13 seconds. The dictionary holds seconds, so loading multiplies by
    // 1000 and saving divides by it.
    m_slider1->setRange(100, 13000);
    m_slider1->setValue(4000);
    m_slider1->setSingleStep(1);
    m_slider1->setPageStep(10);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(362, 404, 70, 20);
    ok->setDefault(true);
    m_cb1 = check(QStringLiteral("開けないファイルを無視する"), QRect(96, 413, 196, 20), true);
    // Never shown, yet still loaded and saved, so the stored "Ignor" value survives a visit to
    // this dialog.
    m_cb1->hide();
    m_cb2 = check(QStringLiteral("ループ再生"), QRect(233, 65, 101, 20), false);
    auto* choose = new QToolButton(this);
    choose->setText(QStringLiteral("選択"));
    choose->setGeometry(402, 91, 30, 22);
    choose->setFocusPolicy(Qt::NoFocus);
    auto* reset = new QPushButton(QStringLiteral("リセット"), this);
    reset->setGeometry(20, 404, 69, 20);
    m_stSec = label(QStringLiteral("4.0秒"), QRect(84, 125, 57, 20), 10, false, Qt::AlignHCenter);
    label(QStringLiteral("1  . . .  4  . . .  7  . . . 10 . . .13  秒"), QRect(46, 114, 199, 15), 10);
    label(QStringLiteral("オプション："), QRect(226, 11, 100, 20), 12, true);
    label(QStringLiteral("エフェクトの適用："), QRect(13, 182, 106, 20), 12, true);
    for (int y : {166, 383}) {
        auto* rule = new QFrame(this);
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        // Starts one pixel outside and is 458 wide, so the line ends at 457, the dialog's full
        // width.
        rule->setGeometry(-1, y, 458, 4);
    }
    for (int i = 0; i < 3; ++i) {
        m_list[i] = new QListWidget(this);
        // The step of 99 is one less than the width, so neighbouring lists share a border column:
        // the first covers 19 to 118 and the second starts at 118.
        m_list[i]->setGeometry(19 + 99 * i, 210, 100, 100);
        m_list[i]->setFont(PrefSized(base, 12));
        m_list[i]->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    m_preview = new SlidePreviewCanvas(this);
    m_preview->setGeometry(332, 210, 100, 100);
    label(QStringLiteral("プレビュー"), QRect(329, 188, 100, 20), 12, false, Qt::AlignHCenter);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setGeometry(270, 404, 80, 20);
    label(QStringLiteral("切り替えの早さ："), QRect(20, 322, 100, 20));
    m_slEffLen = new QSlider(Qt::Horizontal, this);
    m_slEffLen->setGeometry(118, 324, 149, 18);
    m_slEffLen->setRange(100, 5500);
    m_slEffLen->setValue(1500);
    m_slEffLen->setSingleStep(1);
    m_slEffLen->setPageStep(10);
    // A slider has no signal for the pointer leaving it, so eventFilter watches for that and calls
    // SlEffLen_MouseExit.
    m_slEffLen->installEventFilter(this);
    m_stEffLen = label(QStringLiteral("1.5秒"), QRect(170, 359, 57, 20), 10, false, Qt::AlignHCenter);
    label(QStringLiteral("0.1. . 1 . . 2 . . 3 . . 4 . . 5 秒"), QRect(122, 349, 179, 15), 10);
    m_well = new ColorWell(this);
    m_well->setGeometry(387, 123, 45, 20);
    m_well->setEnabled(false);
    m_popColor = new QComboBox(this);
    m_popColor->setGeometry(275, 124, 102, 18);
    m_popColor->setFont(PrefSized(base, 12));
    label(QStringLiteral("背景："), QRect(229, 128, 43, 19), 12, false, Qt::AlignRight);
    m_cbFull = check(QStringLiteral("全画面表示"), QRect(233, 39, 164, 20), true);
    m_musicBox = new SlideMusicBox(this, this);
    m_musicBox->setGeometry(297, 91, 100, 22);
    m_stBgmName = new QLabel(QStringLiteral("Drop here"), m_musicBox);
    m_stBgmName->setGeometry(0, 1, 98, 17);
    m_stBgmName->setAlignment(Qt::AlignCenter);
    m_stBgmName->setFont(PrefSized(base, 12));
    // The label lies over the drop box; this lets mouse input through to the box beneath.
    m_stBgmName->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The first list's fixed rows.
    const std::pair<const char*, int> top[] = {{"(なし)", 0}, {"ランダム", 409}, {"Wipe:", -1}, {"Iris:", -1},
                                               {"Radial:", -1}, {"Matrix:", -1}, {"フェード", 1000}};
    // The texts ending in a colon are looked up as family labels in TransitionCatalogue, so they
    // must match it exactly. The row order matters as well: EffName stores row numbers, and moving
    // a row would make saved settings point to another one.
    for (const auto& [text, code] : top) {
        auto* item = new QListWidgetItem(QString::fromUtf8(text), m_list[0]);
        // The -1 of a family heading is not stored, so its code reads back empty and the code
        // comes from the lists to its right.
        if (code >= 0) item->setData(kPrefCodeRole, QString::number(code));
    }
    PopColor_Open();

    connect(m_slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });
    connect(m_slEffLen, &QSlider::valueChanged, this, [this] { SlEffLen_ValueChanged(); });
    connect(m_slEffLen, &QSlider::sliderReleased, this, [this] { SlEffLen_MouseUp(); });
    connect(ok, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(reset, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(cancel, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(m_list[0], &QListWidget::currentRowChanged, this, [this] { ListEff1_Change(); });
    connect(m_list[1], &QListWidget::currentRowChanged, this, [this] { ListEff2_Change(); });
    connect(m_list[2], &QListWidget::currentRowChanged, this, [this] { ListEff3_Change(); });
    connect(m_popColor, &QComboBox::currentIndexChanged, this, [this] { PopColor_Change(); });
    connect(choose, &QToolButton::clicked, this, [this] {
        try {
            const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("BGM"));
            // A cancelled file dialog returns an empty path, and the music chosen before stays.
            if (!path.isEmpty()) CanBGMBox_DropObject(FolderItem(path));
        } catch (...) {
            ErrMng::LogError(kPrefSender, QStringLiteral("BB1:Action"));
        }
    });
}

// Both arrays run in parallel, and a null entry in rows makes a separator. Separators take up an
// index too: the first is index 4, so "鮮やかな" is 5. The saved BackColorIndex counts them, so
// inserting or removing an entry shifts the meaning of stored values.
void WinSlidePrefe::PopColor_Open() {
    const char* rows[] = {"黒", "白", "灰色", "指定色", nullptr, "鮮やかな", "薄い", "暗い", "鈍い", nullptr,
                          "青系", "青系/鮮やかな", "青系/薄い", "青系/暗い", "青系/鈍い", nullptr,
                          "赤系", "赤系/鮮やかな", "赤系/薄い", "赤系/暗い", "赤系/鈍い", nullptr,
                          "黄系", "黄系/鮮やかな", "黄系/薄い", "黄系/暗い", "黄系/鈍い", nullptr,
                          "緑系", "緑系/鮮やかな", "緑系/薄い", "緑系/暗い", "緑系/鈍い"};
    const char* tags[] = {"", "", "", "", nullptr, "Rnd/Vivit", "Rnd/Pair", "Rnd/Dark", "Rnd/Dull", nullptr,
                          "Blue/Rnd", "Blue/Vivit", "Blue/Pair", "Blue/Deep", "Blue/Dull", nullptr,
                          "Red/Rnd", "Red/Vivit", "Red/Pair", "Red/Deep", "Red/Dull", nullptr,
                          "Yellow/Rnd", "Yellow/Vivit", "Yellow/Pair", "Yellow/Deep", "Yellow/Dull", nullptr,
                          "Green/Rnd", "Green/Vivit", "Green/Pair", "Green/Deep", "Green/Dull"};
    // A combo box makes its first added item current by itself; the blocker keeps that from being
    // signalled.
    const QSignalBlocker block(m_popColor);
    for (size_t i = 0; i < std::size(rows); ++i) {
        if (!rows[i]) m_popColor->insertSeparator(m_popColor->count());
        else m_popColor->addItem(QString::fromUtf8(rows[i]), QString::fromUtf8(tags[i]));
    }
    m_popColor->setCurrentIndex(-1);
}

// Reads the n-th number, counted from 1, of the slash-separated EffName: for "2/3/1" and n = 2 it
// returns 3. A field that is absent or not a number gives 0, while "-1" is returned as it is and
// means no selection. A null dictionary or a missing key throws, so callers need a try block.
int32_t WinSlidePrefe::EffNameField(const DictionaryPtr& dict, int n) {
    if (!dict) throw NilObjectException(QStringLiteral("PrefDict"));
    if (!dict->HasKey(QStringLiteral("EffName"))) throw KeyNotFoundException(QStringLiteral("EffName"));
    const QStringList fields = dict->Value(QStringLiteral("EffName")).StringValue().split(QLatin1Char('/'));
    if (n < 1 || n > fields.size()) return 0;
    bool ok = false;
    const int v = fields[n - 1].trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Loads the dictionary into the controls, at opening and after a reset. A failure part way leaves
// the controls already set as they are, and PrefDict is only taken over near the end.
void WinSlidePrefe::SetPrefData() {
    const DictionaryPtr d = SlideShowMng::SlideMng_GetSlidePrefDict();
    try {
        if (!d) {
            ErrMng::Error(QStringLiteral("WinSetPrefData") + QStringLiteral("\r") +
                          QStringLiteral("設定情報を取得できません。未保存のデータを保存してタヴラを再起動することをおすすめします。"));
            throw NilObjectException(QStringLiteral("PrefDict"));
        }
        // Any value other than "Manual" counts as automatic.
        const bool manual = d->Value(QStringLiteral("NextPic")).StringValue() == QLatin1String("Manual");
        (manual ? m_rbManual : m_rbAuto)->setChecked(true);
        // Rounding matters because seconds are stored as a double: 1.005 * 1000 comes out just
        // below 1005, and plain truncation would give 1004.
        m_slider1->setValue(int(std::lround(d->Value(QStringLiteral("Interval")).DoubleValue() * 1000)));
        Slider1_ValueChanged();  // the label is written at loading, also when the value stays
        m_slEffLen->setValue(int(std::lround(d->Value(QStringLiteral("EffLen")).DoubleValue() * 1000)));
        SlEffLen_ValueChanged();
        // Sets the preview length before the lists are touched, since selecting a row below can
        // already start a preview.
        EffLen = PreEffLen;
        m_cb1->setChecked(d->Value(QStringLiteral("Ignor")).BooleanValue());
        m_cbFull->setChecked(!d->Value(QStringLiteral("InWindow")).BooleanValue());
        m_cb2->setChecked(d->Value(QStringLiteral("Loop")).BooleanValue());
        m_cb3->setChecked(d->Value(QStringLiteral("IsBGM")).BooleanValue());
        BGMF = d->Value(QStringLiteral("BGMFile")).StringValue();
        // PopColor_Change opens the colour selector for row 3 only while the box is enabled, so
        // disabling it lets a saved custom colour load without the selector popping up.
        m_popColor->setEnabled(false);
        m_popColor->setCurrentIndex(d->Value(QStringLiteral("BackColorIndex")).Int32Value());
        m_popColor->setEnabled(true);
        // Has to follow the index: the change handler writes its own grey for rows 0 to 2, and the
        // stored colour is the one that should remain.
        m_well->SelColor = d->Value(QStringLiteral("BackColor")).ColorValue();
        m_well->update();
        if (!BGMF.isEmpty()) {
            const QFileInfo info(BGMF);
            // A file that is gone is not named in the box, but its path stays in BGMF and is saved
            // again with OK.
            if (info.exists()) m_stBgmName->setText(QStringLiteral("♪ ") + info.fileName());
        }
        // Must come before the row is selected, because the list handlers read the saved rows from
        // PrefDict and throw on null.
        PrefDict = d;
        const int32_t first = EffNameField(d, 1);
        // Starts the chain: this row fills and selects the second list, which does the same for
        // the third. A saved row outside the list selects nothing.
        m_list[0]->setCurrentRow(first >= 0 && first < m_list[0]->count() ? first : -1);
    } catch (...) {
        // Without a dictionary the error was already reported before the throw, so it is not
        // reported twice.
        if (d) ErrMng::Error(QStringLiteral("WinSetPrefe"));
    }
}

// Writes all controls into PrefDict and passes it on. If no dictionary was ever loaded, the
// failure is logged and nothing is saved; nothing is thrown to the caller in that case.
void WinSlidePrefe::SavePref() {
    try {
        if (!PrefDict) throw NilObjectException(QStringLiteral("PrefDict"));
        Dictionary& d = *PrefDict;
        d.SetValue(QStringLiteral("NextPic"), m_rbManual->isChecked() ? QStringLiteral("Manual") : QStringLiteral("Auto"));
        d.SetValue(QStringLiteral("Interval"), double(m_slider1->value()) / 1000);
        // EffID is the transition's code, while EffName below holds only the row numbers that
        // restore the lists. A list without a selection writes -1, so row 6 of the first list with
        // nothing further selected becomes "6/-1/-1".
        d.SetValue(QStringLiteral("EffID"), EffNum);
        d.SetValue(QStringLiteral("EffName"), QStringLiteral("%1/%2/%3")
                                                  .arg(m_list[0]->currentRow())
                                                  .arg(m_list[1]->currentRow())
                                                  .arg(m_list[2]->currentRow()));
        d.SetValue(QStringLiteral("EffLen"), double(m_slEffLen->value()) / 1000);
        d.SetValue(QStringLiteral("Ignor"), m_cb1->isChecked());
        d.SetValue(QStringLiteral("InWindow"), !m_cbFull->isChecked());
        d.SetValue(QStringLiteral("Loop"), m_cb2->isChecked());
        d.SetValue(QStringLiteral("IsBGM"), m_cb3->isChecked());
        d.SetValue(QStringLiteral("BGMFile"), BGMF);
        d.SetValue(QStringLiteral("BackColorIndex"), int32_t(m_popColor->currentIndex()));
        d.SetValue(QStringLiteral("BackColor"), m_well->SelColor);
        SlideShowMng::SlideMng_SetSlidePrefDict(PrefDict);
    } catch (...) {
        ErrMng::LogError(kPrefSender, QStringLiteral("SavePref"));
    }
}

// Plays the transition EffNum between the two sample pictures, replacing any preview still
// running. Code 0 stands for no transition and leaves the canvas as it is.
void WinSlidePrefe::ShowPreview() {
    if (EffNum == 0) return;
    QImage a(100, 100, QImage::Format_ARGB32_Premultiplied), b(100, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so both are filled first; white also shows where a
    // picture is missing or transparent.
    a.fill(Qt::white);
    b.fill(Qt::white);
    const PicturePtr one = ProjectPictures::Get(ProjectPicture::PicSlidePewview1);
    const PicturePtr two = ProjectPictures::Get(ProjectPicture::PicSlidePewview2);
    {
        // The inner block ends both painters before the images are handed to the sequence.
        QPainter pa(&a), pb(&b);
        const PicturePtr first = PrevewPicNumIs1 ? one : two;
        const PicturePtr second = PrevewPicNumIs1 ? two : one;
        if (first) pa.drawImage(0, 0, first->Image());
        if (second) pb.drawImage(0, 0, second->Image());
    }
    // Swaps the roles for the next call: the first preview goes from one to two, the next from two
    // back to one, so each starts with the picture the last one ended on.
    PrevewPicNumIs1 = !PrevewPicNumIs1;
    const QTEffectPtr effect = EffNum == 1000 ? GetQTCrossFadeEffect() : GetQTSMPTEEffect(EffNum);
    auto seq = std::make_shared<QTEffectSequence>(effect, a, b, 1000);
    // One driver draws into the canvas at a time.
    if (m_effMaker) {
        m_effMaker->Stop();
        m_effMaker->SetMode(0);
        // Deletion waits for the event loop, so the old driver is not destroyed in the middle of a
        // call that may come from it.
        m_effMaker->deleteLater();
    }
    // EffLen is in sixtieths of a second, as SlEffLen_ValueChanged computes it.
    m_effMaker = new SlideEffectMaker(m_preview, seq, 2000, int32_t(EffLen), nullptr, this);
}

void WinSlidePrefe::Slider1_ValueChanged() {
    // Twelve significant digits without trailing zeros: 4000 shows as 4 and 4050 as 4.05.
    m_stSec->setText(QString::number(double(m_slider1->value()) / 1000, 'g', 12) + QStringLiteral("秒"));
}

void WinSlidePrefe::PushButton1_Action() {
    try {
        SavePref();
    } catch (...) {
        ErrMng::LogError(kPrefSender, QStringLiteral("PB1:Action"));
    }
    // Closes even when saving failed, and so also deletes the dialog.
    close();
}

// Resets through SlideShowMng at once, without waiting for OK, then reloads so the controls show
// the result. BGMF is emptied first, so no old path remains if the reload fails early.
void WinSlidePrefe::PushButton2_Action() {
    SlideShowMng::SlideMng_ResetPref();
    BGMF.clear();
    SetPrefData();
}

// Nothing has to be undone for the control values, since they reach the dictionary only in
// SavePref.
void WinSlidePrefe::PushButton3_Action() { close(); }

// Refills the second list for the chosen family. The row's own code is written last, because
// clearing and selecting in the second list can run the other handlers, and these change EffNum
// too.
void WinSlidePrefe::ListEff1_Change() {
    try {
        m_list[1]->clear();
        const int row = m_list[0]->currentRow();
        const QString label = row >= 0 ? m_list[0]->item(row)->text() : QString();
        for (const auto& family : TransitionCatalogue::Families()) {
            if (family.label != label) continue;
            // Row 0 is the family's random choice with its own code. The groups follow from row 1
            // without codes, as their code comes from the variant picked in the third list.
            auto* random = new QListWidgetItem(QStringLiteral("ランダム"), m_list[1]);
            random->setData(kPrefCodeRole, QString::number(family.randomCode));
            for (const auto& group : family.groups) new QListWidgetItem(group.label, m_list[1]);
        }
        // The saved group is restored only on the saved family row; any other row starts at 0.
        // With "2/3/1" saved, row 2 selects group row 3 and row 4 selects row 0. An empty list
        // gets no selection.
        const int want = EffNameField(PrefDict, 1) == row ? EffNameField(PrefDict, 2) : 0;
        m_list[1]->setCurrentRow(want >= 0 && want < m_list[1]->count() ? want : -1);
        if (row >= 0) {
            const QString code = m_list[0]->item(row)->data(kPrefCodeRole).toString();
            if (!code.isEmpty()) {
                EffNum = code.toInt();
                // Of the fixed rows only the fade, 1000, previews from here; random, 409, just
                // sets EffNum.
                if (EffNum >= 1000) ShowPreview();
            }
        }
    } catch (...) {
        ErrMng::LogError(kPrefSender, QStringLiteral("ListEff1:Change"));
    }
}

// Fills the third list with the variants of the group, found by the labels selected in the first
// two lists. Selecting a variant sets EffNum through ListEff3_Change.
void WinSlidePrefe::ListEff2_Change() {
    try {
        m_list[2]->clear();
        const int row = m_list[1]->currentRow();
        const int familyRow = m_list[0]->currentRow();
        const QString family = familyRow >= 0 ? m_list[0]->item(familyRow)->text() : QString();
        const QString group = row >= 0 ? m_list[1]->item(row)->text() : QString();
        for (const auto& f : TransitionCatalogue::Families()) {
            if (f.label != family) continue;
            for (const auto& g : f.groups) {
                if (g.label != group) continue;
                for (const auto& v : g.variants) {
                    auto* item = new QListWidgetItem(v.label, m_list[2]);
                    item->setData(kPrefCodeRole, QString::number(v.code));
                }
            }
        }
        const int want = EffNameField(PrefDict, 2) == row ? EffNameField(PrefDict, 3) : 0;
        m_list[2]->setCurrentRow(want >= 0 && want < m_list[2]->count() ? want : -1);
        if (row >= 0) {
            const QString code = m_list[1]->item(row)->data(kPrefCodeRole).toString();
            // Placed after the selection above so that the random row's code replaces whatever the
            // third list's handler left. A group row has no code and keeps the variant's.
            if (!code.isEmpty()) EffNum = code.toInt();
        }
    } catch (...) {
        ErrMng::LogError(kPrefSender, QStringLiteral("ListEff2:Change"));
    }
}

void WinSlidePrefe::ListEff3_Change() {
    try {
        const int row = m_list[2]->currentRow();
        // With no row selected, as when the list is cleared during a refill, EffNum becomes 0 and
        // ShowPreview returns at once.
        EffNum = row >= 0 ? m_list[2]->item(row)->data(kPrefCodeRole).toString().toInt() : 0;
        ShowPreview();
    } catch (...) {
        ErrMng::LogError(kPrefSender, QStringLiteral("ListEff3:Change"));
    }
}

// The label is cut down to tenths, and PreEffLen takes the length in whole sixtieths of a second:
// 1590 shows as 1.5 and gives 95. The saved value is read from the slider itself and keeps its
// milliseconds.
void WinSlidePrefe::SlEffLen_ValueChanged() {
    const int value = m_slEffLen->value();
    m_stEffLen->setText(QString::number(std::floor(double(value) / 100) / 10) + QStringLiteral("秒"));
    PreEffLen = int32_t(double(value) * 60 / 1000);
}

void WinSlidePrefe::SlEffLen_MouseUp() { ShowPreview(); }

// Takes over the length set on the slider once the pointer leaves it. PreEffLen is then zeroed to
// mean that nothing is pending, so passing over the slider again does not replay the preview.
void WinSlidePrefe::SlEffLen_MouseExit() {
    if (PreEffLen == 0) return;
    EffLen = PreEffLen;
    ShowPreview();
    PreEffLen = 0;
}

// Rows 0, 1 and 2 set the well to grey levels 0, 255 and 128. Row 3 makes the well usable for a
// custom colour, and the remaining rows leave its colour as it was.
void WinSlidePrefe::PopColor_Change() {
    const int row = m_popColor->currentIndex();
    if (row >= 0 && row <= 2) {
        const int level = row == 0 ? 0 : row == 1 ? 255 : 128;
        m_well->SelColor = RGB(level, level, level);
    }
    if (row == 3) {
        m_well->setEnabled(true);
        if (m_popColor->isEnabled()) m_well->OpenSelector();
    } else {
        m_well->setEnabled(false);
    }
    m_well->update();
}

// Common end of the file dialog and the drop box. The path is only remembered here and reaches the
// settings with OK; the BGM check box is not changed.
void WinSlidePrefe::CanBGMBox_DropObject(const FolderItem& file) {
    try {
        if (file.IsNull()) return;
        m_stBgmName->setText(QStringLiteral("♪ ") + file.Name());
        BGMF = file.AbsolutePath();
    } catch (...) {
        ErrMng::LogError(kPrefSender, QStringLiteral("Rectangle1:Drop"));
    }
}

bool WinSlidePrefe::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_slEffLen && event->type() == QEvent::Leave) SlEffLen_MouseExit();
    // The event is passed on, so the slider still handles the pointer leaving it.
    return QDialog::eventFilter(watched, event);
}
