// The resize window's operations and handlers: the stored settings, the controls written into
// the rule, the sizes and the preview, OK and Cancel.
#include "picedit/WinPicEdit_Resizer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <exception>

#include "controls/KiriImgView.h"
#include "foundation/ErrMng.h"
#include "foundation/Math.h"
#include "framework/Exceptions.h"
#include "framework/Format.h"
#include "framework/Graphics.h"
#include "framework/Hook.h"
#include "picedit/PicEditOutLink.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/PicEditResample.h"
#include "picedit/PicEditResizerPrefs.h"
#include "picedit/TPicEditResizer.h"
#include "picedit/WinPicEdit_ResizerCanvas.h"

using Coodinates::sSize;

namespace {

// One hook serves every window of the process. It is built on the first call, so a runner can be
// set before any window exists and stays in force until it is replaced.
Hook<WinPicEdit_Resizer::ModalRunner>& resizerModalRunner() {
    static Hook<WinPicEdit_Resizer::ModalRunner> hook;
    return hook;
}

// Reading in Init and writing in PBOK_Action both go through this one name; if they differed, a
// confirmed rule would not be found at the next opening.
const QString kResizerFunction = QString::fromLatin1(PicEditResizerPrefs::FunctionName);

// Call it only from inside a catch block: it takes the failure from std::current_exception, which
// is null anywhere else.
void resizerLogFailure(const QString& where) {
    const RuntimeException failure = ToRuntimeException(std::current_exception());
    ErrMng::LogError(QStringLiteral("WinPicEdit_Resizer"), QStringLiteral("ERROR@") + where + QStringLiteral(" : ") +
                                                               failure.Message());
}

// A side and its share of the source's side: "213px (33.28%)".
QString resizerSideText(int32_t side, int32_t sourceSide) {
    // Scaling by 10000 before rounding and by 100 after it keeps two decimals: 213 of 640 is
    // 0.3328125, then 3328, then 33.28. A source side of 0 gives a share of 0 instead of a
    // division by zero.
    const double share = sourceSide > 0 ? Round(double(side) / double(sourceSide) * 10000.0) / 100.0 : 0.0;
    return Str(side) + QStringLiteral("px (") + Str(share) + QStringLiteral("%)");
}

// The longest side of the reduced copy the preview is made from: twice the preview's pixels, so
// that a reduced view of the result is still drawn from more pixels than it shows.
constexpr int kReducedSide = 580;

}  // namespace

WinPicEdit_Resizer::WinPicEdit_Resizer(QWidget* parent) : QDialog(parent) {
    Layout();
    CreateControls();
    Event_Open();
}

WinPicEdit_Resizer::~WinPicEdit_Resizer() = default;

WinPicEdit_Resizer::ModalRunner WinPicEdit_Resizer::SetModalRunnerForTesting(ModalRunner runner) {
    return resizerModalRunner().Set(std::move(runner));
}

DictionaryPtr WinPicEdit_Resizer::AskForResize(const PicturePtr& picture) {
    WinPicEdit_Resizer window;
    window.ShowWithPreviwPicture(picture, nullptr);
    // Null stands for Cancel and also for an answer that could not be copied. The copy is taken
    // while the window lives and does not depend on it afterwards.
    DictionaryPtr answer = window.IsUserAnserOk() ? window.GetSettingDict() : nullptr;
    window.CloseSetting();
    return answer;
}


void WinPicEdit_Resizer::Event_Open() { Init(); }

void WinPicEdit_Resizer::Init() {
    // The constructor has already come through here, so the call in ShowWithPreviwPicture changes
    // nothing, and a window shown again keeps the rule of its last run.
    if (Rs) return;
    // Stays null when the store throws, and the lines below carry on with that, so a failing store
    // still leaves a usable window.
    DictionaryPtr settings;
    try {
        settings = PicEditPrefCenter::GetDict(kResizerFunction);
    } catch (...) {
        resizerLogFailure(QStringLiteral("Init"));
    }
    // A stored text that is no rule's archive is logged and leaves the unchanged size.
    Rs = PicEditResizerPrefs::RuleOf(settings);
    // The store's own dictionary when it holds one with entries (OK writes into it), else a new one
    // that OK stores.
    SettingDict = settings && settings->Count() > 0 ? settings : PicEditPrefCenter::CreateDict(kResizerFunction);
}

