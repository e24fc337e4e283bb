/*
 * Runs the Go dialog: each change of the typed text searches the folder history, fills the rows
 * and folds or unfolds the list. Selecting the first row raises the selection signal, and
 * ListBox1_Change then turns the selected row into Result and draws its preview. Go, Cancel and a
 * successful Browse end by hiding the dialog, which ends the modal loop; the outcome is left in
 * Result, null after a cancel. Sheet and application-modal forms share the code and differ in
 * measures and in whether the user can resize them.
 */
#include "search/WinHisSearchBase.h"

#include <QAbstractTableModel>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>

#include "controls/KeyText.h"
#include "framework/Fonts.h"
#include "framework/Hook.h"
#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "search/HistorySearch.h"

#include <vector>

// The list's rows: the paths Search answered, and each name read when a row is first drawn.
class HisSearchListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Both lists change inside one reset, so m_names has a slot for each path whenever the view
    // asks. The reset also empties the view's selection without a selectionChanged signal, so
    // ListBox1_Change does not run for it.
    void SetPaths(const QStringList& paths) {
        beginResetModel();
        m_paths = paths;
        m_names.assign(size_t(paths.size()), QString());
        endResetModel();
    }
    void Clear() { SetPaths({}); }
    QString Path(int row) const { return row >= 0 && row < m_paths.size() ? m_paths.at(row) : QString(); }
    QString Name(int row) const {
        if (row < 0 || row >= m_paths.size()) return QString();
        QString& name = m_names[size_t(row)];
        // A null string marks a name not read yet. The slot is filled from a const method, which
        // is why m_names is mutable; later draws of the row use the kept name.
        if (name.isNull()) name = FolderItem(m_paths.at(row)).DisplayName();
        return name;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_paths.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        // The tool tip repeats the cell's text, which lets a path cut off by the narrow column be
        // read in full.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return QVariant();
        return index.column() == 0 ? Name(index.row()) : Path(index.row());
    }

private:
    QStringList m_paths;
    mutable std::vector<QString> m_names;
};

namespace {

// One chooser for all Go windows, made on first use.
Hook<WinHisSearchBase::FolderChooser>& HisSearchChooser() {
    static Hook<WinHisSearchBase::FolderChooser> chooser;
    return chooser;
}

// Folded, the buttons sit at 48 and end at 68 of 96; unfolded, they sit at 158 and end at 178 of
// 196.
constexpr int kHisSearchHiddenHeight = 96;
constexpr int kHisSearchShownHeight = 196;

}  // namespace

WinHisSearchBase::FolderChooser WinHisSearchBase::SetFolderChooser(FolderChooser chooser) {
    return HisSearchChooser().Set(std::move(chooser));
}

// The order matters: ListBox1_Open folds the list and so needs the controls made. No row is
// selected here, so the virtual PreviewObject is not called before the subclass is built.
WinHisSearchBase::WinHisSearchBase(bool sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet) {
    Layout();
    CreateControls();
    ListBox1_Open();
}

void WinHisSearchBase::Layout() {
    setWindowTitle(QStringLiteral("移動"));
    const int width = m_sheet ? 497 : 447;
    if (m_sheet) {
        setWindowModality(Qt::WindowModal);
        setMinimumSize(64, 64);
        setMaximumSize(32000, 32000);
        resize(width, kHisSearchShownHeight);
    } else {
        setWindowModality(Qt::ApplicationModal);
        setFixedSize(width, kHisSearchShownHeight);
    }
}

