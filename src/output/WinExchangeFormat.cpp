/*
 * Builds the export dialog and keeps it in step with the job it is bound to. The constructor lays
 * out the window, makes the controls and fills the format pop-up; SetParent must then bind a job
 * before the handlers have anything to act on. From there each edit of format, extension or folder
 * is written to the job first, and UpdateOffers then asks the job again whether "実行" may be
 * pressed. The answer is kept in UserRes and the dialog result, and both buttons hide the window,
 * so the binding outlives a showing.
 */
#include "output/WinExchangeFormat.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "foundation/ModMessage.h"
#include "framework/Fonts.h"
#include "framework/Hook.h"
#include "model/BasicFileInfo.h"
#include "model/FileTypeMng.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "output/ImgFormatExchanger.h"
#include "output/TExchangeImgFormat.h"
#include "settings/SpFolders.h"

namespace {
// The Mac type is stored as the pop-up row's item data; SetParent finds the job's format by it and
// PopFormat_Change hands it back to the job.
struct ExchangeFormatRow {
    const char* shown;
    const char* macType;
};
// The formats offered, each with the Mac type the job receives.
constexpr ExchangeFormatRow kExchangeFormatRows[] = {
    {"JPEG", "JPEG"}, {"TIFF", "TIFF"}, {"PICT", "PICT"}, {"PNG", "PNGf"}, {"BMP", "BMPf"},
};

// One chooser hook shared by all windows of this class. As a function-local static it is built on
// the first call, so it does not depend on the order in which other statics are initialised.
Hook<WinExchangeFormat::FolderChooser>& ExchangeFolderChooser() {
    static Hook<WinExchangeFormat::FolderChooser> chooser;
    return chooser;
}

QFont ExchangeFont() { return FrameworkFont(QStringLiteral("System"), 12); }

QLabel* ExchangeLabel(QWidget* parent, const QString& text, const QRect& rect, Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setFont(ExchangeFont());
    label->setAlignment(align | Qt::AlignVCenter);
    label->setGeometry(rect);
    return label;
}

// Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
// take Return. Turning that off here leaves Return to "実行", which CreateControls switches back on.
QPushButton* ExchangeButton(QWidget* parent, const QString& text, const QRect& rect) {
    auto* button = new QPushButton(text, parent);
    button->setFont(ExchangeFont());
    button->setGeometry(rect);
    button->setAutoDefault(false);
    return button;
}
}  // namespace

// The order matters: PopFormat_Open adds rows to the pop-up that CreateControls makes.
WinExchangeFormat::WinExchangeFormat() {
    Layout();
    CreateControls();
    PopFormat_Open();
}

WinExchangeFormat::~WinExchangeFormat() = default;

WinExchangeFormat::FolderChooser WinExchangeFormat::SetFolderChooser(FolderChooser chooser) {
    return ExchangeFolderChooser().Set(std::move(chooser));
}

void WinExchangeFormat::Layout() {
    setWindowTitle(QStringLiteral("書き出し"));
    // A fixed document window: a minimise button, no close box and no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(kWidth, kFullHeight);
    setSizeGripEnabled(false);
}

