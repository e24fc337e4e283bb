#include "picedit/WinPicEdit_Turn.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "controls/ColorWell.h"
#include "controls/KiriImgViewScaledCache.h"
#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/Fonts.h"
#include "framework/Hook.h"
#include "framework/Variant.h"
#include "picedit/PicEditOutLink.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/PicEditServices.h"
#include "picedit/PicEditTurnPrefs.h"
#include "tasks/MPicMng.h"

// The preview canvas: draws the last rotated preview where DrawPreview placed it.
class WinPicEdit_TurnCanvas : public QWidget {
public:
    // The window is also the Qt parent and deletes the canvas, so the raw back pointer needs no
    // ownership of its own.
    explicit WinPicEdit_TurnCanvas(WinPicEdit_Turn* window) : QWidget(window), m_window(window) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_window->Canvas1_Paint(painter);
    }

private:
    WinPicEdit_Turn* m_window;
};

namespace {

// One hook shared by all windows. As a function-local static it is built on first use, whatever
// the order of static initialisation.
Hook<WinPicEdit_Turn::ModalRunner>& TurnModalRunner() {
    static Hook<WinPicEdit_Turn::ModalRunner> hook;
    return hook;
}

QString TurnSender() { return QStringLiteral("WinPicEdit_Turn"); }

// Call only from inside a catch block: std::current_exception() is null elsewhere. The exception
// ends here as a log entry and is not rethrown.
void TurnLogFailure(const QString& where) {
    const RuntimeException failure = ToRuntimeException(std::current_exception());
    ErrMng::LogError(TurnSender(), QStringLiteral("ERROR@") + where + QStringLiteral(" : ") + failure.Message());
}

void TurnBlackText(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    widget->setPalette(palette);
}

}  // namespace

WinPicEdit_Turn::WinPicEdit_Turn(QWidget* parent) : QDialog(parent) {
    Layout();
    CreateControls();
    // The window's Open comes before the controls take their values, so the colour well shows
    // the colour the stored settings hold.
    Event_Open();
    // Selecting must follow Event_Open, because setText there would drop the selection. With the
    // text selected, the first typed digit replaces the old angle.
    EFAngle_Open();
    CanBGColor_Open();
    // Set last: setText and setChecked in Event_Open already fire the change handlers, which would
    // otherwise turn a preview before any picture was given.
    m_opened = true;
}

WinPicEdit_Turn::~WinPicEdit_Turn() = default;

WinPicEdit_Turn::ModalRunner WinPicEdit_Turn::SetModalRunnerForTesting(ModalRunner runner) {
    return TurnModalRunner().Set(std::move(runner));
}

// The settings come back after Cancel too, so the caller has to look at "UserSelectedOK" to tell
// the outcomes apart. The preview is the reduced, turned copy, not a full-size rotation.
TPicEditRotate::SettingAnswer WinPicEdit_Turn::AskForRotation(const PicturePtr& picture) {
    TPicEditRotate::SettingAnswer answer;
    WinPicEdit_Turn window;
    window.SetParmPreviewPic(picture);
    window.ShowModal();
    answer.settings = window.GetSettingDict();
    answer.preview = window.GetPreviewOfResult();
    window.close();
    return answer;
}


void WinPicEdit_Turn::Layout() {
    setWindowTitle(QStringLiteral("回転"));
    // A document frame with close and minimise boxes, no zoom box, not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // The fixed size also keeps the canvas at 200 by 190, on which the cached working picture and
    // the preview scale depend.
    setFixedSize(kWidth, kHeight);
    setSizeGripEnabled(false);
}

