/*
 * Shows the custom filter window: a 5 × 5 grid of numbers, a weight, a blend mode and an amount,
 * with a live preview. Ask drives it: the constructor builds the controls and loads the stored
 * settings, SetPreviewSource supplies the picture, ShowModal waits, then settings and preview are
 * read out. CreateFilter turns the controls into a PictureFilter and SetWindow does the reverse,
 * with the filter travelling as text under "FilterString". While m_isNowSetting is set
 * CreateFilter answers null, so filling the controls from code starts no preview.
 */
#include "picedit/WinFilterCustom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>

#include <cmath>

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "framework/Exceptions.h"
#include "framework/Fonts.h"
#include "framework/Format.h"
#include "framework/Hook.h"
#include "picedit/PicEditMng.h"
#include "picedit/PicEditOutLink.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/PicEditServices.h"
#include "picedit/TPicEditFilter.h"
#include "tasks/MPicMng.h"

// A canvas showing one picture (the framework canvas's backdrop) at its top left.
class WinFilterCustomCanvas : public QWidget {
public:
    using QWidget::QWidget;
    void SetBackdrop(const PicturePtr& picture) {
        m_backdrop = picture;
        update();
    }
    PicturePtr Backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The white ground shows around a picture smaller than the canvas and through transparent
        // pixels.
        painter.fillRect(rect(), Qt::white);
        if (m_backdrop && !m_backdrop->IsNull()) painter.drawImage(QPoint(0, 0), m_backdrop->Image());
    }

private:
    PicturePtr m_backdrop;
};

namespace {

const QString kFilterCustomName = QStringLiteral("FilterCustom");
const QString kFilterCustomSender = QStringLiteral("WinFilterCustom");

// Held in a function so that the hook is made at its first use, whatever the order in which static
// objects are set up.
Hook<WinFilterCustom::ModalRunner>& FilterModalRunner() {
    static Hook<WinFilterCustom::ModalRunner> hook;
    return hook;
}

Hook<WinFilterCustom::FileChooser>& FilterFileChooser() {
    static Hook<WinFilterCustom::FileChooser> hook;
    return hook;
}

// Call this only from inside a catch block: it reads the exception being handled.
void FilterCustomLogFailure(const QString& where) {
    const RuntimeException failure = ToRuntimeException(std::current_exception());
    ErrMng::LogError(kFilterCustomSender, where + QStringLiteral(": ") + failure.Message());
}

// The outer ring of the 5 × 5 grid: a non-zero cell there makes the filter 5 × 5.
bool FilterCustomIsOuterCell(int index) {
    // Cells count row by row: index 7 is row 1, column 2 and lies inside; index 23 is row 4,
    // column 3 and lies on the ring.
    const int row = index / 5, column = index % 5;
    return row == 0 || row == 4 || column == 0 || column == 4;
}

// A cell's whole number: the framework's Val with the fraction dropped, held to what a filter
// text can carry.
int32_t FilterCustomCellValue(const QString& text) {
    const double value = Val(text);
    // Tested before the clamp, because a NaN passes through std::clamp and has no defined
    // conversion to an integer. Truncation goes toward zero: 2.9 gives 2 and -3.7 gives -3.
    if (!std::isfinite(value)) return 0;
    return int32_t(std::clamp(std::trunc(value), double(-PictureFilter::kMaxTap), double(PictureFilter::kMaxTap)));
}

// Sets a flag for as long as it lives, and puts it back however the scope ends.
class FilterCustomSettingScope {
public:
    explicit FilterCustomSettingScope(bool& flag) : m_flag(flag) { m_flag = true; }
    // Writes false, not the earlier value, so two scopes on one flag must not be nested: the inner
    // one would end the outer one's protection.
    ~FilterCustomSettingScope() { m_flag = false; }

private:
    bool& m_flag;
};

void FilterCustomTell(const QString& message, const QString& explanation) {
    ModMessage::Msg_ShowMessage(message, explanation, QStringLiteral("OK"), QString(), 2);
}

}  // namespace

