/*
 * Runs a modal dialog that changes the colours of a preview picture, either by hue, saturation and
 * brightness or by red, green and blue offsets. SettingDict is the state everything shares:
 * ShowWithPreviwPicture takes it from the settings store or makes it, the slider and popup
 * handlers write into it, and DrawPreview reads it back to colour a fresh copy of the source. The
 * result goes to a hidden KiriImgView, which paints it into the visible canvas. AskForColour shows
 * the order of use: show, copy the settings, close. The buttons differ in the "UserSelectedOK"
 * flag they leave, which tells the caller whether to use the numbers.
 */
#include "picedit/WinPicEdit_HSV.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>

#include <exception>

#include "controls/KiriImgView.h"
#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/Fonts.h"
#include "framework/Format.h"
#include "framework/Graphics.h"
#include "framework/Hook.h"
#include "picedit/PicEditHSVPrefs.h"
#include "picedit/PicEditOutLink.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/PicEditServices.h"
#include "picedit/PictureResizer.h"
#include "picedit/TPicEditChangeColor.h"

namespace {

// The hook is a local static, so it exists from the first call on, whatever the order in which
// other files initialise their globals.
Hook<WinPicEdit_HSV::ModalRunner>& hsvModalRunner() {
    static Hook<WinPicEdit_HSV::ModalRunner> hook;
    return hook;
}

const QString kHSVFunction = QString::fromLatin1(PicEditHSVPrefs::FunctionName);

// Call this from inside a catch block: it takes the message from the exception being handled at
// that moment.
void hsvLogFailure(const QString& where) {
    const RuntimeException failure = ToRuntimeException(std::current_exception());
    ErrMng::LogError(QStringLiteral("WinPicEdit_HSV"), QStringLiteral("ERROR@") + where + QStringLiteral(" : ") + failure.Message());
}

// The preview canvas: its paint handler is the window's.
class HSVPreviewCanvas : public QWidget {
public:
    // The function is called at each paint without a check, so it must not be empty.
    HSVPreviewCanvas(QWidget* parent, std::function<void(QPainter&)> paint) : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    // The painter is opened here because Qt allows painting on a widget only during its paint
    // event; the window's function just borrows it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

QLabel* hsvLabel(const QString& name, const QString& text, QWidget* parent, const QRect& place, int pixelSize) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(FrameworkFont(QStringLiteral("System"), pixelSize));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(place);
    return label;
}

// The range is set before the value, since a QSlider cuts its value to the current range: with
// Qt's initial 0 to 99, a value of 100 would become 99. Tracking sends valueChanged during the
// drag, which is what keeps the preview live.
QSlider* hsvSlider(const QString& name, QWidget* parent, const QRect& place, int minimum, int maximum, int value) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    slider->setTracking(true);
    slider->setGeometry(place);
    return slider;
}

QFrame* hsvSeparator(const QString& name, QWidget* parent, const QRect& place, bool horizontal) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(place);
    return line;
}

// Push buttons in a QDialog are auto-default and would take over the Return key when focused;
// switching this off leaves it with the one button made default.
QPushButton* hsvButton(const QString& name, const QString& text, QWidget* parent, const QRect& place) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(FrameworkFont(QStringLiteral("System"), 12));
    button->setAutoDefault(false);
    button->setGeometry(place);
    return button;
}

}  // namespace

WinPicEdit_HSV::WinPicEdit_HSV(QWidget* parent) : QDialog(parent) {
    Layout();
    CreateControls();
}

WinPicEdit_HSV::~WinPicEdit_HSV() = default;

WinPicEdit_HSV::ModalRunner WinPicEdit_HSV::SetModalRunnerForTesting(ModalRunner runner) {
    return hsvModalRunner().Set(std::move(runner));
}

// The answer comes back after OK and after Cancel alike, so the caller has to look at
// "UserSelectedOK" in it. It is null when copying the settings failed. The copy is taken before
// the window closes and stays valid after the local window is destroyed.
DictionaryPtr WinPicEdit_HSV::AskForColour(const PicturePtr& preview) {
    WinPicEdit_HSV window;
    window.ShowWithPreviwPicture(preview, nullptr);
    DictionaryPtr answer = window.GetSettingDict();
    window.CloseSetting();
    return answer;
}