void WinHisSearchBase::CreateControls() {
    const QFont font = FrameworkFont(QStringLiteral("Osaka"), 12);
    const int fieldWidth = m_sheet ? 256 : 206;
    m_staticText1 = new QLabel(QStringLiteral("フォルダ名："), this);
    m_staticText1->setGeometry(20, 15, 68, 20);
    m_staticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_editField1 = new QLineEdit(this);
    m_editField1->setGeometry(87, 14, fieldWidth, 22);
    // Lets eventFilter see the arrow keys first, so they move the list's selection while the focus
    // stays in the field.
    m_editField1->installEventFilter(this);
    connect(m_editField1, &QLineEdit::textChanged, this, [this] { EditField1_TextChange(); });

    m_rows = new HisSearchListModel(this);
    m_listBox1 = new QTreeView(this);
    m_listBox1->setGeometry(87, 38, fieldWidth, 100);
    m_listBox1->setModel(m_rows);
    m_listBox1->setHeaderHidden(true);
    m_listBox1->setRootIsDecorated(false);
    m_listBox1->setUniformRowHeights(true);
    m_listBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listBox1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listBox1->setDragEnabled(false);
    // Takes the focus by click only; Tab passes over the list although it has a place in the tab
    // order.
    m_listBox1->setFocusPolicy(Qt::ClickFocus);
    m_listBox1->header()->setStretchLastSection(true);
    // The name column gets 89 of 256 pixels in the sheet (35%) and 82 of 206 otherwise (40%),
    // rounded down; the path column stretches over the rest.
    m_listBox1->setColumnWidth(0, fieldWidth * (m_sheet ? 35 : 40) / 100);
    // Must follow setModel, which gives the view a new selection model; a connection to an earlier
    // one would not hear the rows being selected.
    connect(m_listBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ListBox1_Change(); });

    m_canvas1 = new QLabel(this);
    m_canvas1->setGeometry(m_sheet ? 350 : 300, 15, 128, 123);
    m_canvas1->setFocusPolicy(Qt::NoFocus);
    m_canvas1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_pbOK = new QPushButton(QStringLiteral("移動"), this);
    m_pbOK->setGeometry(m_sheet ? 408 : 358, 158, 69, 20);
    m_pbOK->setDefault(true);
    m_pbOK->setAutoDefault(true);
    connect(m_pbOK, &QPushButton::clicked, this, [this] { PBOK_Action(); });

    m_pbCan = new QPushButton(QStringLiteral("キャンセル"), this);
    m_pbCan->setGeometry(m_sheet ? 316 : 266, 158, 80, 20);
    // Without auto-default a focused Cancel or Browse does not take over Enter, which stays with
    // Go.
    m_pbCan->setAutoDefault(false);
    connect(m_pbCan, &QPushButton::clicked, this, [this] { PBcan_Action(); });

    m_pbBr = new QPushButton(QStringLiteral("ブラウズ"), this);
    m_pbBr->setGeometry(87, 158, 69, 20);
    m_pbBr->setAutoDefault(false);
    connect(m_pbBr, &QPushButton::clicked, this, [this] { PBBr_Action(); });

    for (QWidget* w : {static_cast<QWidget*>(m_staticText1), static_cast<QWidget*>(m_editField1),
                       static_cast<QWidget*>(m_listBox1), static_cast<QWidget*>(m_pbOK),
                       static_cast<QWidget*>(m_pbCan), static_cast<QWidget*>(m_pbBr)})
        w->setFont(font);
    // The label ends where the field begins; where this system's font needs more than its 68
    // pixels, it reaches further left instead of running under the field.
    const int labelWidth = m_staticText1->fontMetrics().horizontalAdvance(m_staticText1->text()) + 1;
    // Measured after the font is set. A text 79 pixels wide gives labelWidth 80, so the label
    // starts at 7 and still ends at 87. Up to 67 the laid-out start of 20 is kept.
    if (labelWidth > 67) m_staticText1->setGeometry(std::max(0, 87 - labelWidth), 15, labelWidth, 20);
    setTabOrder(m_editField1, m_listBox1);
    setTabOrder(m_listBox1, m_pbOK);
    setTabOrder(m_pbOK, m_pbCan);
    setTabOrder(m_pbCan, m_pbBr);
    m_editField1->setFocus();
}

// Returns when the dialog is hidden. The dialog code is not used, since Result tells the outcome.
void WinHisSearchBase::ShowModalAndWait() { exec(); }

int WinHisSearchBase::ListCount() const { return m_rows->rowCount(); }