// Event_Open comes last because it writes the stored settings into the controls that
// CreateControls makes.
WinFilterCustom::WinFilterCustom(QWidget* parent) : QDialog(parent) {
    Layout();
    CreateControls();
    Event_Open();
}

WinFilterCustom::~WinFilterCustom() = default;

WinFilterCustom::ModalRunner WinFilterCustom::SetModalRunnerForTesting(ModalRunner runner) {
    return FilterModalRunner().Set(std::move(runner));
}

WinFilterCustom::FileChooser WinFilterCustom::SetFileChooserForTesting(FileChooser chooser) {
    return FilterFileChooser().Set(std::move(chooser));
}

QWidget* WinFilterCustom::Canvas1() const { return m_canvas1; }
QWidget* WinFilterCustom::Canvas2() const { return m_canvas2; }

// Makes the folder the first time it is wanted. Without a library folder the answer is null, which
// callers have to expect.
FolderItem WinFilterCustom::FilterFolder() {
    const FolderItem library = PicEditOutLink::LibFolder();
    if (library.IsNull()) return FolderItem();
    FolderItem folder = library.Child(QStringLiteral("Filter"));
    if (!folder.Exists()) folder.CreateAsFolder();
    return folder;
}

// The dictionary comes back after a cancel too; its "UserSelectedOK" tells the two endings apart.
// Both values are taken while the window still exists, since it is destroyed on return.
WinFilterCustom::Answer WinFilterCustom::Ask(const PicturePtr& picture) {
    Answer answer;
    WinFilterCustom window;
    window.SetPreviewSource(picture);
    window.ShowModal();
    answer.settings = window.GetSettingDict();
    answer.preview = window.GetPreviewOfresult();
    window.close();
    return answer;
}