void WinExchangeFormat::CreateControls() {
    m_dtList = new QToolButton(this);
    m_dtList->setGeometry(20, 14, 12, 12);
    m_dtList->setCheckable(true);
    // Checked before the signal is connected: DTList_Action uses the list, which does not exist
    // yet at this point.
    m_dtList->setChecked(true);
    m_dtList->setArrowType(Qt::DownArrow);
    m_dtList->setAutoRaise(true);
    m_dtList->setFocusPolicy(Qt::NoFocus);
    connect(m_dtList, &QToolButton::toggled, this, [this] { DTList_Action(); });

    m_stFileCount = ExchangeLabel(this, QStringLiteral("書き出し元ファイル：0項目"), QRect(40, 14, 171, 20), Qt::AlignLeft);
    // A QLabel has no click signal, so its mouse presses are caught in eventFilter.
    m_stFileCount->installEventFilter(this);

    m_lbFiles = new QTreeWidget(this);
    m_lbFiles->setGeometry(20, 38, 346, kListHeight);
    m_lbFiles->setFont(ExchangeFont());
    m_lbFiles->setColumnCount(2);
    m_lbFiles->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("現在の形式")});
    m_lbFiles->setRootIsDecorated(false);
    m_lbFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lbFiles->setDragEnabled(false);
    m_lbFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lbFiles->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_lbFiles->header()->setSectionsMovable(false);
    m_lbFiles->header()->setSectionResizeMode(QHeaderView::Fixed);
    // The columns share the width inside the frame, 60 to 40. With a frame of 1 the inner width is
    // 344: the first column gets 206 and the second the remaining 138, so rounding loses no pixel.
    const int inner = 346 - 2 * m_lbFiles->frameWidth();
    m_lbFiles->setColumnWidth(0, inner * 60 / 100);
    m_lbFiles->setColumnWidth(1, inner - inner * 60 / 100);

    ExchangeLabel(this, QStringLiteral("新しい形式："), QRect(20, 220, 75, 20), Qt::AlignRight);
    m_popFormat = new QComboBox(this);
    m_popFormat->setFont(ExchangeFont());
    m_popFormat->setGeometry(101, 217, 150, 20);
    connect(m_popFormat, &QComboBox::currentIndexChanged, this, [this] { PopFormat_Change(); });
    m_options = ExchangeButton(this, QStringLiteral("設定..."), QRect(286, 217, 80, 20));
    connect(m_options, &QPushButton::clicked, this, [this] { PushButton5_Action(); });

    ExchangeLabel(this, QStringLiteral("拡張子："), QRect(20, 252, 75, 20), Qt::AlignRight);
    m_efEx = new QLineEdit(this);
    m_efEx->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    m_efEx->setGeometry(101, 249, 62, 22);
    connect(m_efEx, &QLineEdit::textChanged, this, [this] { EFEx_TextChange(); });

    ExchangeLabel(this, QStringLiteral("保存場所："), QRect(20, 283, 75, 20), Qt::AlignRight);
    m_canLocation = new QLabel(this);
    m_canLocation->setGeometry(101, 283, 150, 42);
    m_canLocation->setFocusPolicy(Qt::NoFocus);
    m_change = ExchangeButton(this, QStringLiteral("変更..."), QRect(286, 303, 80, 20));
    connect(m_change, &QPushButton::clicked, this, [this] { PushButton6_Action(); });

    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_separator->setGeometry(-1, 342, 386, 4);

    m_cancel = ExchangeButton(this, QStringLiteral("キャンセル"), QRect(194, 358, 80, 20));
    connect(m_cancel, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    m_run = ExchangeButton(this, QStringLiteral("実行"), QRect(286, 358, 80, 20));
    m_run->setDefault(true);
    m_run->setAutoDefault(true);
    connect(m_run, &QPushButton::clicked, this, [this] { PushButton3_Action(); });

    // The top row stays; the list stretches; everything below it follows the bottom edge.
    m_locks.Lock(m_dtList, true, true, false, false);
    // The flags stand for left, top, right and bottom. Locking both top and bottom is what makes
    // the list give up its height when the window shrinks.
    m_locks.Lock(m_stFileCount, true, true, false, false);
    m_locks.Lock(m_lbFiles, true, true, false, true);
    // Walks the children because the caption labels are not kept in members. It has to stay after
    // the last control is made: one created later would get no lock and stay put when the list is
    // folded.
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget == m_dtList || widget == m_stFileCount || widget == m_lbFiles) continue;
        m_locks.Lock(widget, true, false, false, true);
    }
}

// Adding the first row to an empty pop-up makes it current and raises its change signal; m_filling
// keeps that from counting as a choice. Afterwards row 0, "JPEG", is the current one.
void WinExchangeFormat::PopFormat_Open() {
    m_filling = true;
    for (const ExchangeFormatRow& row : kExchangeFormatRows)
        m_popFormat->addItem(QString::fromLatin1(row.shown), QString::fromLatin1(row.macType));
    m_filling = false;
}