int WinHisSearchBase::ListIndex() const {
    const QModelIndexList rows = m_listBox1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// An index outside the list clears the selection. ListBox1_Change follows only when the selection
// really changes; asking for the row already selected raises no signal.
void WinHisSearchBase::SetListIndex(int index) {
    QItemSelectionModel* selection = m_listBox1->selectionModel();
    if (index < 0 || index >= ListCount()) {
        selection->clearSelection();
        return;
    }
    const QModelIndex cell = m_rows->index(index, 0);
    selection->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_listBox1->scrollTo(cell);
}

QString WinHisSearchBase::RowPath(int row) const { return m_rows->Path(row); }
QString WinHisSearchBase::RowName(int row) const { return m_rows->Name(row); }

void WinHisSearchBase::EditField1_TextChange() {
    m_rows->Clear();
    // Search answers only folders it has just found on disk; the rows take its answer as it is
    // and a row's name is read when the row is first drawn.
    const QStringList paths = HistorySearch::Search(m_editField1->text());
    if (paths.isEmpty()) {
        // No row is shown, so none is chosen: Go then opens nothing, as before any selection,
        // instead of the folder an earlier text had picked.
        Result = FolderItem();
        // ListBox1_Change may have left Go disabled for an earlier row, and clearing the rows does
        // not call it again.
        m_pbOK->setEnabled(true);
        HideList();
        return;
    }
    m_rows->SetPaths(paths);
    ShowList();
    // The reset in SetPaths left nothing selected, so this is a real change even when the same
    // folder comes first again, and ListBox1_Change runs.
    SetListIndex(0);
}

// Moves the selection by one row and clamps it: with 5 rows, Down on row 4 stays on 4. With no
// selection (-1), both Up and Down give row 0. The answer is false in each case, so the field
// still receives the key.
bool WinHisSearchBase::EditField1_KeyDown(const QString& key) {
    if (ListCount() == 0 || key.size() != 1) return false;
    const int last = ListCount() - 1;
    if (key.at(0) == QChar(FrameworkKeyCode::Up)) SetListIndex(std::max(0, std::min(last, ListIndex() - 1)));
    if (key.at(0) == QChar(FrameworkKeyCode::Down)) SetListIndex(std::max(0, std::min(last, ListIndex() + 1)));
    return false;
}

void WinHisSearchBase::ListBox1_Open() { HideList(); }

void WinHisSearchBase::ListBox1_Change() {
    // Go stays off until the row's folder is known to exist; one deleted since the search leaves
    // it off.
    m_pbOK->setEnabled(false);
    const int index = ListIndex();
    if (index < 0) {
        m_canvas1->setVisible(false);
        return;
    }
    m_canvas1->setVisible(true);
    const FolderItem item(RowPath(index));
    if (item.IsNull() || !item.Exists()) return;
    // Typing on often leaves the same folder in the first row; its preview is then not made again.
    if (!Result.IsNull() && Result.AbsolutePath() == item.AbsolutePath()) {
        m_pbOK->setEnabled(true);
        return;
    }
    Result = item;
    // Enabled before the preview is tried, so a folder that yields no object, view or picture can
    // still be chosen.
    m_pbOK->setEnabled(true);
    if (const std::shared_ptr<TavraFile> object = PreviewObject(item)) {
        object->SetSelect(true);
        const std::shared_ptr<TavraFileView> cell = object->FileView();
        if (!cell) return;
        cell->ImgSize = 80;
        if (const PicturePtr picture = cell->GetImgView(*object, m_canvas1->width(), m_canvas1->height()))
            m_canvas1->setPixmap(QPixmap::fromImage(picture->Image()));
    }
}

// Result was already set when the row was selected, so hiding is enough.
void WinHisSearchBase::PBOK_Action() { hide(); }

void WinHisSearchBase::PBcan_Action() {
    // Selecting a row has already stored its folder, so a cancel must clear it or the caller would
    // get that folder.
    Result = FolderItem();
    hide();
}

void WinHisSearchBase::PBBr_Action() {
    FolderItem chosen;
    // An installed chooser replaces the system's folder dialog.
    if (const FolderChooser& chooser = HisSearchChooser().Get())
        chosen = chooser(this);
    else {
        const QString path = QFileDialog::getExistingDirectory(this);
        if (!path.isEmpty()) chosen = FolderItem(path);
    }
    // Cancelling the chooser keeps this dialog open with Result as it was.
    if (chosen.IsNull()) return;
    Result = chosen;
    hide();
}

// Qt calls this for Escape and the close box. The base version would hide the dialog with the
// selected folder still in Result.
void WinHisSearchBase::reject() { PBcan_Action(); }

// Remembers the row's height so that resizeEvent can place the buttons again. In a sheet widened
// from 497 to 597, Go moves from 408 to 508 and Cancel from 316 to 416, while Browse stays at 87.
void WinHisSearchBase::PlaceButtons(int top) {
    m_buttonTop = top;
    const int right = width();
    // Go and Cancel keep their distance from the right edge as laid out.
    const int layoutWidth = m_sheet ? 497 : 447;
    const int okLeft = (m_sheet ? 408 : 358) + right - layoutWidth;
    const int cancelLeft = (m_sheet ? 316 : 266) + right - layoutWidth;
    m_pbBr->move(87, top);
    m_pbCan->move(cancelLeft, top);
    m_pbOK->move(okLeft, top);
}

void WinHisSearchBase::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize can arrive before the buttons are made. Afterwards only their horizontal places
    // change here.
    if (m_pbOK) PlaceButtons(m_buttonTop);
}

bool WinHisSearchBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editField1 && event->type() == QEvent::KeyPress)
        EditField1_KeyDown(FrameworkKeyText(*static_cast<QKeyEvent*>(event)));
    return QDialog::eventFilter(watched, event);  // never consumed
}

// The application-modal form has a fixed size, so its height changes through setFixedSize; a plain
// resize would be held to the old limits. A sheet keeps the width the user gave it.
void WinHisSearchBase::HideList() {
    m_listBox1->setVisible(false);
    m_canvas1->setVisible(false);
    PlaceButtons(48);
    if (m_sheet)
        resize(width(), kHisSearchHiddenHeight);
    else
        setFixedSize(width(), kHisSearchHiddenHeight);
    // With the preview gone the field reaches Go's laid-out right edge: 87 + 390 = 477 in the
    // sheet, 87 + 340 = 427 otherwise.
    m_editField1->resize(m_sheet ? 390 : 340, m_editField1->height());
}

void WinHisSearchBase::ShowList() {
    m_listBox1->setVisible(true);
    m_canvas1->setVisible(true);
    PlaceButtons(158);
    if (m_sheet)
        resize(width(), kHisSearchShownHeight);
    else
        setFixedSize(width(), kHisSearchShownHeight);
    // Back to the list's width, ending 7 pixels before the preview: 343 against 350 in the sheet,
    // 293 against 300 otherwise.
    m_editField1->resize(m_sheet ? 256 : 206, m_editField1->height());
}