void WinFilterCustom::Layout() {
    setWindowTitle(QStringLiteral("カスタムフィルタ"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(kWidth, kHeight);
}

void WinFilterCustom::CreateControls() {
    const QFont font = FrameworkFont(QStringLiteral("Osaka"), 12);
    const auto label = [&](const QString& text, const char* name, int x, int y, int w, int h) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(font);
        l->setGeometry(x, y, w, h);
        return l;
    };
    const auto button = [&](const QString& text, const char* name, int x, int y, int w, int h) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(font);
        b->setGeometry(x, y, w, h);
        // In a dialog Qt lets Enter press an auto-default button; with this off, Enter in a number
        // field does not trigger one.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };

    m_canvas1 = new WinFilterCustomCanvas(this);
    m_canvas1->setObjectName(QStringLiteral("Canvas1"));
    m_canvas1->setGeometry(18, 17, 120, 120);
    m_staticText2 = label(QStringLiteral("↓"), "StaticText2", 19, 137, 119, 20);
    m_staticText2->setAlignment(Qt::AlignCenter);
    m_canvas2 = new WinFilterCustomCanvas(this);
    m_canvas2->setObjectName(QStringLiteral("Canvas2"));
    m_canvas2->setGeometry(19, 156, 120, 120);

    m_groupBox1 = new QGroupBox(QStringLiteral("フィルタ"), this);
    m_groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    m_groupBox1->setFont(font);
    m_groupBox1->setGeometry(162, 15, 327, 233);
    // The cells and the weight controls are siblings of the box, not its children, so they use
    // window coordinates and the box has to lie beneath them.
    m_groupBox1->lower();

    const int columns[5] = {175, 235, 300, 365, 425};
    const int rows[5] = {40, 72, 109, 146, 178};
    // The remainder picks the column and the quotient the row: cell 7 lands at x 300, y 72, and
    // cell 12 is the centre.
    for (int i = 0; i < kCells; ++i) {
        auto* cell = new QLineEdit(this);
        cell->setObjectName(QStringLiteral("EFCell%1").arg(i));
        cell->setFont(font);
        cell->setGeometry(columns[i % 5], rows[i / 5], 50, 22);
        m_cells[size_t(i)] = cell;
    }
    // Set before the handlers are connected, so the starting values here and below raise none of
    // them. The lone 1 in the centre is the filter that changes nothing.
    m_cells[12]->setText(QStringLiteral("1"));

    m_staticText3 = label(QStringLiteral("重み係数："), "StaticText3", 175, 215, 88, 20);
    m_efWeight = new QLineEdit(QStringLiteral("1"), this);
    m_efWeight->setObjectName(QStringLiteral("EFWeight"));
    m_efWeight->setFont(font);
    m_efWeight->setGeometry(235, 215, 50, 22);
    // Matches the ticked check box below; its toggled signal is not connected yet, so both states
    // are set by hand.
    m_efWeight->setEnabled(false);
    m_checkBox1 = new QCheckBox(QStringLiteral("自動設定"), this);
    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    m_checkBox1->setFont(font);
    m_checkBox1->setGeometry(295, 216, 178, 19);
    m_checkBox1->setChecked(true);
    m_pushButton5 = button(QStringLiteral("クリア"), "PushButton5", 405, 215, 69, 20);

    m_staticText4 = label(QStringLiteral("合成法："), "StaticText4", 158, 259, 63, 20);
    m_popMode = new QComboBox(this);
    m_popMode->setObjectName(QStringLiteral("PopMode"));
    m_popMode->setFont(font);
    m_popMode->setGeometry(211, 258, 106, 20);
    // The position in this list is the number stored as the filter's PaintMode. Reordering the
    // items would change the meaning of saved filters.
    m_popMode->addItems({QStringLiteral("上書き"), QStringLiteral("乗算"), QStringLiteral("比較（明）"),
                         QStringLiteral("比較（暗）"), QStringLiteral("差の絶対値")});
    m_popMode->setCurrentIndex(0);
    m_staticText5 = label(QStringLiteral("適用量："), "StaticText5", 336, 258, 63, 20);
    m_slAlpher = new QSlider(Qt::Horizontal, this);
    m_slAlpher->setObjectName(QStringLiteral("SlAlpher"));
    m_slAlpher->setGeometry(385, 262, 100, 16);
    // The lowest amount is 1, so m_alpher, which holds 100 minus this value, stays between 0 and
    // 99.
    m_slAlpher->setRange(1, 100);
    m_slAlpher->setValue(100);
    m_slAlpher->setSingleStep(1);
    m_slAlpher->setPageStep(20);
    // The value changes when the handle is let go, not during the drag, so one drag computes one
    // preview.
    m_slAlpher->setTracking(false);

    m_separator1 = new QFrame(this);
    m_separator1->setObjectName(QStringLiteral("Separator1"));
    m_separator1->setFrameShape(QFrame::HLine);
    m_separator1->setFrameShadow(QFrame::Sunken);
    m_separator1->setGeometry(-1, 296, 505, 3);

    m_pushButton4 = button(QStringLiteral("読み込み..."), "PushButton4", 145, 313, 80, 20);
    m_pushButton3 = button(QStringLiteral("保存..."), "PushButton3", 237, 313, 80, 20);
    m_pushButton2 = button(QStringLiteral("中止"), "PushButton2", 341, 313, 69, 20);
    m_pushButton1 = button(QStringLiteral("適用"), "PushButton1", 422, 313, 69, 20);

    // The handlers: values set in code raise them just as the user's changes do.
    for (int i = 0; i < kCells; ++i)
        connect(m_cells[size_t(i)], &QLineEdit::textChanged, this, [this, i] { EFCell_TextChange(i); });
    connect(m_efWeight, &QLineEdit::textChanged, this, [this] { EFWeight_TextChange(); });
    connect(m_checkBox1, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });
    connect(m_popMode, &QComboBox::currentIndexChanged, this, [this] { PopMode_Change(); });
    connect(m_slAlpher, &QSlider::valueChanged, this, [this] { SlAlpher_ValueChanged(); });
    connect(m_pushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(m_pushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(m_pushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(m_pushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    connect(m_pushButton5, &QPushButton::clicked, this, [this] { PushButton5_Action(); });
}

void WinFilterCustom::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceBottomRow();
}

void WinFilterCustom::PlaceBottomRow() {
    // A resize can arrive before the controls exist. This button is made last of the four moved
    // here, so once it is there the others are too.
    if (!m_pushButton1) return;
    // The bottom row keeps its distance to the right and bottom edges.
    const int dx = width() - kWidth, dy = height() - kHeight;
    // In a window 40 wider and 10 higher than the starting size, PushButton1 moves from (422, 313)
    // to (462, 323).
    m_pushButton4->move(145 + dx, 313 + dy);
    m_pushButton3->move(237 + dx, 313 + dy);
    m_pushButton2->move(341 + dx, 313 + dy);
    m_pushButton1->move(422 + dx, 313 + dy);
}

void WinFilterCustom::Event_Open() {
    // The constructor runs this, so a failure is logged and the window still opens instead of the
    // exception leaving the constructor.
    try {
        m_settingDic = PicEditPrefCenter::GetDict(kFilterCustomName);
        if (m_settingDic) {
            SetWindow();
        } else {
            // Nothing is stored yet: the starting dictionary has an empty "FilterString", which
            // SetWindow takes as leaving the controls alone.
            m_settingDic = NewDictionary();
            m_settingDic->SetValue(Variant("EditFunctionName"), Variant(kFilterCustomName));
            m_settingDic->SetValue(Variant("UserSelectedOK"), Variant(false));
            m_settingDic->SetValue(Variant("FilterString"), Variant(QString()));
            PicEditPrefCenter::SetDict(kFilterCustomName, m_settingDic);
        }
        m_cells[12]->setFocus();
    } catch (...) {
        FilterCustomLogFailure(QStringLiteral("Open"));
    }
}

void WinFilterCustom::SetWindow() {
    // Each setText below raises a change handler. The flag stops the previews those would compute
    // from a half-filled grid.
    FilterCustomSettingScope setting(m_isNowSetting);
    if (!m_settingDic) return;
    const QString text = m_settingDic->Lookup(Variant("FilterString"), Variant(QString())).StringValue();
    // Cleared before the early returns, so that a confirmation stored by an earlier use cannot
    // make a cancel look like OK.
    m_settingDic->SetValue(Variant("UserSelectedOK"), Variant(false));
    if (text.isEmpty()) return;
    PictureFilter filter(1);
    // A stored text that holds no filter (a damaged store) leaves the controls as they are.
    if (!filter.InitWithArchive(text)) return;
    // Kept as text because the cell handlers overwrite the weight field while the grid is filled.
    const QString weight = PictureFilter::WeightText(filter.Weight);
    m_efWeight->setText(weight);
    m_checkBox1->setChecked(filter.Weight == 1.0);
    const int32_t size = filter.FilterSize();
    if (size == 1 || size == 3) {
        // A smaller filter does not write every cell. A number left on the outer ring would make
        // CreateFilter build a 5 × 5 filter.
        for (QLineEdit* cell : m_cells) cell->clear();
        // Centres the filter in the grid: a single tap goes to 5 * 2 + 2 = cell 12, and the first
        // tap of a 3 × 3 filter to 5 * 1 + 1 = cell 6.
        const int offset = size == 1 ? 2 : 1;
        for (int32_t row = 0; row < size; ++row)
            for (int32_t column = 0; column < size; ++column)
                m_cells[size_t(5 * (row + offset) + column + offset)]->setText(Str(filter.Tap(column, row)));
    } else if (size == 5) {
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t column = 0; column < 5; ++column)
                m_cells[size_t(5 * row + column)]->setText(Str(filter.Tap(column, row)));
    }
    // A mode outside the five entries is held to the nearest one; an index outside the list would
    // leave the box with no selection or none matching.
    m_popMode->setCurrentIndex(std::clamp(filter.PaintMode, 0, 4));
    // Rounded: the text keeps the amount to three decimals, which truncation would turn one lower
    // for some amounts.
    m_slAlpher->setValue(int(std::lround((1.0 - filter.Alpher) * 100.0)));
    // The cells' handler wrote their sum into the weight field; the filter's own weight stands.
    m_efWeight->setText(weight);
}

// Reads the grid, weight, mode and amount into a new filter owned by the caller. Null means the
// controls are being filled from code, and callers then keep what they had.
std::unique_ptr<PictureFilter> WinFilterCustom::CreateFilter() const {
    if (m_isNowSetting) return nullptr;
    int32_t values[kCells];
    bool outer = false;
    for (int i = 0; i < kCells; ++i) {
        values[i] = FilterCustomCellValue(m_cells[size_t(i)]->text());
        // Only a number that is non-zero after truncation counts: 0.5 on the ring becomes 0 and
        // leaves the filter 3 × 3.
        if (values[i] != 0 && FilterCustomIsOuterCell(i)) outer = true;
    }
    std::unique_ptr<PictureFilter> filter;
    if (outer) {
        filter = std::make_unique<PictureFilter>(5);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column) filter->SetTap(column, row, values[5 * row + column]);
    } else {
        filter = std::make_unique<PictureFilter>(3);
        // Shifts the inner cells by one: cell 12, at row 2, column 2, becomes tap (1, 1), the
        // centre of the 3 × 3 filter.
        for (int row = 1; row <= 3; ++row)
            for (int column = 1; column <= 3; ++column) filter->SetTap(column - 1, row - 1, values[5 * row + column]);
    }
    // A weight with no finite value would write a text no reader takes: it counts as 0 (÷ 1).
    const double weight = Val(m_efWeight->text());
    filter->Weight = std::isfinite(weight) ? weight : 0.0;
    // The slider's 70 is held as 30 in m_alpher and becomes 0.3 here; SetWindow turns 0.3 back
    // into 70.
    filter->Alpher = m_alpher * 0.01;
    filter->PaintMode = m_mode;
    return filter;
}

// Every control change ends up here. Without a source picture it does nothing, which covers the
// changes made while the window opens.
void WinFilterCustom::CreatePreview() {
    if (!m_paramPreviewPic) return;
    std::unique_ptr<PictureFilter> filter = CreateFilter();
    if (!filter) return;
    // The filter works in place, so it gets a copy; filtering the source itself would pile each
    // change on top of the last.
    PicturePtr copy = PicEditServices::CopyPicture(m_paramPreviewPic);
    if (!copy) return;
    filter->AcceptFilterToPicture(*copy);
    m_preview = copy;
    m_canvas2->SetBackdrop(copy);
}

// Takes a square from the middle of the picture at its own scale, so a preview costs the same for
// a large picture as for a small one. A null picture leaves the window without a preview.
void WinFilterCustom::SetPreviewSource(const PicturePtr& picture) {
    if (!picture || picture->IsNull()) return;
    PicturePtr crop = MPicMng::NewMPicture(kCropSide, kCropSide, 32);
    if (!crop) return;
    // Negative for a picture narrower than the square; QPainter then clips the source and shifts
    // the target by the same amount, so the picture stays centred.
    const int left = picture->Width() / 2 - kCropSide / 2;
    const int top = picture->Height() / 2 - kCropSide / 2;
    {
        QPainter painter(&crop->Image());
        // Copies the pixels with their alpha instead of blending them over what the new picture
        // holds. The enclosing block ends the painter before the picture is used elsewhere.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), picture->Image(), QRect(left, top, kCropSide, kCropSide));
    }
    m_canvas1->SetBackdrop(crop);
    // Must be set before CreatePreview, which returns at once without it.
    m_paramPreviewPic = crop;
    CreatePreview();
}

void WinFilterCustom::ShowModal() {
    // Set while the window is still hidden, since Qt applies a changed modality only when a window
    // is shown.
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // An installed runner takes the place of the event loop and works the window itself; the
    // window is hidden afterwards as a button would do.
    if (const ModalRunner runner = FilterModalRunner().Get()) {
        show();
        runner(*this);
        hide();
        return;
    }
    exec();
}

// A copy that fails is logged and answered with null, so the caller must allow for a missing
// dictionary.
DictionaryPtr WinFilterCustom::GetSettingDict() const {
    try {
        return PicEditOutLink::CopyDict(m_settingDic);
    } catch (...) {
        FilterCustomLogFailure(QStringLiteral("GetSettingDict"));
        return nullptr;
    }
}

// Puts the sum of all cells into the weight field, whichever cell changed: eight cells of -1
// around a 9 give 1.
void WinFilterCustom::EFCell_TextChange(int) {
    int64_t total = 0;
    for (QLineEdit* cell : m_cells) {
        const double sum = double(total) + Val(cell->text());
        // The bounds keep the conversion to a 64-bit integer defined for huge entries; a sum that
        // is not finite starts again from 0.
        total = std::isfinite(sum) ? int64_t(std::clamp(std::trunc(sum), -1.0e15, 1.0e15)) : 0;
    }
    m_efWeight->setText(Str(total));
    CreatePreview();
}

void WinFilterCustom::EFWeight_TextChange() {
    // A disabled field is written only from code, and EFCell_TextChange computes the preview
    // itself after writing it.
    if (m_efWeight->isEnabled()) CreatePreview();
}

// The field's enabled state is also what EFWeight_TextChange reads to tell typing from automatic
// writing.
void WinFilterCustom::CheckBox1_Action() { m_efWeight->setEnabled(!m_checkBox1->isChecked()); }

void WinFilterCustom::PopMode_Change() {
    if (m_popMode->currentIndex() == m_mode) return;
    m_mode = m_popMode->currentIndex();
    CreatePreview();
}

void WinFilterCustom::SlAlpher_ValueChanged() {
    // The amount is stored inverted, so the slider's 100 is 0 here. An unchanged value needs no
    // new preview.
    if (m_alpher == 100 - m_slAlpher->value()) return;
    m_alpher = 100 - m_slAlpher->value();
    CreatePreview();
}

void WinFilterCustom::PushButton5_Action() {
    {
        // The block ends this scope before CreatePreview; with the flag still set no filter would
        // be made and the old preview would stay.
        FilterCustomSettingScope setting(m_isNowSetting);
        for (QLineEdit* cell : m_cells) cell->clear();
        // The cell was just emptied, so this is a real change: its handler runs last and leaves
        // the weight at 1. Mode and amount are not reset.
        m_cells[12]->setText(QStringLiteral("1"));
        m_cells[12]->setFocus();
    }
    CreatePreview();
}

void WinFilterCustom::PushButton1_Action() {
    PicEditPrefCenter::SetDict(kFilterCustomName, m_settingDic);
    if (std::unique_ptr<PictureFilter> filter = CreateFilter())
        m_settingDic->SetValue(Variant("FilterString"), Variant(filter->Archive()));
    // Marks the answer as confirmed before the window hides; hiding ends the modal loop, and Ask
    // then reads the dictionary.
    m_settingDic->SetValue(Variant("UserSelectedOK"), Variant(true));
    hide();
}

// Leaves "UserSelectedOK" false, as opening the window set it.
void WinFilterCustom::PushButton2_Action() { hide(); }

namespace {

// Keeps folders and the files the load dialog offers.
class FilterFileProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files) return true;
        const QModelIndex index = files->index(row, 0, parent);
        // Folders are always kept; without them the user could not move to a filter stored
        // elsewhere.
        return files->isDir(index) || WinFilterCustom::IsLoadableFilterFile(FolderItem(files->filePath(index)));
    }
};