void WinExchangeFormat::SetParent(ImgFormatExchanger* job) {
    // Set before the controls are filled, since their change handlers run during the filling and
    // work through this pointer. A null job just unbinds: the rows, the fields and the last answer
    // stay as they were.
    m_exchanger = job;
    if (!job) return;
    m_lbFiles->clear();
    m_stFileCount->setText(QStringLiteral("書き出し元ファイル：") + QString::number(job->Count()) + QStringLiteral("項目"));
    for (int32_t i = 0; i < job->Count(); ++i) {
        const FolderItem file = job->GetFileAtIndex(i);
        // Constructing the item with the tree as parent appends it and gives the tree ownership;
        // clear() above deletes the rows of an earlier binding.
        auto* row = new QTreeWidgetItem(m_lbFiles);
        row->setText(0, file.DisplayName());
        row->setText(1, FileTypeMng::GetImgFileMacType(file));
    }
    // Selects the row whose Mac type is the job's. For "PNGf" that is row 3, and moving there from
    // row 0 raises PopFormat_Change. A fresh window already stands on row 0, so a "JPEG" job would
    // raise no signal, hence the direct call. When no row matches, the pop-up and the job's format
    // are left alone.
    for (int i = 0; i < m_popFormat->count(); ++i) {
        if (m_popFormat->itemData(i).toString() == job->GetFormat()) {
            if (m_popFormat->currentIndex() == i)
                PopFormat_Change();  // the pop-up raises its change also when set to its own row
            else
                m_popFormat->setCurrentIndex(i);
            break;
        }
    }
    // Fills the field also when no row matched above and PopFormat_Change did not run.
    m_efEx->setText(job->GetExtension());
    ShowLocation();
    UserRes = false;
    // Called outright because setText raises no signal when the text is unchanged.
    UpdateOffers();
}

// The extension is read back after SetFormat, so the field shows what the job holds for the new
// format. Writing it runs EFEx_TextChange if the text differs; the closing UpdateOffers covers the
// case where it does not, as the format alone can change what CanExchange answers.
void WinExchangeFormat::PopFormat_Change() {
    if (m_filling || !m_exchanger || m_popFormat->currentIndex() < 0) return;
    m_exchanger->SetFormat(m_popFormat->currentData().toString());
    m_efEx->setText(m_exchanger->GetExtension());
    UpdateOffers();
}

// The job receives every edit, even an extension that is refused; UpdateOffers is what then blocks
// "実行".
void WinExchangeFormat::EFEx_TextChange() {
    if (!m_exchanger) return;
    m_exchanger->SetExtension(m_efEx->text());
    UpdateOffers();
}

void WinExchangeFormat::PushButton5_Action() {
    if (m_exchanger) m_exchanger->OpenOptions();
}

FolderItem WinExchangeFormat::ChooserStart() const {
    if (m_exchanger) {
        const FolderItem location = m_exchanger->GetLocation();
        if (!BasicFileInfo::CheckBasicalFileErr(location)) return location;
        // Goes through the pictures until one has a folder that passes the check, so a picture
        // whose folder is gone does not decide the start. A null entry is given an empty folder
        // item instead of being asked for its parent.
        for (int32_t i = 0; i < m_exchanger->Count(); ++i) {
            const FolderItem file = m_exchanger->GetFileAtIndex(i);
            const FolderItem parent = file.IsNull() ? FolderItem() : file.Parent();
            if (!BasicFileInfo::CheckBasicalFileErr(parent)) return parent;
        }
    }
    return SpFolders::HomeFolder();
}

void WinExchangeFormat::PushButton6_Action() {
    const FolderItem start = ChooserStart();
    FolderItem chosen;
    if (const FolderChooser chooser = ExchangeFolderChooser().Get()) {
        chosen = chooser(this, start);
    } else {
        const QString path = QFileDialog::getExistingDirectory(this, QStringLiteral("保存場所"), start.NativePath());
        if (!path.isEmpty()) chosen = FolderItem(path);
    }
    // Still null after a cancel: getExistingDirectory returns an empty path then, and a
    // replacement chooser returns a null item. The job keeps its destination.
    if (chosen.IsNull()) return;
    // Checked before the job is touched, so a refused folder leaves the earlier destination in
    // force.
    if (!chosen.IsWriteable()) {
        ModMessage::Msg_ShowMessage(QStringLiteral("このフォルダは保存先に指定できません"),
                                    chosen.DisplayName() +
                                        QStringLiteral("はロックされているか、書き込みのためのアクセス権がありません。他のフォルダを指定して下さい。"),
                                    QStringLiteral("OK"), QString(), 2);
        return;
    }
    // Tested after the chooser, not before: the chooser runs its own event loop, and a close of
    // this window during it clears the pointer.
    if (!m_exchanger) return;
    m_exchanger->SetLocation(chosen);
    ShowLocation();
    UpdateOffers();
}