void WinPicEdit_Turn::CreateControls() {
    const QFont font = FrameworkFont(QStringLiteral("System"), 12);

    m_canvas1 = new WinPicEdit_TurnCanvas(this);
    m_canvas1->setObjectName(QStringLiteral("Canvas1"));
    m_canvas1->setGeometry(20, 14, 200, 190);
    m_canvas1->setFocusPolicy(Qt::NoFocus);

    m_staticText1 = new QLabel(QStringLiteral("角度："), this);
    m_staticText1->setObjectName(QStringLiteral("StaticText1"));
    m_staticText1->setGeometry(237, 178, 43, 20);

    // This text stays when no settings were stored yet; otherwise Event_Open replaces it. It is
    // set before the connect below, so it raises no change.
    m_efAngle = new QLineEdit(QStringLiteral("0.0"), this);
    m_efAngle->setObjectName(QStringLiteral("EFAngle"));
    m_efAngle->setGeometry(277, 177, 80, 22);
    QPalette field = m_efAngle->palette();
    field.setColor(QPalette::Base, Qt::white);
    field.setColor(QPalette::Text, Qt::black);
    m_efAngle->setPalette(field);
    connect(m_efAngle, &QLineEdit::textChanged, this, [this] { EFAngle_TextChange(); });

    m_pushButton1 = new QPushButton(QStringLiteral("実行"), this);
    m_pushButton1->setObjectName(QStringLiteral("PushButton1"));
    m_pushButton1->setGeometry(288, 266, 69, 20);
    m_pushButton1->setDefault(true);
    connect(m_pushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    m_pushButton2 = new QPushButton(QStringLiteral("キャンセル"), this);
    m_pushButton2->setObjectName(QStringLiteral("PushButton2"));
    m_pushButton2->setGeometry(194, 266, 82, 20);
    // Without this, Cancel would become the default button when focused. As it is, Enter still
    // presses PushButton1 while Cancel has the focus.
    m_pushButton2->setAutoDefault(false);
    connect(m_pushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });

    m_staticText2 = new QLabel(QStringLiteral("背景："), this);
    m_staticText2->setObjectName(QStringLiteral("StaticText2"));
    m_staticText2->setGeometry(237, 146, 43, 20);

    m_cbReSize = new QCheckBox(QStringLiteral("キャンバスサイズを調整する"), this);
    m_cbReSize->setObjectName(QStringLiteral("CBReSize"));
    m_cbReSize->setGeometry(20, 211, 266, 20);
    // toggled, unlike clicked, also fires for setChecked in code, so a box set by program
    // refreshes the preview too once the window is open.
    connect(m_cbReSize, &QCheckBox::toggled, this, [this] { CBReSize_Action(); });

    m_separator1 = new QFrame(this);
    m_separator1->setObjectName(QStringLiteral("Separator1"));
    m_separator1->setFrameShape(QFrame::HLine);
    m_separator1->setFrameShadow(QFrame::Sunken);
    // Starts one pixel outside the left edge and ends at -1 + 374 = 373, the window's width, so
    // the line has no visible ends.
    m_separator1->setGeometry(-1, 250, 374, 3);

    m_canBGColor = new ColorWell(this);
    m_canBGColor->setObjectName(QStringLiteral("CanBGColor"));
    m_canBGColor->setGeometry(277, 142, 80, 22);
    m_canBGColor->setFocusPolicy(Qt::NoFocus);
    connect(m_canBGColor, &ColorWell::Change, this, [this] { CanBGColor_Change(); });

    for (QWidget* w : std::initializer_list<QWidget*>{m_staticText1, m_efAngle, m_pushButton1, m_pushButton2,
                                                      m_staticText2, m_cbReSize}) {
        w->setFont(font);
    }
    TurnBlackText(m_staticText1);
    TurnBlackText(m_staticText2);
    m_staticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_staticText2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Keyboard order: the angle, OK, Cancel, the box (the canvas and the well take no focus).
    setTabOrder(m_efAngle, m_pushButton1);
    setTabOrder(m_pushButton1, m_pushButton2);
    setTabOrder(m_pushButton2, m_cbReSize);
    m_efAngle->setFocus();
}

QWidget* WinPicEdit_Turn::Canvas1() const { return m_canvas1; }

void WinPicEdit_Turn::Event_Open() {
    try {
        m_settingDict = PicEditPrefCenter::GetDict(QString::fromLatin1(PicEditTurnPrefs::FunctionName));
        if (m_settingDict) {
            const PicEditTurnPrefs::Values values = PicEditTurnPrefs::FromDict(m_settingDict);
            m_cbReSize->setChecked(values.resize);
            m_bgColor = values.backColor;
            m_efAngle->setText(values.angleText);
            // Clears the answer of an earlier run. Cancel never touches the dictionary, so the
            // flag is still false when the caller reads it.
            m_settingDict->SetValue(Variant("UserSelectedOK"), Variant(false));
        } else {
            m_settingDict = PicEditTurnPrefs::NewDict();
            PicEditPrefCenter::SetDict(QString::fromLatin1(PicEditTurnPrefs::FunctionName), m_settingDict);
        }
    } catch (...) {
        TurnLogFailure(QStringLiteral("Event_Open"));
        // PushButton1_Action dereferences m_settingDict, so it must not stay null. A dictionary
        // made here is not in the store until OK puts it there.
        if (!m_settingDict) m_settingDict = PicEditTurnPrefs::NewDict();
    }
}