void WinPicEdit_Resizer::ShowWithPreviwPicture(const PicturePtr& picture, QWidget* parent) {
    Init();
    SourceImg = picture;
    // reducedSource hands out its cached copy as long as there is one, so without this a second
    // picture would be previewed from the first.
    m_reduced.reset();
    // Must come before UpdateSetting: it picks the tab from the method in Rs and fills the fields,
    // and UpdateSetting then overwrites Rs from exactly these controls.
    ResetSetting();
    UpdateSetting();
    // Passing the present flags keeps the dialog a window of its own; setParent with the parent
    // alone would turn it into a child widget inside the parent.
    if (parent) setParent(parent, windowFlags());
    // Set before the window is shown, because Qt applies a new modality to a visible window only
    // after it was hidden and shown again.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The runner is held in a local, so it stays alive even if the hook is changed while it runs.
    if (const ModalRunner runner = resizerModalRunner().Get()) {
        show();
        runner(*this);
        if (isVisible()) hide();
        return;
    }
    exec();
}

// Qt sends the closing of a visible dialog through reject, so on an open window this counts as
// Cancel and clears IsAnsOk. After a finished run the window is hidden and the answer stays as it
// was.
void WinPicEdit_Resizer::CloseSetting() { close(); }

DictionaryPtr WinPicEdit_Resizer::GetSettingDict() {
    try {
        return PicEditOutLink::CopyDict(SettingDict);
    } catch (...) {
        resizerLogFailure(QStringLiteral("GetSettingDict"));
        return nullptr;
    }
}

void WinPicEdit_Resizer::ResetSetting() {
    const int32_t w = SourceImg ? SourceImg->Width() : 0;
    const int32_t h = SourceImg ? SourceImg->Height() : 0;
    // The longer side as the maximum leaves the picture at its own size: 640 x 480 starts with
    // 640.
    CmSizeMax()->setText(Str(std::max(w, h)));
    m_tfWidth->setText(Str(w));
    m_tfHeight->setText(Str(h));
    m_stSourceWidth->setText(Str(w) + QStringLiteral("px"));
    m_stSourceHeight->setText(Str(h) + QStringLiteral("px"));
    // UpdateSetting returns at once without a picture, so the empty state has to be set up here.
    if (!SourceImg) {
        // Nothing to resize: no size to show and nothing to confirm.
        m_stResizedWidth->setText(resizerSideText(0, 0));
        m_stResizedHeight->setText(resizerSideText(0, 0));
        m_ivPreview->SetImage(nullptr);
        m_pbOK->setEnabled(false);
    }
    QLineEdit* focus = nullptr;
    // Only the method is taken from the stored rule; the numbers start from the picture. Any Fit
    // rule opens tab 0, even one that was made on tab 1.
    if (Rs && Rs->ResizeMethod == PictureResizer::Fit) {
        if (m_tpSetting->currentIndex() != 0) m_tpSetting->setCurrentIndex(0);
        focus = CmSizeMax();
    } else {
        if (m_tpSetting->currentIndex() != 1) m_tpSetting->setCurrentIndex(1);
        focus = m_tfWidth;
    }
    focus->setFocus();
    focus->selectAll();
}

// Relies on the pixel entry being the first one in the unit popup.
bool WinPicEdit_Resizer::inPixels() const { return m_popUnit->currentIndex() == 0; }