// Shows the destination as a picture drawn by the folder's own file view, fitted to the label's
// size. The pixmap is a converted copy, so the view and picture can go when the method returns.
void WinExchangeFormat::ShowLocation() {
    if (!m_exchanger) return;
    const FolderItem folder = m_exchanger->GetLocation();
    if (BasicFileInfo::CheckBasicalFileErr(folder)) return;
    const TavraFolderPtr item = TavraFolderMng::NewTavraFolder(folder);
    if (!item) return;
    item->SetSelect(true);
    const std::shared_ptr<TavraFileView> view = item->FileView();
    if (!view) return;
    view->ImgSize = 36;
    const PicturePtr picture = view->GetImgView(*item, m_canLocation->width(), m_canLocation->height());
    if (picture && !picture->IsNull()) m_canLocation->setPixmap(QPixmap::fromImage(picture->ToQImageWithAlpha()));
}

// Folding takes the list's height off the window: 394 - 160 = 234. The new size must be set before
// Apply, which places the controls from size(); "実行", locked to the bottom, then moves from y 358
// to 198.
void WinExchangeFormat::DTList_Action() {
    const bool open = m_dtList->isChecked();
    m_dtList->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_lbFiles->setVisible(open);
    setFixedSize(kWidth, open ? kFullHeight : kFullHeight - kListHeight);
    m_locks.Apply(size());
}

bool WinExchangeFormat::eventFilter(QObject* watched, QEvent* event) {
    // The count label is the triangle's caption: a press on it flips the triangle.
    if (watched == m_stFileCount && event->type() == QEvent::MouseButtonPress) {
        // setChecked raises toggled, which runs DTList_Action, so a press on the label and one on
        // the triangle take the same path. Returning true ends the press here.
        m_dtList->setChecked(!m_dtList->isChecked());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Must follow every change to the job or the extension field, as nothing else refreshes the
// button. The normal field colour is taken from the application's palette each time, so no earlier
// colour has to be remembered. Without a job the && stops before CanExchange is called.
void WinExchangeFormat::UpdateOffers() {
    const bool extensionOk = TExchangeImgFormat::IsUsableExtension(m_efEx->text());
    QPalette palette = m_efEx->palette();
    palette.setColor(QPalette::Base, extensionOk ? QApplication::palette().color(QPalette::Base) : QColor(255, 200, 200));
    m_efEx->setPalette(palette);
    m_efEx->setProperty("refused", !extensionOk);
    m_run->setEnabled(m_exchanger && extensionOk && m_exchanger->CanExchange());
}

void WinExchangeFormat::PushButton3_Action() {
    // The handler is public and can be called without a click, so it checks for itself that "実行"
    // is on offer.
    if (!m_run->isEnabled()) return;
    UserRes = true;
    // Hidden, not closed: the job reads the answer and may show the window again.
    setResult(QDialog::Accepted);
    // Hiding a dialog ends its exec(), which returns the stored result; that is why setResult
    // comes first.
    hide();
}

void WinExchangeFormat::PushButton4_Action() {
    // A window shown again after an earlier "実行" must not answer that "実行" for this "キャンセル".
    UserRes = false;
    setResult(QDialog::Rejected);
    hide();
}

// QDialog calls this for Escape, and also from its closeEvent while the window is visible, so both
// count as "キャンセル" and reset the answer.
void WinExchangeFormat::reject() { PushButton4_Action(); }

void WinExchangeFormat::closeEvent(QCloseEvent* event) {
    // Cleared before the base class handles the close, so handlers that run from here on find no
    // job. hide() sends no close event, which is why the buttons leave the binding intact.
    m_exchanger = nullptr;
    QDialog::closeEvent(event);
}
