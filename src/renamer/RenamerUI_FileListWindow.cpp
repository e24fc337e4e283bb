/*
 * Shows a batch of planned renames in a modal window, lets the user choose or edit the rule behind
 * them, and runs or cancels the batch. A chosen rule goes from the pop-up through ChangeScript to
 * the batch; the batch's completion task then calls UpdateList, which resets the table model and
 * sets the summary message. Selecting a row replaces that summary with the item's own message
 * until the selection is empty again. The window and its model each hold a reference to the batch,
 * and closeEvent gives up both. The batch's methods that open and close the window stand at the
 * end.
 */
#include "renamer/RenamerUI_FileListWindow.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>

#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "renamer/RenamerMng.h"
#include "renamer/RenamerUI_Editor.h"
#include "renamer/RenamerUI_Pictures.h"
#include "renamer/RenamerUI_ScriptLibWindow.h"
#include "tasks/Task.h"

namespace {
// This text is both a row label in the pop-up and a key in the rule library, so both uses must
// share this one constant. PushButton1_Action stores an edited rule under it.
const QString kCustom = QStringLiteral("カスタム...");
// The tags are stored as item data and tell a rule row from the command row, so a rule that
// happens to be named like the command is still treated as a rule.
const QString kTagScript = QStringLiteral("script");
const QString kTagEditList = QStringLiteral("editlist");
}  // namespace

// The list over the batch: the rows are the batch's entries, read when painted.
class RenamerFileListModel : public QAbstractTableModel {
public:
    // The rows come with the first rule applied (Refresh); a batch that holds a rule already shows
    // its entries at once.
    void SetBatch(RenamerPtr batch) {
        beginResetModel();
        m_batch = std::move(batch);
        m_rows = m_batch && !m_batch->Script().isEmpty() ? m_batch->Count() : 0;
        endResetModel();
    }
    void Refresh() {
        beginResetModel();
        m_rows = m_batch ? m_batch->Count() : 0;
        endResetModel();
    }
    // The table is flat: a valid parent is a cell, and cells have no children, so both counts are
    // zero there.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
        static const char* const headings[] = {"エラー", "適用前", "適用後"};
        return section >= 0 && section < 3 ? QString::fromUtf8(headings[section]) : QVariant();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // The entry is looked up at each call, so a repaint shows the batch's current values.
        // Without a batch or an entry the cell stays empty.
        const RenamerEntry* entry = m_batch ? m_batch->GetEntryAtIndex(index.row()) : nullptr;
        if (!entry) return QVariant();
        if (index.column() == 0) {
            if (role == Qt::DecorationRole) {
                const int level = entry->Level();
                // An icon is loaded when first painted and then kept. A level outside 1 to 3 takes
                // slot 0, so a level of 5 cannot index past the array.
                QPixmap& icon = m_icons[level >= 1 && level <= 3 ? level : 0];
                if (icon.isNull()) icon = RenamerUI_Pictures::Small(level >= 1 && level <= 3 ? level : 0);
                return icon;
            }
            return QVariant();
        }
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return index.column() == 1 ? entry->GetOrgName() : RenamerChars::ShownName(entry->GetNewName());
        return QVariant();
    }

private:
    RenamerPtr m_batch;
    // A copy of the batch's count, changed only between beginResetModel and endResetModel. Qt
    // requires this of a model: the view must not find a different number of rows without a reset.
    int m_rows = 0;
    // Mutable because data(), a const method, fills it. Slot 0 is the no-error icon, and slots 1
    // to 3 match the error types.
    mutable QPixmap m_icons[4];
};

// The icon column: the entry's icon centred in its cell, at the top.
class RenamerIconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Placed on top, the icon has the full width of the cell to be centred in.
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignHCenter | Qt::AlignTop;
    }
};