void WinPicEdit_Resizer::UpdateSetting() {
    // IsUpdating stops a handler that is raised while the controls are being written from starting
    // a second update inside the first.
    if (!SourceImg || !Rs || IsUpdating) return;
    IsUpdating = true;
    try {
        if (m_tpSetting->currentIndex() == 0) {
            Rs->ResizeMethod = PictureResizer::Fit;
            Rs->ClipMethod = PictureResizer::Trim;
            Rs->Unit = PictureResizer::Pixels;
            Rs->Width = Val(CmSizeMax()->text());
            // Equal sides make a square box, so fitting is decided by the longer side: 640 x 480
            // with a maximum of 320 becomes 320 x 240.
            Rs->Height = Rs->Width;
        } else {
            Rs->Width = Val(m_tfWidth->text());
            Rs->Height = Val(m_tfHeight->text());
            Rs->Unit = inPixels() ? PictureResizer::Pixels : PictureResizer::Percent;
            // Starts from None so that each clip box counts only under its own method: trim with
            // fit, extend with fill, neither with stretch.
            Rs->ClipMethod = PictureResizer::None;
            if (m_rbScaleMethod[0]->isChecked()) {
                Rs->ResizeMethod = PictureResizer::Stretch;
            } else if (m_rbScaleMethod[1]->isChecked()) {
                Rs->ResizeMethod = PictureResizer::Fit;
                if (m_cbClipTrim->isChecked()) Rs->ClipMethod = PictureResizer::Trim;
            } else {
                Rs->ResizeMethod = PictureResizer::Fill;
                if (m_cbClipExtend->isChecked()) Rs->ClipMethod = PictureResizer::Extend;
            }
        }
        sSize cSize, iSize;
        Rs->GetSizeFor(SourceImg, cSize, iSize);
        // Stored before updatePreview runs, which takes the canvas size from this member.
        m_canvasSize = cSize;
        m_imageSize = iSize;
        m_stResizedWidth->setText(resizerSideText(cSize.Width, SourceImg->Width()));
        m_stResizedHeight->setText(resizerSideText(cSize.Height, SourceImg->Height()));
        updatePreview();
        // Has to follow updatePreview, which settles the scale of the view.
        m_stPreviewScale->setText(QStringLiteral("プレビュー@") + Str(Round(m_ivPreview->Scale() * 100.0)) +
                                  QStringLiteral("%"));
        // OK only for a rule the step can carry out (no side below 1, a canvas the program can hold).
        m_pbOK->setEnabled(PictureResizer::IsDrawable(cSize, iSize));
    } catch (...) {
        resizerLogFailure(QStringLiteral("UpdateSetting"));
    }
    // Reached after a failure too, since the catch swallows it; otherwise one exception would
    // block every later update.
    IsUpdating = false;
}

double WinPicEdit_Resizer::PreviewScaleFor(const sSize& canvas, const QSize& view) {
    // Keeps the divisions below away from zero sides; an empty view has no meaningful scale
    // either.
    if (canvas.Width < 1 || canvas.Height < 1 || view.isEmpty()) return 1.0;
    double scale = std::min({1.0, double(view.width()) / canvas.Width, double(view.height()) / canvas.Height});
    // As the view measures its selection (KiriImgView::ToViewRect): the scaled side rounded.
    const double shownWidth = std::trunc(canvas.Width * scale + 0.5);
    const double shownHeight = std::trunc(canvas.Height * scale + 0.5);
    // For a view of 290 x 290 the limit is 217.5. A canvas of 580 x 290 fits at 0.5 and shows 290
    // wide, so it drops to 0.375; one of 100 x 100 stays at 1.
    if (shownWidth > 0.75 * view.width() || shownHeight > 0.75 * view.height()) scale *= 0.75;
    return scale;
}

PicturePtr WinPicEdit_Resizer::reducedSource() {
    if (m_reduced || !SourceImg || SourceImg->IsNull()) return m_reduced;
    const int w = SourceImg->Width();
    const int h = SourceImg->Height();
    // A small picture is not copied: m_reduced then points to the source itself, so nothing may
    // draw into it.
    if (w <= kReducedSide && h <= kReducedSide) return m_reduced = SourceImg;
    // One factor for both sides keeps the proportions: 4000 x 3000 gives the smaller of 0.145 and
    // 0.193, hence 580 x 435.
    const double s = std::min(double(kReducedSide) / w, double(kReducedSide) / h);
    PicEditResample::Placement p;
    // The lower bound of 1 keeps a very long, thin picture from losing its short side.
    p.canvasWidth = p.imageWidth = std::max(1, PictureResizer::Int32Of(w * s + 0.5));
    p.canvasHeight = p.imageHeight = std::max(1, PictureResizer::Int32Of(h * s + 0.5));
    m_reduced = PicEditResample::DrawScaled(*SourceImg, p);
    return m_reduced;
}