// Answers the chosen file, or a null item when the user cancels, for loading and saving alike. An
// installed chooser replaces both dialogs.
FolderItem FilterCustomChooseFile(QWidget* parent, bool save, const FolderItem& folder, const QString& suggested) {
    if (const WinFilterCustom::FileChooser chooser = FilterFileChooser().Get()) return chooser(save, folder, suggested);
    const QString start = folder.IsNull() ? QString() : folder.AbsolutePath();
    if (save) {
        const QString path = QFileDialog::getSaveFileName(parent, QString(), start + QLatin1Char('/') + suggested);
        return path.isEmpty() ? FolderItem() : FolderItem(path);
    }
    // Owned here although it has a parent, so it is destroyed on return and does not stay until
    // the window goes.
    std::unique_ptr<QFileDialog> dialog(WinFilterCustom::NewLoadDialog(parent, folder));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return FolderItem();
    return FolderItem(dialog->selectedFiles().constFirst());
}

}  // namespace

bool WinFilterCustom::IsLoadableFilterFile(const FolderItem& file) {
    if (file.IsNull() || file.Directory()) return false;
    // Either test is enough: a file without the type mark can still be accepted by
    // PicEditMng::IsFilterFile.
    return file.MacType() == QLatin1String("TvFl") || PicEditMng::IsFilterFile(file);
}

