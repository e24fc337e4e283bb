/*
 * Tries out PictureResizer by hand on a picture chosen from disk. PushButton1_Action loads the
 * file and OpenPicture keeps it in OrgP, fills the size fields, draws the thumbnail and calls
 * UpdateResize. UpdateResize copies the controls into the shared Resizer, shows the computed sizes
 * and puts either the resized picture or a placeholder in ResP for the view. Changing the method,
 * the clip, the unit or a size does not resize by itself; that waits for the Update button or the
 * next opened picture. The slider changes only the scale of the view, not ResP.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "controls/KiriImgView.h"
#include "devtools/DevCanvas.h"
#include "devtools/DevTestWindows.h"
#include "devtools/DevToolsSupport.h"
#include "foundation/ErrMng.h"
#include "framework/Fonts.h"
#include "framework/Format.h"
#include "framework/Graphics.h"
#include "imaging/OSLibImages.h"
#include "picedit/PictureResizer.h"
#include "platform/OSLib.h"

QPointer<WinDebugSandbox_PicResizer> WinDebugSandbox_PicResizer::s_instance;

WinDebugSandbox_PicResizer* WinDebugSandbox_PicResizer::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinDebugSandbox_PicResizer; });
}

namespace {
QLabel* ResizerLabel(QWidget* parent, const QString& text, int left, int top, int width, Qt::Alignment align,
                     bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(left, top, width, 20);
    label->setAlignment(align | Qt::AlignVCenter);
    if (bold) label->setFont(FrameworkFont(QStringLiteral("System"), 13, true));
    return label;
}
// The first item is selected here, before the constructor connects any signal, so building the
// window does not run PopUnit_Change.
QComboBox* ResizerPopup(QWidget* parent, const QStringList& items, int top) {
    auto* popup = new QComboBox(parent);
    popup->addItems(items);
    popup->setCurrentIndex(0);
    popup->setGeometry(347, top, 173, 20);
    return popup;
}
}  // namespace

WinDebugSandbox_PicResizer::WinDebugSandbox_PicResizer() {
    DevTools::SetUpWindow(this, QStringLiteral("リサイズ"), 540, 649, false);
    m_source = new DevCanvas(this);
    m_source->setGeometry(20, 44, 131, 103);
    auto* open = new QPushButton(QStringLiteral("Open"), this);
    open->setGeometry(440, 609, 80, 20);
    // UpdateResize stores the index of the chosen item directly as Resizer->ResizeMethod, so the
    // order of these items has to follow the values PictureResizer uses. The ClipMethod items
    // below are bound in the same way.
    m_method = ResizerPopup(this, {QStringLiteral("FitInBox"), QStringLiteral("MaxBox"), QStringLiteral("MinBox")}, 39);
    ResizerLabel(this, QStringLiteral("ResizeMethod :"), 219, 44, 116, Qt::AlignRight);
    ResizerLabel(this, QStringLiteral("ClipMethod :"), 219, 75, 116, Qt::AlignRight);
    ResizerLabel(this, QStringLiteral("Unit :"), 219, 106, 116, Qt::AlignRight);
    ResizerLabel(this, QStringLiteral("Width :"), 219, 137, 116, Qt::AlignRight);
    ResizerLabel(this, QStringLiteral("Height :"), 219, 168, 116, Qt::AlignRight);
    m_clip = ResizerPopup(this, {QStringLiteral("None"), QStringLiteral("Trim"), QStringLiteral("Extend")}, 69);
    // Index 0 must stay pixels: UpdateResize and PopUnit_Change both test for 0 and take any other
    // index as percent.
    m_unit = ResizerPopup(this, {QStringLiteral("px"), QStringLiteral("%")}, 100);
    m_width = new QLineEdit(this);
    m_width->setGeometry(347, 132, 80, 22);
    m_height = new QLineEdit(this);
    m_height->setGeometry(347, 163, 80, 22);
    ResizerLabel(this, QStringLiteral("Setting : "), 219, 12, 116, Qt::AlignLeft, true);
    ResizerLabel(this, QStringLiteral("Source : "), 20, 12, 116, Qt::AlignLeft, true);
    m_srcW = ResizerLabel(this, QStringLiteral("Width : -"), 35, 154, 116, Qt::AlignRight);
    m_srcH = ResizerLabel(this, QStringLiteral("Height : -"), 35, 176, 116, Qt::AlignRight);
    ResizerLabel(this, QStringLiteral("Result :"), 20, 219, 116, Qt::AlignLeft, true);
    m_result = new KiriImgView(this);
    m_result->setGeometry(20, 242, 500, 355);
    m_result->BackgroundColor = RGB(128, 128, 128);
    m_result->GuideColor = RGB(221, 221, 221);
    m_result->GuideX = -1;
    m_result->GuideY = -1;
    m_result->SetShowGuideAlways(false);
    m_resW = ResizerLabel(this, QStringLiteral("Width : -"), 20, 609, 172, Qt::AlignLeft);
    m_resH = ResizerLabel(this, QStringLiteral("Height : -"), 204, 609, 184, Qt::AlignLeft);
    auto* update = new QPushButton(QStringLiteral("Update"), this);
    update->setGeometry(439, 197, 80, 20);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setGeometry(115, 218, 100, 16);
    // The slider counts in hundredths of the view's scale, so 10 to 200 means 0.1 to 2.0 and the
    // starting 100 means 1.0.
    m_slider->setRange(10, 200);
    m_slider->setValue(100);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(20);
    m_slider->setTracking(true);

    connect(open, &QPushButton::clicked, this, &WinDebugSandbox_PicResizer::PushButton1_Action);
    connect(update, &QPushButton::clicked, this, &WinDebugSandbox_PicResizer::PushButton2_Action);
    // The signal comes only when the index really changes. PopUnit_Change relies on this, because
    // it takes the fields to be in the other unit; running it twice for one switch would convert
    // them twice.
    connect(m_unit, &QComboBox::currentIndexChanged, this, &WinDebugSandbox_PicResizer::PopUnit_Change);
    connect(m_slider, &QSlider::valueChanged, this, &WinDebugSandbox_PicResizer::Slider1_ValueChanged);
    // Event_Open
    Resizer = std::make_shared<PictureResizer>(100, 100, 0, 0, 0);
}

void WinDebugSandbox_PicResizer::PushButton1_Action() {
    const FolderItem item = DevTools::ChooseFile(this);
    // A null item or a file that gives no picture ends here, with the previous picture, fields and
    // result left as they were.
    if (item.IsNull()) return;
    PicturePtr picture = OSLib::OpenAsPictureByCoreGraphics(item);
    if (!picture) return;
    OpenPicture(picture);
}

void WinDebugSandbox_PicResizer::OpenPicture(const PicturePtr& picture) {
    if (!picture) return;
    // OrgP is what each later resize starts from, so repeated updates do not build on an earlier
    // result. The old ResP is dropped at once, as it belongs to the previous picture.
    OrgP = picture;
    ResP = nullptr;
    m_srcW->setText(QStringLiteral("Width : ") + Str(picture->Width()) + QStringLiteral("px"));
    m_srcH->setText(QStringLiteral("Height : ") + Str(picture->Height()) + QStringLiteral("px"));
    {
        // The fields receive pixel sizes whatever the unit shows; no conversion is wanted here.
        const QSignalBlocker block(m_unit);
        m_width->setText(Str(picture->Width()));
        m_height->setText(Str(picture->Height()));
    }
    // The thumbnail uses a resizer of its own, so fitting the picture into the 131 by 103 canvas
    // does not disturb the settings held in Resizer.
    PictureResizer preview(100, 100, 0, 0, 0);
    preview.ResizeMethod = PictureResizer::Fit;
    preview.Unit = PictureResizer::Pixels;
    preview.Width = m_source->width();
    preview.Height = m_source->height();
    m_source->SetBackdrop(preview.Resize(OrgP));
    UpdateResize();
}

void WinDebugSandbox_PicResizer::UpdateResize() {
    // Without a source there is nothing to measure, so pressing Update before opening a picture
    // does nothing.
    if (!OrgP) return;
    // A combo box with no selection reports -1; the setting from the last update then stays in
    // force.
    if (m_method->currentIndex() >= 0) Resizer->ResizeMethod = m_method->currentIndex();
    if (m_clip->currentIndex() >= 0) Resizer->ClipMethod = m_clip->currentIndex();
    if (m_unit->currentIndex() >= 0) Resizer->Unit = m_unit->currentIndex() == 0 ? PictureResizer::Pixels : PictureResizer::Percent;
    Resizer->Width = Val(m_width->text());
    Resizer->Height = Val(m_height->text());
    Coodinates::sSize cSize, iSize;
    // Only sizes are computed at this point. They go to the labels first, so the user sees the
    // figures even when the result is refused below.
    Resizer->GetSizeFor(OrgP, cSize, iSize);
    m_resW->setText(QStringLiteral("Width : ") + Str(cSize.Width) + QStringLiteral("px (") + Str(iSize.Width) +
                    QStringLiteral("px)"));
    m_resH->setText(QStringLiteral("Height : ") + Str(cSize.Height) + QStringLiteral("px (") + Str(iSize.Height) +
                    QStringLiteral("px)"));
    // A result beyond the pixel budget is refused like a size below 1, before any allocation.
    const int64_t budget = OSLib::PixelBudget();
    // The products are taken in 64 bits: 50000 by 50000 is 2,500,000,000, which does not fit in 32
    // bits. Both sizes have to pass, and one exactly equal to the budget is accepted.
    const bool tooLarge = int64_t(cSize.Width) * cSize.Height > budget || int64_t(iSize.Width) * iSize.Height > budget;
    if (tooLarge) {
        ErrMng::LogError(QStringLiteral("PictureResizer"), QStringLiteral("Too large : CSize=[") +
                                                              Coodinates::SizeToString(cSize) + QStringLiteral("],ISize=[") +
                                                              Coodinates::SizeToString(iSize) + QStringLiteral("]"));
        ResP = nullptr;
    } else {
        ResP = Resizer->Resize(OrgP);
    }
    // A refused size and a null answer from Resize meet here. The placeholder takes the size of
    // the view, so from here on ResP is a picture to draw on.
    if (!ResP) {
        ResP = Picture::New(m_result->width(), m_result->height(), 32);
        ResP->Graphics().SetForeColor(RGB(128, 128, 128));
        ResP->Graphics().DrawString(QStringLiteral("No Image"), 20, 30);
    }
    // The grey frame is drawn into ResP itself, so its edge pixels are no longer purely the
    // resizer's output.
    ResP->Graphics().SetForeColor(RGB(128, 128, 128));
    ResP->Graphics().DrawRect(0, 0, ResP->Width(), ResP->Height());
    m_result->SetImage(ResP);
    m_result->Redraw(nullptr);
}

// Rewrites both fields so that they keep their meaning in the newly chosen unit. The index is
// already the new one, so 0 means percent to pixels. With a source 800 wide, 400 px becomes 50 %
// and 50 % becomes 400 px again. Rounding to whole numbers can lose a little on the way: 333 px
// gives 41.625, stored as 42 %, and that returns as 336 px.
void WinDebugSandbox_PicResizer::PopUnit_Change() {
    if (!OrgP) return;
    const auto convert = [this](QLineEdit* field, int sourceSize) {
        const double value = Val(field->text());
        const double out = m_unit->currentIndex() == 0 ? Round((value * 0.01) * sourceSize)
                                                       : Round((value / sourceSize) * 100.0);
        field->setText(Str(out));
    };
    convert(m_width, OrgP->Width());
    convert(m_height, OrgP->Height());
}

// Redraws the picture the view already has at the new scale; 85 on the slider gives 0.85. Nothing
// is resized again.
void WinDebugSandbox_PicResizer::Slider1_ValueChanged() {
    m_result->SetScale(m_slider->value() * 0.01);
    m_result->Redraw(nullptr);
}