void WinPicEdit_Resizer::updatePreview() {
    const QSize view = m_ivPreview->size();
    // Predicting the scale lets the preview be made once, at the right size, before the view has
    // been asked.
    const double predicted = PreviewScaleFor(m_canvasSize, view);
    m_preview = Rs->ResizePreview(SourceImg, reducedSource(), predicted);
    const QSize canvas(m_canvasSize.Width, m_canvasSize.Height);
    // The preview has fewer pixels than the result, so the view is also told the full canvas size
    // and can measure scale and selection in the result's pixels.
    if (m_preview)
        m_ivPreview->SetImageStandIn(m_preview, canvas);
    else
        m_ivPreview->SetImage(nullptr);
    // The view frames the whole result, leaving room round it for the frame and its size labels.
    m_ivPreview->SetScalAuto(1.0);
    m_ivPreview->SelectAll();
    const Coodinates::sRect shown = m_ivPreview->ToViewRect(m_ivPreview->SelectionRect);
    // The same 0.75 rule as in PreviewScaleFor. Change both together, or the prediction misses and
    // the preview is made twice per update.
    if (shown.Width > 0.75 * view.width() || shown.Height > 0.75 * view.height())
        m_ivPreview->SetScale(m_ivPreview->Scale() * 0.75);
    if (m_preview && m_ivPreview->Scale() != predicted) {
        // The view chose otherwise (it is the judge): the preview is made again at its scale.
        m_preview = Rs->ResizePreview(SourceImg, reducedSource(), m_ivPreview->Scale());
        if (m_preview) {
            const double scale = m_ivPreview->Scale();
            m_ivPreview->SetImageStandIn(m_preview, canvas);
            m_ivPreview->SetScale(scale);
            m_ivPreview->SelectAll();
        }
    }
    m_ivPreviewView->update();
}

void WinPicEdit_Resizer::IVPreviewView_Paint(QPainter& painter) {
    ++m_previewPaints;
    ::Graphics g(painter, m_ivPreviewView->width(), m_ivPreviewView->height());
    m_ivPreview->Redraw(&g);
}

double WinPicEdit_Resizer::limitField(QLineEdit* field, double high) {
    const double typed = Val(field->text());
    const double limited = Math::BetweenDbl(typed, 0.0, high);
    // The text is rewritten only when the limit changed the number: 6000 becomes 5000, while an
    // unfinished entry within the range stays untouched and the cursor does not jump.
    if (limited != typed) field->setText(Str(limited));
    return limited;
}

// ---- Handlers ----

void WinPicEdit_Resizer::PBOK_Action() {
    try {
        // Until this line SettingDict still holds the earlier rule; GetSettingDict copies this
        // dictionary, so the new rule reaches the caller from here. A failure to store is only
        // logged, and the window still ends with OK.
        SettingDict->SetValue(QString::fromLatin1(PicEditResizerPrefs::ResizerKey), PicEditResizerPrefs::ArchiveText(*Rs));
        PicEditPrefCenter::SetDict(kResizerFunction, SettingDict);
    } catch (...) {
        resizerLogFailure(QStringLiteral("PBOK_Action"));
    }
    IsAnsOk = true;
    done(QDialog::Accepted);
}

void WinPicEdit_Resizer::PushButton2_Action() {
    // Cleared explicitly because the same window may have ended with OK in an earlier run.
    IsAnsOk = false;
    done(QDialog::Rejected);
}

// Overriding reject gives Escape and a close of the visible window the same path as the Cancel
// button; done does not call reject, so there is no recursion.
void WinPicEdit_Resizer::reject() { PushButton2_Action(); }

void WinPicEdit_Resizer::TPSetting_Change() {
    UpdateSetting();
    QLineEdit* field = m_tpSetting->currentIndex() == 0 ? CmSizeMax() : m_tfWidth;
    field->setFocus();
    field->selectAll();
}