// ---- Building ----

void WinPicEdit_HSV::Layout() {
    setWindowTitle(QStringLiteral("色調の変更"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setMinimumSize(64, 64);
    resize(kWidth, kHeight);
}

void WinPicEdit_HSV::CreateControls() {
    m_canPreviewView = new HSVPreviewCanvas(this, [this](QPainter& painter) { CanPreviewView_Paint(painter); });
    m_canPreviewView->setObjectName(QStringLiteral("CanPreviewView"));
    m_canPreviewView->setGeometry(14, 21, 200, 190);
    m_slH = hsvSlider(QStringLiteral("SlH"), this, QRect(269, 77, 211, 16), PicEditHSVPrefs::HueMin, PicEditHSVPrefs::HueMax,
                      PicEditHSVPrefs::HueNeutral);
    m_slS = hsvSlider(QStringLiteral("SlS"), this, QRect(269, 107, 211, 16), PicEditHSVPrefs::FactorMin,
                      PicEditHSVPrefs::FactorMax, PicEditHSVPrefs::FactorNeutral);
    // The short vertical lines mark the middle of the slider above them: the track starts at 269
    // and is 211 wide, so its middle is at 374.5, and the line covers 373 to 375.
    m_separator1 = hsvSeparator(QStringLiteral("Separator1"), this, QRect(373, 96, 2, 8), false);
    m_slV = hsvSlider(QStringLiteral("SlV"), this, QRect(269, 137, 211, 16), PicEditHSVPrefs::FactorMin,
                      PicEditHSVPrefs::FactorMax, PicEditHSVPrefs::FactorNeutral);
    m_separator2 = hsvSeparator(QStringLiteral("Separator2"), this, QRect(373, 126, 2, 8), false);
    m_stTagH = hsvLabel(QStringLiteral("STTagH"), QStringLiteral("色相："), this, QRect(214, 73, 50, 20), 12);
    m_stTagS = hsvLabel(QStringLiteral("STTagS"), QStringLiteral("彩度："), this, QRect(214, 103, 50, 20), 12);
    m_stTagV = hsvLabel(QStringLiteral("STTagV"), QStringLiteral("明度："), this, QRect(214, 135, 50, 20), 12);
    m_pushButton1 = hsvButton(QStringLiteral("PushButton1"), QStringLiteral("OK"), this, QRect(430, 241, 69, 20));
    m_pushButton1->setDefault(true);
    m_pushButton2 = hsvButton(QStringLiteral("PushButton2"), QStringLiteral("キャンセル"), this, QRect(338, 241, 80, 20));
    m_stH = hsvLabel(QStringLiteral("STH"), QStringLiteral("0"), this, QRect(473, 90, 40, 20), 10);
    m_stS = hsvLabel(QStringLiteral("STS"), QStringLiteral("100%"), this, QRect(473, 120, 40, 20), 10);
    m_stV = hsvLabel(QStringLiteral("STV"), QStringLiteral("100%"), this, QRect(473, 150, 40, 20), 10);
    m_pushButton3 = hsvButton(QStringLiteral("PushButton3"), QStringLiteral("リセット"), this, QRect(225, 241, 80, 20));
    m_separator3 = hsvSeparator(QStringLiteral("Separator3"), this, QRect(373, 156, 2, 8), false);
    m_popupMenu1 = new QComboBox(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The order of the items matters: the handlers and ShowWithPreviwPicture take index 0 as HSV
    // and index 1 as RGB.
    m_popupMenu1->addItem(QStringLiteral("HSV(色相彩度明度)"));
    m_popupMenu1->addItem(QStringLiteral("RGB(赤緑青)"));
    m_popupMenu1->setCurrentIndex(0);
    m_popupMenu1->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    m_popupMenu1->setGeometry(338, 21, 149, 20);
    m_staticText4 = hsvLabel(QStringLiteral("StaticText4"), QStringLiteral("変更の方法："), this, QRect(250, 24, 81, 20), 12);
    m_separator4 = hsvSeparator(QStringLiteral("Separator4"), this, QRect(0, 223, 526, 4), true);
    // The renderer of the preview: at its design place below the content, never shown itself; it
    // lays the preview out and draws it into CanPreviewView.
    m_canPreview = new KiriImgView(this);
    m_canPreview->setObjectName(QStringLiteral("CanPreview"));
    // This size is also the limit to which workingSource fits a large picture. The view gets no
    // anchor below, so it stays 200 × 190 while the visible canvas grows with the window.
    m_canPreview->setGeometry(14, 295, 200, 190);
    m_canPreview->BackgroundColor = Color::FromUInt32(0x808080);
    m_canPreview->GuideColor = Color::FromUInt32(0xDDDDDD);
    m_canPreview->GuideX = -1;
    m_canPreview->GuideY = -1;
    m_canPreview->SetShowGuideAlways(false);
    m_canPreview->setFocusPolicy(Qt::NoFocus);
    m_canPreview->hide();

    // Anchors: the preview follows all four edges; what lies right of it the right edge, the
    // buttons also the bottom; the rule above the buttons the left, right and bottom edges.
    const auto anchor = [this](QWidget* w, bool left, bool right, bool bottom, bool top) {
        // The lambda takes left, right, bottom, top, but Lock takes left, top, right, bottom, so
        // the flags are reordered here. For example (false, true, true, false), used for the
        // buttons, locks right and bottom: they keep their size and follow the lower right corner.
        m_locks.Lock(w, left, top, right, bottom);
    };
    anchor(m_canPreviewView, true, true, true, true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_slH, m_slS, m_separator1, m_slV, m_separator2, m_stTagH, m_stTagS,
                                                      m_stTagV, m_stH, m_stS, m_stV, m_separator3, m_popupMenu1, m_staticText4})
        anchor(w, false, true, false, true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pushButton1, m_pushButton2, m_pushButton3}) anchor(w, false, true, true, false);
    anchor(m_separator4, true, true, true, false);

    // The signals are connected last, so the starting values set above raise no handler.
    connect(m_slH, &QSlider::valueChanged, this, [this] { SlH_ValueChanged(); });
    connect(m_slS, &QSlider::valueChanged, this, [this] { SlS_ValueChanged(); });
    connect(m_slV, &QSlider::valueChanged, this, [this] { SlV_ValueChanged(); });
    connect(m_pushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(m_pushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(m_pushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(m_popupMenu1, &QComboBox::currentIndexChanged, this, [this] { PopupMenu1_Change(); });
}

void WinPicEdit_HSV::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_locks.Apply(size());
}

// ---- Interface ----

bool WinPicEdit_HSV::IsUserAnserOk() {
    // A missing dictionary, a missing key and a value that is not a boolean all count as "not OK".
    if (!SettingDict) return false;
    const Variant ok = SettingDict->Lookup(Variant("UserSelectedOK"), Variant(false));
    return ok.VarType() == Variant(true).VarType() && ok.BooleanValue();
}

QString WinPicEdit_HSV::SigName() { return kHSVFunction; }

DictionaryPtr WinPicEdit_HSV::GetSettingDict() {
    // A failure while copying is logged and answered with null, so it does not reach the caller as
    // an exception.
    try {
        return PicEditOutLink::CopyDict(SettingDict);
    } catch (...) {
        hsvLogFailure(QStringLiteral("GetSettingDict"));
        return nullptr;
    }
}

// QDialog calls reject() on closing only while it is visible. Once ShowWithPreviwPicture has
// returned the window is hidden, so closing it leaves the "UserSelectedOK" of an accepted answer
// alone.
void WinPicEdit_HSV::CloseSetting() { close(); }

void WinPicEdit_HSV::ShowWithPreviwPicture(const PicturePtr& picture, QWidget* parent) {
    (void)parent;  // application-modal in every case
    DictionaryPtr stored = PicEditPrefCenter::GetDict(kHSVFunction);
    if (stored) {
        // A damaged answer opens with neutral values and is stored whole again.
        PicEditHSVPrefs::Repair(*stored);
        SettingDict = stored;
        const PicEditHSVPrefs::Values values = PicEditHSVPrefs::FromDict(stored);
        // An OK from an earlier run must not count for this one, so the flag is cleared before the
        // window appears.
        SettingDict->SetValue(Variant("UserSelectedOK"), Variant(false));
        // The values are read before the popup is set: its handler puts the type at neutral.
        m_popupMenu1->setCurrentIndex(PicEditHSVPrefs::IsHSV(values.type) ? 0 : 1);
        // The sliders follow the popup because its handler sets their ranges. With RGB stored, the
        // index goes from 0 to 1, the handler puts R, G and B at neutral, and these calls write
        // the stored numbers back through sliderChanged, labels included. With HSV stored in a new
        // window the index stays 0 and that handler does not run.
        m_slH->setValue(values.first);
        m_slS->setValue(values.second);
        m_slV->setValue(values.third);
    } else {
        SettingDict = PicEditHSVPrefs::NewDict();
        PicEditPrefCenter::SetDict(kHSVFunction, SettingDict);
    }
    // In a new window the picture is set only now, so the handlers raised while restoring found
    // none and drew nothing; one draw follows with the complete settings.
    ParmPreviewPic = picture;
    DrawPreview();
    setWindowModality(Qt::ApplicationModal);
    // The runner replaces the event loop of exec(). The window is hidden afterwards if the runner
    // left it open, so both ways end with a hidden window.
    if (const ModalRunner runner = hsvModalRunner().Get()) {
        show();
        runner(*this);
        if (isVisible()) hide();
        return;
    }
    exec();
}

// Zero is written out because the # places of the pattern stand for optional digits. 25 gives
// "+25".
QString WinPicEdit_HSV::SignedText(int32_t value) { return value == 0 ? QStringLiteral("0") : Format(value, QStringLiteral("+###")); }

QString WinPicEdit_HSV::PercentText(int32_t value) {
    return value == 0 ? QStringLiteral("0%") : Format(value, QStringLiteral("###")) + QStringLiteral("%");
}

// Changing the limits can already move the value and raise the slider's handler, before setValue
// does so. SetExchangeType relies on its own order to cope with that.
void WinPicEdit_HSV::setSlider(QSlider* slider, int minimum, int maximum, int value) {
    slider->setMinimum(minimum);
    slider->setMaximum(maximum);
    slider->setValue(value);
}

void WinPicEdit_HSV::SetExchangeType(const QString& type) {
    // Without a dictionary the controls stay as they are too, so screen and settings cannot drift
    // apart. A type that is neither HSV nor RGB changes nothing.
    if (!SettingDict) return;
    if (PicEditHSVPrefs::IsHSV(type)) {
        setSlider(m_slH, PicEditHSVPrefs::HueMin, PicEditHSVPrefs::HueMax, PicEditHSVPrefs::HueNeutral);
        setSlider(m_slS, PicEditHSVPrefs::FactorMin, PicEditHSVPrefs::FactorMax, PicEditHSVPrefs::FactorNeutral);
        setSlider(m_slV, PicEditHSVPrefs::FactorMin, PicEditHSVPrefs::FactorMax, PicEditHSVPrefs::FactorNeutral);
        m_stTagH->setText(QStringLiteral("色相："));
        m_stTagS->setText(QStringLiteral("彩度："));
        m_stTagV->setText(QStringLiteral("明度："));
        m_stH->setText(QStringLiteral("0"));
        m_stS->setText(QStringLiteral("100%"));
        m_stV->setText(QStringLiteral("100%"));
        // The neutral numbers are written outright because a slider that already stands at its new
        // value sends no signal, and its key would then be left unset or old.
        SettingDict->SetValue(Variant("H"), Variant(PicEditHSVPrefs::HueNeutral));
        SettingDict->SetValue(Variant("S"), Variant(PicEditHSVPrefs::FactorNeutral));
        SettingDict->SetValue(Variant("V"), Variant(PicEditHSVPrefs::FactorNeutral));
        SettingDict->SetValue(Variant("AnsExchangeType"), Variant(QStringLiteral("HSV")));
    } else if (PicEditHSVPrefs::IsRGB(type)) {
        // While the sliders move, the dictionary still names the previous type, so their handlers
        // write to the old keys and labels: coming from HSV, a move of the second slider lands in
        // "S". The labels and the new type must therefore be set after this loop. The stray H, S
        // and V do no harm, as switching back resets them.
        for (QSlider* slider : {m_slH, m_slS, m_slV})
            setSlider(slider, PicEditHSVPrefs::OffsetMin, PicEditHSVPrefs::OffsetMax, PicEditHSVPrefs::OffsetNeutral);
        m_stTagH->setText(QStringLiteral("赤："));
        m_stTagS->setText(QStringLiteral("緑："));
        m_stTagV->setText(QStringLiteral("青："));
        for (QLabel* label : {m_stH, m_stS, m_stV}) label->setText(QStringLiteral("0"));
        SettingDict->SetValue(Variant("R"), Variant(PicEditHSVPrefs::OffsetNeutral));
        SettingDict->SetValue(Variant("G"), Variant(PicEditHSVPrefs::OffsetNeutral));
        SettingDict->SetValue(Variant("B"), Variant(PicEditHSVPrefs::OffsetNeutral));
        SettingDict->SetValue(Variant("AnsExchangeType"), Variant(QStringLiteral("RGB")));
    }
}

// ---- The preview ----

PicturePtr WinPicEdit_HSV::workingSource() {
    // The fitted picture is kept as long as ParmPreviewPic points to the same object; a change to
    // that object's pixels alone is not noticed.
    if (m_workingFor == ParmPreviewPic && m_working) return m_working;
    m_workingFor = ParmPreviewPic;
    // The source itself is the fallback: it stays in use when it fits the view, or when the
    // resizer gives no picture. Against a 200 × 190 view, 400 × 100 is fitted because of its
    // width, while 180 × 190 is used as it is.
    m_working = ParmPreviewPic;
    const QSize view = m_canPreview->size();
    if (ParmPreviewPic && !ParmPreviewPic->IsNull() &&
        (ParmPreviewPic->Width() > view.width() || ParmPreviewPic->Height() > view.height())) {
        // The view shows the preview at a scale of at most 1 inside its own size: a larger source
        // is fitted to it once, as the colour step fits the picture it hands in, so that a slider
        // step changes only the pixels that can be shown.
        if (PicturePtr fitted = PictureResizer::CreateMaxPixelResizer(view.width(), view.height(), true)->Resize(ParmPreviewPic))
            m_working = std::move(fitted);
    }
    return m_working;
}

void WinPicEdit_HSV::DrawPreview() {
    if (!ParmPreviewPic || !SettingDict) return;
    try {
        // The colour routines change the picture they are given, so each draw starts from a new
        // copy. Otherwise slider steps would pile up, and moving back to neutral would not bring
        // the original colours back.
        const PicturePtr copy = PicEditServices::CopyPicture(workingSource());
        if (copy) {
            const QString type = PicEditHSVPrefs::Type(SettingDict);
            // The dictionary holds whole numbers, and the HSV routine gets them divided by 100: an
            // S of 150 is passed as 1.5, a V of 100 as 1.0. The RGB offsets are passed undivided.
            if (PicEditHSVPrefs::IsHSV(type)) {
                // The step's quotients, handed over in single precision as the preview routine takes them.
                PicEditServices::ChangeColorHSV(copy, float(PicEditHSVPrefs::Number(SettingDict, "H", 0) / 100.0),
                                                float(PicEditHSVPrefs::Number(SettingDict, "S", 100) / 100.0),
                                                float(PicEditHSVPrefs::Number(SettingDict, "V", 100) / 100.0));
            } else if (PicEditHSVPrefs::IsRGB(type)) {
                PicEditServices::ChangeColorRGB(copy, PicEditHSVPrefs::Number(SettingDict, "R", 0),
                                                PicEditHSVPrefs::Number(SettingDict, "G", 0),
                                                PicEditHSVPrefs::Number(SettingDict, "B", 0));
            }
        }
        m_canPreview->SetImage(copy);
        m_canPreview->SetScalAuto(1.0);
        // Kept for PushButton1_Action. If an exception came before this line, the previous preview
        // stays here.
        AttachedPreview = copy;
        ++m_previewDraws;
        // repaint() paints at once instead of queueing as update() does, so the canvas keeps up
        // while a slider is dragged.
        m_canPreviewView->repaint();
    } catch (...) {
        hsvLogFailure(QStringLiteral("DrawPreview"));
    }
}

void WinPicEdit_HSV::CanPreviewView_Paint(QPainter& painter) {
    ++m_previewPaints;
    ::Graphics g(painter, m_canPreviewView->width(), m_canPreviewView->height());
    // Only the image set by DrawPreview is drawn again here; uncovering or resizing the canvas
    // does not recompute the colours.
    m_canPreview->Redraw(&g);
}

// ---- Handlers ----

void WinPicEdit_HSV::sliderChanged(int place, QSlider* slider, QLabel* label) {
    // The place must be 0, 1 or 2, as it indexes the key tables unchecked. Place 1 at value 40
    // shows "40%" and stores "S" under HSV, but shows "+40" and stores "G" under RGB.
    if (SettingDict) {
        const int32_t v = slider->value();
        const QString type = PicEditHSVPrefs::Type(SettingDict);
        static const char* const hsvKeys[] = {"H", "S", "V"};
        static const char* const rgbKeys[] = {"R", "G", "B"};
        if (PicEditHSVPrefs::IsHSV(type)) {
            label->setText(place == 0 ? SignedText(v) : PercentText(v));
            SettingDict->SetValue(Variant(hsvKeys[place]), Variant(v));
        } else if (PicEditHSVPrefs::IsRGB(type)) {
            label->setText(SignedText(v));
            SettingDict->SetValue(Variant(rgbKeys[place]), Variant(v));
        }
    }
    DrawPreview();
}

void WinPicEdit_HSV::SlH_ValueChanged() { sliderChanged(0, m_slH, m_stH); }
void WinPicEdit_HSV::SlS_ValueChanged() { sliderChanged(1, m_slS, m_stS); }
void WinPicEdit_HSV::SlV_ValueChanged() { sliderChanged(2, m_slV, m_stV); }

void WinPicEdit_HSV::PopupMenu1_Change() {
    // The draws raised inside SetExchangeType still ran under the old type, so another one is
    // needed once the new type is stored.
    SetExchangeType(m_popupMenu1->currentIndex() == 0 ? QStringLiteral("HSV") : QStringLiteral("RGB"));
    DrawPreview();
}

void WinPicEdit_HSV::PushButton1_Action() {
    // The source is replaced by the coloured preview, so this belongs at the very end: a later
    // DrawPreview would apply the colours on top of themselves.
    ParmPreviewPic = AttachedPreview;
    if (SettingDict) {
        // The flag has to be set before done(), which ends exec() and lets the caller read the
        // settings.
        SettingDict->SetValue(Variant("UserSelectedOK"), Variant(true));
        PicEditPrefCenter::SetDict(kHSVFunction, SettingDict);
    }
    done(QDialog::Accepted);
}

void WinPicEdit_HSV::PushButton2_Action() {
    // Slider moves were written into the dictionary as they happened and are not undone here; the
    // flag alone marks the answer as refused.
    if (SettingDict) SettingDict->SetValue(Variant("UserSelectedOK"), Variant(false));
    done(QDialog::Rejected);
}

// Escape and the close box arrive here through QDialog, so they count as Cancel.
// PushButton2_Action ends with done() and not reject(), which would call back into this method
// without end.
void WinPicEdit_HSV::reject() { PushButton2_Action(); }

void WinPicEdit_HSV::PushButton3_Action() {
    // No draw is needed here: the type stays the same, so a slider that moves back draws through
    // its own handler, and if none moves the preview is neutral already.
    SetExchangeType(m_popupMenu1->currentIndex() == 0 ? QStringLiteral("HSV") : QStringLiteral("RGB"));
}

void WinPicEdit_HSV::Event_Activate() { DrawPreview(); }

void WinPicEdit_HSV::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt sends this event both when the window gains and when it loses activation; the second test
    // lets just the gain redraw the preview.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}