QFileDialog* WinFilterCustom::NewLoadDialog(QWidget* parent, const FolderItem& folder) {
    auto* dialog = new QFileDialog(parent);
    // The platform's own dialog takes no proxy: ours lists by the files' types.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The dialog is the proxy's parent, so the proxy goes with it.
    dialog->setProxyModel(new FilterFileProxy(dialog));
    if (!folder.IsNull()) dialog->setDirectory(folder.AbsolutePath());
    return dialog;
}

void WinFilterCustom::PushButton3_Action() {
    const FolderItem file = FilterCustomChooseFile(this, true, FilterFolder(), QStringLiteral("NewFilter"));
    // The user cancelled; nothing is built or written.
    if (file.IsNull()) return;
    std::unique_ptr<PictureFilter> filter = CreateFilter();
    if (!filter) return;
    const AtomicSave::Result saved = AtomicSave::WriteFile(file.NativePathBytes(), filter->ArchiveBytes());
    if (!saved.Ok()) {
        ErrMng::LogError(kFilterCustomSender, QStringLiteral("Save: ") + saved.message);
        FilterCustomTell(QStringLiteral("フィルタ「%1」を保存できませんでした。").arg(file.DisplayName()), saved.message);
        return;
    }
    FolderItem written = file;
    // Set once the contents are on disk. This type is the one IsLoadableFilterFile accepts, so the
    // suggested name needs no extension to be listed for loading. A failure here is only logged,
    // because the filter itself is saved.
    if (!written.SetMacType(QStringLiteral("TvFl")) || !written.SetMacCreator(QStringLiteral("tVra")))
        ErrMng::LogError(kFilterCustomSender, QStringLiteral("Save: the type and creator could not be set"));
}

void WinFilterCustom::PushButton4_Action() {
    const FolderItem file = FilterCustomChooseFile(this, false, FilterFolder(), QString());
    if (file.IsNull()) return;
    QByteArray text;
    PictureFilter filter;
    const bool read = PictureFilter::ReadFileText(file, text);
    // Parsed into a local filter first, so a file that cannot be read leaves the controls and the
    // dictionary as they were. The flag from reading chooses between the two explanations.
    if (!read || !PictureFilter::ParseText(text, filter)) {
        FilterCustomTell(QStringLiteral("「%1」からフィルタを読み込めませんでした。").arg(file.DisplayName()),
             read ? QStringLiteral("フィルタのファイルではないか、内容が壊れています。")
                  : QStringLiteral("ファイルを開けませんでした。"));
        return;
    }
    // Handed over through the dictionary because SetWindow takes its filter from there.
    m_settingDic->SetValue(Variant("FilterString"), Variant(filter.Archive()));
    SetWindow();
    // Needed after SetWindow, which suppresses the previews of its own changes.
    CreatePreview();
}