void WinPicEdit_Turn::EFAngle_Open() { m_efAngle->selectAll(); }

void WinPicEdit_Turn::CanBGColor_Open() {
    m_canBGColor->SelColor = m_bgColor;
    m_canBGColor->update();
}

void WinPicEdit_Turn::SetParmPreviewPic(const PicturePtr& picture) {
    // The same picture again keeps the scaled copy, so pixels changed in place are not picked up.
    // A first call with null also returns here, and the preview is still drawn because
    // m_previewStale starts true.
    if (picture == m_parmPreviewPic) return;
    m_parmPreviewPic = picture;
    m_working.reset();
    m_previewStale = true;
    m_canvas1->update();
}

void WinPicEdit_Turn::ShowModal() {
    // Set before the window is shown, since Qt ignores a modality change on a visible window until
    // it is shown again.
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    if (const ModalRunner runner = TurnModalRunner().Get()) {
        show();
        runner(*this);
        hide();
        return;
    }
    // The result code is dropped: the outcome travels in the settings dictionary.
    exec();
}

DictionaryPtr WinPicEdit_Turn::GetSettingDict() const {
    try {
        return PicEditOutLink::CopyDict(m_settingDict);
    } catch (...) {
        TurnLogFailure(QStringLiteral("GetSettingDict"));
        return nullptr;
    }
}

// Caches the scaled copy until SetParmPreviewPic replaces the picture. For 400 by 300 on the 200
// by 190 canvas, s = min(0.5, 0.633) = 0.5, giving 200 by 150, with the picture itself drawn at
// 198 by 148 inside the red frame.
PicturePtr WinPicEdit_Turn::Working() {
    if (m_working) return m_working;
    const int canvasWidth = m_canvas1->width();
    const int canvasHeight = m_canvas1->height();
    const PicturePtr& source = m_parmPreviewPic;
    if (!source || source->IsNull()) {
        m_working = MPicMng::NewMPicture(canvasWidth, canvasHeight, 32);
        if (m_working) {
            ::Graphics& g = m_working->Graphics();
            g.SetForeColor(RGB(255, 0, 0));
            g.DrawRect(0, 0, m_working->Width(), m_working->Height());
        }
        return m_working;
    }
    // Not limited to 1: a small picture is enlarged to the canvas.
    const float s = std::min(float(canvasWidth) / float(source->Width()), float(canvasHeight) / float(source->Height()));
    const double width = double(source->Width()) * s;
    const double height = double(source->Height()) * s;
    // Very narrow pictures end here: 1 by 300 gives s = 0.633 and a width below 1. Nothing is
    // cached, so the next call works it out again.
    if (!(width >= 1 && height >= 1)) return nullptr;
    PicturePtr working = MPicMng::NewMPicture(int32_t(width), int32_t(height), 32);
    if (!working) return nullptr;
    ::Graphics& g = working->Graphics();
    g.SetForeColor(RGB(255, 0, 0));
    g.DrawRect(0, 0, working->Width(), working->Height());
    // One pixel is left on each side so that the picture does not cover the red frame.
    const QSize inside(working->Width() - 2, working->Height() - 2);
    if (inside.width() > 0 && inside.height() > 0) {
        // A large photo is reduced by the picture view's averaging, on the program's pool: the
        // framework's scaled drawing would first copy all of its pixels.
        const QImage fitted = KiriImgViewScaledCache::Fitted(*source, inside);
        if (!fitted.isNull()) {
            QPainter painter(&working->Image());
            painter.drawImage(1, 1, fitted);
        } else {
            g.DrawPicture(*source, 1, 1, inside.width(), inside.height(), 0, 0, source->Width(), source->Height());
        }
    }
    // Cached only after the drawing is finished, so an exception on the way leaves no half-drawn
    // copy behind.
    m_working = std::move(working);
    return m_working;
}