void WinPicEdit_Resizer::CmSizeMaxSel_Change() {
    CmSizeMax()->setText(m_cmSizeMaxSel->currentText());
    // Needed here because text set by code does not count as an edit and so starts no update by
    // itself.
    UpdateSetting();
}

void WinPicEdit_Resizer::CmSizeMax_TextChange(bool edited) {
    // Text set by code is limited as well, but only an edit goes on to the rule.
    limitField(CmSizeMax(), 5000.0);
    if (edited) UpdateSetting();
}

void WinPicEdit_Resizer::PopUnit_Change() {
    if (!Rs || !SourceImg) return;
    const double pw = SourceImg->Width();
    const double ph = SourceImg->Height();
    QString widthText, heightText;
    // The popup already shows the new unit while Rs still holds the numbers in the old one, so
    // UpdateSetting must stay last. Whole numbers make the round trip inexact: for a width of 640,
    // 213 px becomes 33 percent, and that becomes 211 px.
    if (!inPixels()) {
        widthText = Str(Round(Rs->Width / pw * 100.0));
        heightText = Str(Round(Rs->Height / ph * 100.0));
    } else {
        widthText = Str(Round(Rs->Width * 0.01 * pw));
        heightText = Str(Round(Rs->Height * 0.01 * ph));
    }
    m_tfWidth->setText(widthText);
    m_tfHeight->setText(heightText);
    UpdateSetting();
}

void WinPicEdit_Resizer::TFWidth_TextChange(bool edited) {
    if (!edited) return;
    const double width = limitField(m_tfWidth, inPixels() ? 5000.0 : 400.0);
    // With the lock on, the height follows: for 640 x 480 a width of 320 gives 240, and in percent
    // both sides take the same number. Setting the other field is no edit, so the two handlers do
    // not call each other in turn.
    if (m_bbLock->isChecked() && SourceImg) {
        if (inPixels())
            m_tfHeight->setText(Str(Round(width / (double(SourceImg->Width()) / SourceImg->Height()))));
        else
            m_tfHeight->setText(m_tfWidth->text());
    }
    UpdateSetting();
}

void WinPicEdit_Resizer::TFHeight_TextChange(bool edited) {
    if (!edited) return;
    const double height = limitField(m_tfHeight, inPixels() ? 5000.0 : 400.0);
    // The mirror of TFWidth_TextChange: for 640 x 480 a height of 240 gives a width of 320.
    if (m_bbLock->isChecked() && SourceImg) {
        if (inPixels())
            m_tfWidth->setText(Str(Round(double(SourceImg->Width()) / SourceImg->Height() * height)));
        else
            m_tfWidth->setText(m_tfHeight->text());
    }
    UpdateSetting();
}

// setChecked emits toggled but not clicked, so a click on the text reaches DTOption_Action only
// through a toggled connection.
void WinPicEdit_Resizer::StaticText9_MouseDown() { m_dtOption->setChecked(!m_dtOption->isChecked()); }

void WinPicEdit_Resizer::DTOption_Action() {
    const bool open = m_dtOption->isChecked();
    m_dtOption->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_ppOption->setVisible(open);
    // The drawing method matters only when width and height leave the picture's proportions.
    if (open) m_bbLock->setChecked(false);
}

// This and the next two handlers pass no state on: UpdateSetting reads all the options afresh, so
// a box belonging to a method that is not chosen leaves the rule as it was.
void WinPicEdit_Resizer::CBClipExtend_Action() { UpdateSetting(); }

void WinPicEdit_Resizer::RBScaleMethod_Action() { UpdateSetting(); }

void WinPicEdit_Resizer::CBClipTrim_Action() { UpdateSetting(); }

void WinPicEdit_Resizer::BBLock_Action() {
    const bool locked = m_bbLock->isChecked();
    // Releasing the lock changes no size, so only locking recomputes the height and updates the
    // rule; the lock's picture is refreshed either way.
    if (locked && SourceImg) {
        // The width leads.
        if (inPixels())
            m_tfHeight->setText(
                Str(Round(Val(m_tfWidth->text()) / (double(SourceImg->Width()) / SourceImg->Height()))));
        else
            m_tfHeight->setText(m_tfWidth->text());
        UpdateSetting();
    }
    showLock(locked);
}