// The batch's completion task: refreshes the list it was made for, while that window lives.
class TUpdateRenameFileListWindow : public Task {
public:
    explicit TUpdateRenameFileListWindow(RenamerUI_FileListWindow* window) : ParamTarget(window) {
        SetTaskName(QStringLiteral("ファイル名の一括編集：リストの更新"));
    }

protected:
    Variant RunTask(const Variant&) override {
        // A window that is closed but not yet destroyed is covered by UpdateList itself, which
        // returns early once closeEvent has dropped the batch.
        if (ParamTarget) ParamTarget->UpdateList();
        return Variant();
    }

private:
    // Becomes null by itself when the window is destroyed, so the task may outlive the window.
    QPointer<RenamerUI_FileListWindow> ParamTarget;
};

RenamerUI_FileListWindow::RenamerUI_FileListWindow() {
    setWindowTitle(QStringLiteral("ファイル名の一括変更"));
    setFixedSize(543, 462);
    setModal(true);

    auto* caption = new QLabel(QStringLiteral("スクリプト："), this);
    caption->setGeometry(20, 14, 80, 20);
    m_popScripts = new QComboBox(this);
    m_popScripts->setGeometry(100, 12, 250, 24);
    m_edit = new QPushButton(QStringLiteral("編集"), this);
    m_edit->setGeometry(358, 10, 80, 28);
    m_save = new QPushButton(QStringLiteral("保存..."), this);
    m_save->setGeometry(443, 10, 80, 28);
    m_stScript = new QLabel(QStringLiteral("[ファイル名]"), this);
    m_stScript->setGeometry(20, 42, 503, 34);
    m_stScript->setWordWrap(true);
    m_stScript->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_stScript->setStyleSheet(QStringLiteral("color: #7E7E7E; font-size: 12px;"));
    m_stScript->setTextFormat(Qt::PlainText);

    m_files = new QTableView(this);
    m_files->setGeometry(20, 80, 503, 258);
    m_model = new RenamerFileListModel;
    // setModel does not take ownership, so the window is made the parent and deletes the model.
    m_model->setParent(this);
    m_files->setModel(m_model);
    m_files->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_files->setSelectionMode(QAbstractItemView::SingleSelection);
    m_files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_files->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_files->verticalHeader()->hide();
    m_files->verticalHeader()->setDefaultSectionSize(20);
    m_files->setShowGrid(false);
    // A long name keeps its start and its extension in sight; the whole name is the cell's tooltip.
    m_files->setTextElideMode(Qt::ElideMiddle);
    m_files->setWordWrap(false);
    m_files->setColumnWidth(0, 48);
    m_files->setColumnWidth(1, 225);
    m_files->horizontalHeader()->setStretchLastSection(true);
    m_files->setIconSize(QSize(16, 16));
    // The view does not own a delegate set this way; being its parent is what makes it delete the
    // delegate.
    m_files->setItemDelegateForColumn(0, new RenamerIconDelegate(m_files));

    m_canErr = new QLabel(this);
    m_canErr->setGeometry(20, 346, 32, 32);
    m_canErr->setFocusPolicy(Qt::NoFocus);
    m_canErr->setAlignment(Qt::AlignCenter);
    m_stErr = new QLabel(QStringLiteral("エラーはありません"), this);
    m_stErr->setGeometry(60, 346, 463, 40);
    m_stErr->setWordWrap(true);
    m_stErr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_stErr->setStyleSheet(QStringLiteral("font-size: 12px;"));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(20, 396, 503, 4);

    m_keepExtension = new QCheckBox(QStringLiteral("拡張子を保護する（実行時に適用）"), this);
    m_keepExtension->setGeometry(20, 414, 280, 24);
    m_keepExtension->setChecked(true);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setGeometry(343, 412, 88, 30);
    m_run = new QPushButton(QStringLiteral("実行"), this);
    m_run->setGeometry(435, 412, 88, 30);
    m_run->setDefault(true);
    m_run->setAutoDefault(true);

    // currentIndexChanged also fires when the program moves or refills the pop-up, which is why
    // LoadScriptLibrary and PushButton1_Action block the signals while they do so.
    connect(m_popScripts, &QComboBox::currentIndexChanged, this, [this] { PopScripts_Change(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(m_save, &QPushButton::clicked, this, [this] { PBSave_Action(); });
    // Unlike toggled, clicked is not emitted by setChecked, so a check mark set by the program
    // does not apply the rule again.
    connect(m_keepExtension, &QCheckBox::clicked, this, [this] { CBShouldSaveExtension_Action(); });
    connect(m_run, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    // The selection model was created by setModel, so this connection has to come after it. Giving
    // the view another model would bring a new selection model and leave this connection on the
    // old one.
    connect(m_files->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { LBFiles_Change(); });
}

RenamerUI_FileListWindow::~RenamerUI_FileListWindow() = default;

void RenamerUI_FileListWindow::InitWithRenamer(const RenamerPtr& batch) {
    LinkedRenamer = batch;
    if (!batch) {
        close();
        return;
    }
    m_model->SetBatch(batch);
    LoadScriptLibrary();
    // Returns when the window has closed. Because the batch opens the window with
    // WA_DeleteOnClose, exec() destroys it before returning, so no member may be touched after
    // this call.
    exec();
}

// Rebuilds the pop-up from the library: one row for each rule, a separator, then the command row.
// It ends on row 0 with that row's rule applied, whichever rule was in force before.
void RenamerUI_FileListWindow::LoadScriptLibrary() {
    LibDict = RenamerMng::ScriptLibrary();
    // The custom entry is put back when it is missing, for example after it was deleted in the
    // library window. The library therefore holds at least one rule, and row 0 cannot be the
    // separator or the command row.
    if (!LibDict->HasKey(Variant(kCustom))) LibDict->SetValue(Variant(kCustom), Variant(QStringLiteral("[ファイル名]")));
    {
        // The change handler runs once, below, for the row set here.
        const QSignalBlocker block(m_popScripts);
        m_popScripts->clear();
        for (int32_t i = 0; i < LibDict->Count(); ++i) m_popScripts->addItem(LibDict->Key(i).StringValue(), kTagScript);
        m_popScripts->insertSeparator(m_popScripts->count());
        m_popScripts->addItem(QStringLiteral("リストを編集..."), kTagEditList);
        m_popScripts->setCurrentIndex(0);
    }
    PopScripts_Change();
}

void RenamerUI_FileListWindow::PopScripts_Change() {
    const int row = m_popScripts->currentIndex();
    if (row < 0) return;
    // The separator carries no tag, so it matches neither branch below.
    const QString tag = m_popScripts->itemData(row).toString();
    if (tag == kTagScript) {
        const Variant name(m_popScripts->itemText(row));
        if (LibDict && LibDict->HasKey(name)) ChangeScript(LibDict->Value(name).StringValue());
    } else if (tag == kTagEditList) {
        RenamerUI_ScriptLibWindow library(this);
        library.InitWithLibDict(LibDict);
        if (library.Initialised()) library.exec();
        // Runs even when nothing was deleted, since it also takes the pop-up off the command row.
        // It calls this method again, but row 0 is a rule, so the library window does not open a
        // second time.
        LoadScriptLibrary();
    }
}

// The table is not touched here; its rows change when the completion task calls UpdateList. The
// task is therefore put in place before SetScript hands over the rule.
void RenamerUI_FileListWindow::ChangeScript(const QString& rule) {
    if (!LinkedRenamer) return;
    m_stScript->setText(rule);
    if (!LinkedRenamer->OnFinish) LinkedRenamer->OnFinish = std::make_shared<TUpdateRenameFileListWindow>(this);
    LinkedRenamer->SetScript(rule);
}

void RenamerUI_FileListWindow::UpdateList() {
    if (!LinkedRenamer) return;
    try {
        // The reset clears the selection without a selectionChanged signal, so LBFiles_Change does
        // not run. The summary set below takes the place of an item message that may still be
        // showing.
        m_model->Refresh();
        int withErrors = 0;
        int highest = 0;
        // The count covers items with errors of whatever type, while the icon and wording follow
        // the highest level. With three items at levels 0, 1 and 3, where the last two have
        // errors, the count is 2 and the highest level 3, so the stop message speaks of 2 items.
        for (int32_t i = 0; i < LinkedRenamer->Count(); ++i) {
            const RenamerEntry* entry = LinkedRenamer->GetEntryAtIndex(i);
            if (entry->CountError() > 0) ++withErrors;
            highest = std::max(highest, entry->Level());
        }
        const QString n = QString::number(withErrors);
        switch (highest) {
        case 1:
            SetErrMsg(1, n + QStringLiteral("項目が補足情報を出力しました。念のためリストを確認してください。"), true);
            break;
        case 2:
            SetErrMsg(2, n + QStringLiteral("項目でエラーが検出されました。そのまま実行して問題がないか、リストを確認してください。"), true);
            break;
        case 3:
            SetErrMsg(3, n + QStringLiteral("項目でエラーが検出されました。×アイコンの項目にはスクリプトの適用ができません。"), true);
            break;
        default: SetErrMsg(0, QStringLiteral("エラーはありません"), true); break;
        }
        m_save->setEnabled(true);
    } catch (...) {
        // An exception is reported and ends here, so it does not reach the task that called this
        // method.
        ErrMng::Error(QStringLiteral("RenamerUI_FileListWindow.UpdateList"));
    }
}

// With remember set, the message also becomes the summary that SetDefaultErrMsg brings back.
// Messages about a single item pass false, or they would overwrite it.
void RenamerUI_FileListWindow::SetErrMsg(int type, const QString& message, bool remember) {
    m_canErr->setPixmap(RenamerUI_Pictures::Large(type));
    m_stErr->setText(message);
    m_shownType = type;
    if (remember) {
        CrDefaultErrType = type;
        CrDefaultMsg = message;
    }
}

void RenamerUI_FileListWindow::SetDefaultErrMsg() { SetErrMsg(CrDefaultErrType, CrDefaultMsg, false); }

void RenamerUI_FileListWindow::LBFiles_Change() {
    const QModelIndexList rows = m_files->selectionModel() ? m_files->selectionModel()->selectedRows() : QModelIndexList();
    const RenamerEntry* entry = rows.isEmpty() || !LinkedRenamer ? nullptr : LinkedRenamer->GetEntryAtIndex(rows.first().row());
    if (!entry) {
        SetDefaultErrMsg();
        return;
    }
    if (entry->CountError() == 0) {
        SetErrMsg(0, QStringLiteral("この項目にエラーはありません。"), false);
        return;
    }
    // The highest type and, among errors of that type, the one reported first.
    RenamerErrorPtr shown;
    // Going backwards with >= lets an earlier error of equal type win. For types 1, 3, 2, 3 the
    // loop takes index 3, skips index 2, takes index 1 and skips index 0, so the first error of
    // type 3 is shown.
    for (int32_t i = entry->CountError() - 1; i >= 0; --i) {
        const RenamerErrorPtr e = entry->GetError(i);
        if (!shown || e->Type() >= shown->Type()) shown = e;
    }
    // At least one error exists at this point, so the loop has set shown.
    SetErrMsg(shown->Type(), shown->Msg(), false);
}

void RenamerUI_FileListWindow::PushButton1_Action() {
    if (!LinkedRenamer) return;
    // The local copy keeps the batch alive through this call even if closeEvent resets
    // LinkedRenamer.
    const RenamerPtr batch = LinkedRenamer;
    const QString before = batch->Script();
    batch->OpenEditorWindow();
    const QString after = batch->Script();
    // An unchanged rule leaves the library alone, so merely looking at a library rule in the
    // editor does not overwrite the custom one.
    if (after == before || !LibDict) return;
    LibDict->SetValue(Variant(kCustom), Variant(after));
    m_stScript->setText(after);
    const int row = m_popScripts->findText(kCustom);
    if (row < 0) return;
    {
        // setCurrentIndex signals only when the row really changes. Blocking it and calling the
        // handler below makes the handler run exactly once, whether or not the pop-up already
        // stood on the custom row.
        const QSignalBlocker block(m_popScripts);
        m_popScripts->setCurrentIndex(row);
    }
    PopScripts_Change();
}

void RenamerUI_FileListWindow::PBSave_Action() {
    if (!LinkedRenamer) return;
    const QString name = ModMessage::Msg_GetUserInputValue(m_popScripts->currentText() + QStringLiteral("のコピー"),
                                                           QStringLiteral("名前"), QString(), this);
    // An empty answer saves nothing and leaves the pop-up as it is.
    if (name.isEmpty() || !LibDict) return;
    LibDict->SetValue(Variant(name), Variant(LinkedRenamer->Script()));
    LoadScriptLibrary();
}

void RenamerUI_FileListWindow::CBShouldSaveExtension_Action() {
    if (!LinkedRenamer) return;
    LinkedRenamer->ShouldSaveExtension = m_keepExtension->isChecked();
    // The rule has to be read before it is cleared. Setting the empty rule in between makes the
    // second SetScript a change of rule and not a repeat of the one in force.
    const QString rule = LinkedRenamer->Script();
    LinkedRenamer->SetScript(QString());
    LinkedRenamer->SetScript(rule);
}

void RenamerUI_FileListWindow::PushButton3_Action() {
    if (!LinkedRenamer) return;
    // CloseFileListWindow leads to closeEvent, which resets LinkedRenamer. Without this copy the
    // batch could be destroyed while one of its own methods is still running.
    const RenamerPtr batch = LinkedRenamer;
    batch->Execute();
    batch->CloseEditorWindow();
    batch->CloseFileListWindow();
}

void RenamerUI_FileListWindow::PushButton4_Action() {
    if (!LinkedRenamer) {
        close();
        return;
    }
    // A copy is needed here for the same reason as in PushButton3_Action. Unlike the close box,
    // cancelling also closes the rule editor.
    const RenamerPtr batch = LinkedRenamer;
    batch->CloseEditorWindow();
    batch->CloseFileListWindow();
}

// QDialog calls this for the Escape key, which therefore acts like the cancel button.
void RenamerUI_FileListWindow::reject() { PushButton4_Action(); }

void RenamerUI_FileListWindow::closeEvent(QCloseEvent* event) {
    LinkedRenamer.reset();
    // The model holds a reference of its own, so resetting LinkedRenamer alone would keep the
    // batch alive until the model is destroyed.
    m_model->SetBatch(nullptr);
    // Not QDialog's own, which would cancel: a window closed by its close box only lets go.
    QWidget::closeEvent(event);
}

// ---- The batch's side ---------------------------------------------------------------------------

void Renamer::OpenFileListWindow() {
    // A window closed by its close box is never shown again: the next opening makes a new one.
    if (FLWindow && FLWindow->isVisible()) {
        FLWindow->raise();
        FLWindow->activateWindow();
        return;
    }
    auto* window = new RenamerUI_FileListWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Stored before InitWithRenamer, which stays in the modal loop: a second opening and
    // CloseFileListWindow need the pointer while the window is up.
    FLWindow = window;
    // shared_from_this requires that a shared pointer already owns the batch.
    window->InitWithRenamer(shared_from_this());
}

RenamerUI_FileListWindow* Renamer::FileListWindow() const { return FLWindow; }

void Renamer::CloseFileListWindow() {
    QPointer<RenamerUI_FileListWindow> window = FLWindow;
    // Cleared before close(), which makes the window drop its reference to the batch. After that
    // call no member of the batch is used.
    FLWindow = nullptr;
    if (window) window->close();
}