void WinPicEdit_Turn::DrawPreview() {
    TurnPreview();
    m_canvas1->update();
}

// Does not call update(), because Canvas1_Paint calls it while painting and would then keep
// scheduling new paints.
void WinPicEdit_Turn::TurnPreview() {
    try {
        // Cleared before the work, so a turn that fails is not tried again at each paint but only
        // after the next change.
        m_previewStale = false;
        const int32_t degrees = PicEditTurnPrefs::AngleOfText(m_efAngle->text());
        // The angle in double precision, as the rotation step turns: a quarter turn previews
        // without the background border a single-precision angle would add.
        const double radians = PicEditServices::ChangeAngleToRadian(double(degrees));
        const PicturePtr working = Working();
        if (!working) return;
        PicturePtr turned = PicEditServices::TurnPictureWithRadian(working, radians, m_cbReSize->isChecked(), m_bgColor);
        if (!turned) return;
        const int canvasWidth = m_canvas1->width();
        const int canvasHeight = m_canvas1->height();
        // One scale for every angle: the working picture's diagonal spans the canvas's shorter side.
        const float k = float(double(std::min(canvasWidth, canvasHeight)) /
                              std::sqrt(double(working->Width()) * working->Width() +
                                        double(working->Height()) * working->Height()));
        // Centres the turned picture. For a 200 by 150 working picture the diagonal is 250 and k =
        // 190 / 250 = 0.76. Unturned it covers about 152 by 114 at (24, 38); grown at 45 degrees
        // it is about 247 wide and shows at about 188, still within 190.
        const double x = (canvasWidth - turned->Width() * double(k)) * 0.5;
        const double y = (canvasHeight - double(k) * turned->Height()) * 0.5;
        m_previewRect = QRect(int(x), int(y), int(double(k) * turned->Width()), int(double(k) * turned->Height()));
        // Rectangle and picture are replaced together at the end, so an early return or an
        // exception leaves the previous preview and its position in place.
        m_previewOfResult = std::move(turned);
    } catch (...) {
        TurnLogFailure(QStringLiteral("DrawPreview"));
    }
}

void WinPicEdit_Turn::Canvas1_Paint(QPainter& painter) {
    // Covers a picture set without DrawPreview, such as the first paint after ShowModal. It comes
    // before the drawing below so that this same paint shows the new result.
    if (m_previewStale && m_opened) TurnPreview();
    painter.fillRect(m_canvas1->rect(), palette().color(QPalette::Window));
    if (!m_previewOfResult || m_previewRect.isEmpty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(m_previewRect, m_previewOfResult->ToQImageWithAlpha());
}

void WinPicEdit_Turn::EFAngle_TextChange() {
    if (m_opened) DrawPreview();
}

void WinPicEdit_Turn::CBReSize_Action() {
    if (m_opened) DrawPreview();
}

// The colour is copied even before m_opened is set, as m_bgColor is what both the preview and OK
// use; only the redraw waits.
void WinPicEdit_Turn::CanBGColor_Change() {
    m_bgColor = m_canBGColor->SelColor;
    if (m_opened) DrawPreview();
}

void WinPicEdit_Turn::PushButton1_Action() {
    try {
        PicEditTurnPrefs::StoreAnswer(*m_settingDict, PicEditTurnPrefs::AngleOfText(m_efAngle->text()),
                                      m_cbReSize->isChecked(), m_bgColor);
        // Needed even though the dictionary normally comes from the store: one made after a failed
        // Event_Open is entered here for the first time.
        PicEditPrefCenter::SetDict(QString::fromLatin1(PicEditTurnPrefs::FunctionName), m_settingDict);
    } catch (...) {
        TurnLogFailure(QStringLiteral("PushButton1_Action"));
    }
    // Outside the try, so the window closes even when storing failed and was logged.
    accept();
}

void WinPicEdit_Turn::PushButton2_Action() { reject(); }

void WinPicEdit_Turn::keyPressEvent(QKeyEvent* event) {
    // Escape is Cancel: the window closes and stores nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        PushButton2_Action();
        return;
    }
    // Other keys keep QDialog's handling, including Enter pressing the default button.
    QDialog::keyPressEvent(event);
}
