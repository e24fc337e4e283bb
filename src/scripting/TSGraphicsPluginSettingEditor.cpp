/*
 * Edits a plug-in's setting items in one window whose two lists are views of a single in-memory
 * vector, ArrElem. InitWithPPref fills the vector from the document and runs the window; the left
 * list picks an item, the right list shows its properties, and an edited value cell writes
 * straight into the picked item. Adding, removing and moving change the vector first and then
 * rebuild the lists from it, so a row number on the left is also an index into ArrElem. The
 * document itself stays as loaded until the confirming button calls Save, which empties it and
 * writes it anew from the vector.
 */
#include "scripting/TSGraphicsPluginSettingEditor.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "framework/Fonts.h"
#include "framework/Hook.h"
#include "framework/zuscript/ZuScript.h"
#include "scripting/TSGraphicsPluginTypeSelector.h"

namespace {
// Carriage return, used as the line end both of the probe script in IsUsableItemName and of the
// alert text after a failed save.
const QChar kItemEditorCR(13);

// One slot shared by all editor windows, created on the first call. While it holds no function,
// InitWithPPref runs the normal modal loop.
Hook<TSGraphicsPluginSettingEditor::ModalHook>& ItemEditorModalHook() {
    static Hook<TSGraphicsPluginSettingEditor::ModalHook> hook;
    return hook;
}

// Used for property names, type names and the document's own name alike, so a type stored as
// "slider" is handled as "Slider".
bool SameItemText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index 2 gives "Item(2)". Loading and Save both build the key here, so the two cannot drift
// apart.
QString ItemIndexKey(int index) { return QStringLiteral("Item(") + QString::number(index) + QLatin1Char(')'); }

// The properties each type reads and writes, after "Name" and "Type".
QStringList ItemPropertiesOf(const QString& type) {
    // The order given here becomes the row order of the property list and the order in which Save
    // writes the keys. A property that NewItemProperties gives a new item must also be named here
    // for its type: one that is missing would be written once and then not read at the next load.
    if (SameItemText(type, QStringLiteral("Slider")))
        return {QStringLiteral("Caption"), QStringLiteral("Value"), QStringLiteral("Maximum"), QStringLiteral("Minimum")};
    if (SameItemText(type, QStringLiteral("PopupMenu")))
        return {QStringLiteral("Caption"), QStringLiteral("Value"), QStringLiteral("List")};
    if (SameItemText(type, QStringLiteral("EditField")) || SameItemText(type, QStringLiteral("ColorWell")) ||
        SameItemText(type, QStringLiteral("FileSelector")))
        return {QStringLiteral("Caption"), QStringLiteral("Value")};
    // Any other type, "" included, has no further properties, so such an item shows an empty
    // property list.
    return {};
}

// These two are shown in the left list. LBElem_Change leaves them out of the property rows, and
// LBProp_CellTextChange refuses to write them.
bool IsListedOnlyInElems(const QString& property) {
    return SameItemText(property, QStringLiteral("Name")) || SameItemText(property, QStringLiteral("Type"));
}

// The value column's editor reports every change of its text, not only the committed one.
class ItemValueDelegate : public QStyledItemDelegate {
public:
    // The callback gets the row and the text as it stands after each keystroke; the window passes
    // it on to LBProp_CellTextChange.
    ItemValueDelegate(QObject* parent, std::function<void(int row, const QString& text)> edited)
        : QStyledItemDelegate(parent), m_edited(std::move(edited)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The row is copied out because the index is a reference that must not be used after
            // this call, while the connection below lives as long as the editor.
            const int row = index.row();
            // textEdited reports typing only, not setText(), so filling the fresh editor with the
            // cell's present text does not call back. With the line edit as context object, the
            // connection ends with it.
            connect(line, &QLineEdit::textEdited, line, [this, row](const QString& text) { m_edited(row, text); });
        }
        return editor;
    }

private:
    std::function<void(int, const QString&)> m_edited;
};

// Makes an empty two-column list in which one whole row can be selected at a time; SelectedRow
// relies on that. Editing is off here, and the constructor turns it on for the property list
// alone.
QTableWidget* MakeItemList(QWidget* parent, const QRect& frame, const QStringList& headings) {
    auto* list = new QTableWidget(0, 2, parent);
    list->setGeometry(frame);
    list->setHorizontalHeaderLabels(headings);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->verticalHeader()->setVisible(false);
    list->horizontalHeader()->setStretchLastSection(true);
    // In a frame 240 pixels wide the first column gets 120, and the last one stretches over what
    // is left.
    list->setColumnWidth(0, frame.width() / 2);
    list->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

QPushButton* MakeItemButton(const QString& caption, QWidget* parent, const QRect& frame) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(frame);
    button->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    // No default button: Return confirms nothing here.
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeItemLabel(const QString& text, QWidget* parent, const QRect& frame, int pixelSize = 12) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(frame);
    label->setFont(FrameworkFont(QStringLiteral("Osaka"), pixelSize));
    return label;
}

// Spans the window between its margins: 20 + 491 = 511, which leaves 20 of the 531 pixels on the
// right as well.
QFrame* MakeItemSeparator(QWidget* parent, int top) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(20, top, 491, 4);
    return line;
}

// The flags are built from nothing, so a cell can be edited only when asked for. That keeps the
// property names fixed even though the edit triggers apply to the whole list. The table that
// receives the cell through setItem owns it.
QTableWidgetItem* ItemCell(const QString& text, bool editable) {
    auto* cell = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    cell->setFlags(flags);
    return cell;
}
}  // namespace

// ---- Item.

QString TSGraphicsPluginSettingEditor::Item::Get(const QString& property) const {
    // An absent property and one stored as "" both come back as an empty string; Has tells them
    // apart.
    for (const auto& [name, value] : m_props)
        if (SameItemText(name, property)) return value;
    return QString();
}

bool TSGraphicsPluginSettingEditor::Item::Has(const QString& property) const {
    for (const auto& entry : m_props)
        if (SameItemText(entry.first, property)) return true;
    return false;
}

// A known property keeps its place and its first spelling: setting "value" to "5" on an item
// holding "Value" changes that entry's text only. Other names go to the end, so a name occurs once
// per item and the order of first setting is kept.
void TSGraphicsPluginSettingEditor::Item::Set(const QString& property, const QString& value) {
    for (auto& entry : m_props) {
        if (SameItemText(entry.first, property)) {
            entry.second = value;
            return;
        }
    }
    m_props.emplace_back(property, value);
}

// ---- Window.

TSGraphicsPluginSettingEditor::TSGraphicsPluginSettingEditor() {
    setWindowTitle(QStringLiteral("プラグインの設定項目を編集"));
    // A document window without a close box: it is left through its two bottom buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    // The controls below are placed in absolute pixels for this size, so a change here means
    // moving them too. The right list, for instance, ends at 271 + 240 = 511, 20 short of the
    // edge.
    setFixedSize(531, 373);

    m_elemsLabel = MakeItemLabel(QStringLiteral("設定項目："), this, QRect(20, 14, 240, 20));
    m_elems = MakeItemList(this, QRect(20, 38, 240, 180), {QStringLiteral("項目名"), QStringLiteral("種類")});
    m_elemName = MakeItemLabel(QStringLiteral("選択項目のプロパティ："), this, QRect(271, 14, 240, 20));
    m_props = MakeItemList(this, QRect(271, 38, 240, 180), {QStringLiteral("プロパティ名"), QStringLiteral("値")});
    // Undoes the NoEditTriggers of MakeItemList for this list; the cell flags still limit editing
    // to the value column.
    m_props->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The view does not own a column delegate, so m_props is also made its parent, which deletes
    // it.
    m_props->setItemDelegateForColumn(1, new ItemValueDelegate(m_props, [this](int row, const QString& text) {
                                          LBProp_CellTextChange(row, 1, text);
                                      }));
    m_hint = MakeItemLabel(QStringLiteral("値をダブルクリックして編集します"), this, QRect(271, 220, 240, 16), 10);
    m_hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_add = MakeItemButton(QStringLiteral("項目を追加"), this, QRect(20, 242, 96, 24));
    m_remove = MakeItemButton(QStringLiteral("項目を削除"), this, QRect(122, 242, 96, 24));
    m_up = MakeItemButton(QStringLiteral("上へ"), this, QRect(224, 242, 60, 24));
    m_down = MakeItemButton(QStringLiteral("下へ"), this, QRect(290, 242, 60, 24));
    m_sep1 = MakeItemSeparator(this, 276);
    m_infoLabel = MakeItemLabel(QStringLiteral("プラグイン情報："), this, QRect(20, 290, 110, 22));
    m_info = new QLineEdit(this);
    m_info->setGeometry(132, 290, 379, 22);
    m_info->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    m_sep2 = MakeItemSeparator(this, 324);
    m_cancel = MakeItemButton(QStringLiteral("キャンセル"), this, QRect(243, 337, 90, 24));
    m_ok = MakeItemButton(QStringLiteral("この設定でプラグインを生成"), this, QRect(341, 337, 170, 24));

    connect(m_elems, &QTableWidget::itemSelectionChanged, this, [this] { LBElem_Change(); });
    // Comes when an editor commits its text or a cell is changed by code. After typing, the
    // delegate has already passed on the same text, so this writes it a second time.
    connect(m_props, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (QTableWidgetItem* cell = m_props->item(row, column)) LBProp_CellTextChange(row, column, cell->text());
    });
    connect(m_add, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    connect(m_up, &QPushButton::clicked, this, [this] { PushButton5_Action(); });
    connect(m_down, &QPushButton::clicked, this, [this] { PushButton6_Action(); });
}

TSGraphicsPluginSettingEditor::~TSGraphicsPluginSettingEditor() = default;

void TSGraphicsPluginSettingEditor::InitWithPPref(std::shared_ptr<PlanePrefs> document) {
    // Compatibility version 100 is still accepted, 101 is not. A refusal sets neither PPref nor
    // UserSelectOk, so on a new window it gives the same answer as a cancel, and Save has no
    // document to write.
    if (!document || !SameItemText(document->Name, QStringLiteral("Class:GraphicsPlugin")) || document->CompVersion > 100) {
        m_hidden = true;
        hide();
        return;
    }
    PPref = std::move(document);
    ArrElem.clear();
    // The first pass collects the names only. It stops at the first missing number, so the
    // numbering must have no gap; Save ensures that by counting from 0 again each time.
    for (int n = 0;; ++n) {
        const QString name = PPref->GetPrefForKey(ItemIndexKey(n));
        if (name.isEmpty()) break;
        Item item;
        item.Set(QStringLiteral("Name"), name);
        ArrElem.push_back(std::move(item));
    }
    // The type must be read first, as it decides which keys follow. An item "Size" of type
    // "Slider" reads Size.Type, then Size.Caption, Size.Value, Size.Maximum and Size.Minimum.
    for (Item& item : ArrElem) {
        const QString name = item.Get(QStringLiteral("Name"));
        const QString type = PPref->GetPrefForKey(name + QStringLiteral(".Type"));
        item.Set(QStringLiteral("Type"), type);
        for (const QString& property : ItemPropertiesOf(type))
            item.Set(property, PPref->GetPrefForKey(name + QLatin1Char('.') + property));
    }
    m_info->setText(PPref->GetPrefForKey(QStringLiteral("PluginInfo")));
    UpdateList();

    // From here on a close from outside counts as a cancel, see closeEvent.
    m_hidden = false;
    // The function is held as a local copy, so it stays valid even if the slot is given another
    // one while it runs.
    if (const ModalHook hook = ItemEditorModalHook().Get()) {
        show();
        hook(*this);
        return;
    }
    exec();
}

// Rebuilds the left list from ArrElem and leaves nothing selected; a caller that wants a selection
// must set it afterwards, as MoveSelected does. Signals are blocked because clearing and refilling
// would otherwise run LBElem_Change on a half-built list.
void TSGraphicsPluginSettingEditor::UpdateList() {
    const QSignalBlocker block(m_elems);
    m_elems->clearSelection();
    m_elems->setRowCount(0);
    m_elems->setRowCount(int(ArrElem.size()));
    for (int row = 0; row < int(ArrElem.size()); ++row) {
        m_elems->setItem(row, 0, ItemCell(ArrElem[size_t(row)].Get(QStringLiteral("Name")), false));
        m_elems->setItem(row, 1, ItemCell(ArrElem[size_t(row)].Get(QStringLiteral("Type")), false));
    }
    m_elems->setCurrentItem(nullptr);
    // The blocked signal has to be made up for: with no row selected, this empties the property
    // list, which may still show an item that was moved or removed.
    LBElem_Change();
}

// Answers the selected row as an index into ArrElem, or -1. The check against the vector's size
// lets callers use any other answer as an index without a further test.
int TSGraphicsPluginSettingEditor::SelectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = m_elems->selectedRanges();
    if (ranges.isEmpty()) return -1;
    const int row = ranges.first().topRow();
    return row >= 0 && row < int(ArrElem.size()) ? row : -1;
}

void TSGraphicsPluginSettingEditor::LBElem_Change() {
    // Filling a cell raises cellChanged, which would write into the very item whose properties are
    // being walked below.
    const QSignalBlocker block(m_props);
    m_props->setRowCount(0);
    const int row = SelectedRow();
    if (row < 0) return;
    const Item& item = ArrElem[size_t(row)];
    for (const auto& [property, value] : item.Properties()) {
        if (IsListedOnlyInElems(property)) continue;
        // Rows do not match positions in the item, because "Name" and "Type" are skipped:
        // "Caption" is entry 2 of an item made here but stands in row 0. That is why a change is
        // written back by property name and not by row.
        const int at = m_props->rowCount();
        m_props->insertRow(at);
        m_props->setItem(at, 0, ItemCell(property, false));
        m_props->setItem(at, 1, ItemCell(value, true));
    }
    m_elemName->setText(item.Get(QStringLiteral("Name")) + QStringLiteral("のプロパティ"));
}

// Both the typing delegate and the list's cellChanged signal end here. The row's first cell names
// the property, and the item is the one selected at this moment; without a selection the text is
// dropped.
void TSGraphicsPluginSettingEditor::LBProp_CellTextChange(int row, int column, const QString& text) {
    if (column != 1) return;
    const int selected = SelectedRow();
    if (selected < 0) return;
    const QTableWidgetItem* nameCell = m_props->item(row, 0);
    if (!nameCell || IsListedOnlyInElems(nameCell->text())) return;
    ArrElem[size_t(selected)].Set(nameCell->text(), text);
}

// Checks in two stages: the characters by hand, then a trial compilation for names that are well
// formed but taken.
bool TSGraphicsPluginSettingEditor::IsUsableItemName(const QString& name) {
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Compared with plain ASCII ranges because QChar::isLetter() would also accept Japanese
        // letters. "a1" and "_x" pass, "1a" fails since a digit may not come first.
        const ushort c = name[i].unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) return false;
    }
    // A reserved word, or the name the parameter script declares itself, would not compile.
    ZuScript probe;
    // For the name "Size" the probe has three lines: Dim IsPreviewRun as Boolean, Dim Size as
    // Integer, Size = 0. It is compiled, not run, and Integer serves for every kind of item
    // because only the name is being tested.
    probe.Source = QStringLiteral("Dim IsPreviewRun as Boolean") + kItemEditorCR + QStringLiteral("Dim ") + name +
                   QStringLiteral(" as Integer") + kItemEditorCR + name + QStringLiteral(" = 0") + kItemEditorCR;
    return probe.Precompile();
}

// A type not listed below gets the caption alone. The order should follow ItemPropertiesOf, so
// that a new item shows its rows as it will after the next load.
std::vector<std::pair<QString, QString>> TSGraphicsPluginSettingEditor::NewItemProperties(const QString& type) {
    std::vector<std::pair<QString, QString>> props{{QStringLiteral("Caption"), QStringLiteral("キャプション")}};
    if (SameItemText(type, QStringLiteral("Slider"))) {
        props.emplace_back(QStringLiteral("Value"), QStringLiteral("0"));
        props.emplace_back(QStringLiteral("Maximum"), QStringLiteral("100"));
        props.emplace_back(QStringLiteral("Minimum"), QStringLiteral("0"));
    } else if (SameItemText(type, QStringLiteral("EditField"))) {
        props.emplace_back(QStringLiteral("Value"), QStringLiteral("default text"));
    } else if (SameItemText(type, QStringLiteral("PopupMenu"))) {
        // The value has to be one of the comma-separated parts of the list for the settings window
        // to preselect it.
        props.emplace_back(QStringLiteral("Value"), QStringLiteral("Row1"));
        props.emplace_back(QStringLiteral("List"), QStringLiteral("Row1,Row2,Row3"));
    } else if (SameItemText(type, QStringLiteral("ColorWell"))) {
        props.emplace_back(QStringLiteral("Value"), QStringLiteral("RGB(0,0,0)"));
    } else if (SameItemText(type, QStringLiteral("FileSelector"))) {
        props.emplace_back(QStringLiteral("Value"), QStringLiteral("File Path"));
    }
    return props;
}

void TSGraphicsPluginSettingEditor::PushButton1_Action() {
    QString type, name;
    {
        // The sheet lives in this block only: its answers are copied out before it is destroyed,
        // and an alert about the name appears after it has gone.
        TSGraphicsPluginTypeSelector sheet(this);
        sheet.ShowModalWithin(this);
        type = sheet.AnsType();
        name = sheet.AnsName();
        sheet.close();
    }
    // A cancel ends here, and so does a confirmed sheet with no name typed; neither shows an
    // alert.
    if (type.isEmpty() || name.isEmpty()) return;
    if (!IsUsableItemName(name)) {
        ModMessage::Msg_ShowMessage(TSGraphicsPluginTypeSelector::NameHint(), QString(), QStringLiteral("OK"), QString(), 2);
        return;
    }
    Item item;
    // "Name" and "Type" are set first so that they lead the item's order, just as after loading.
    item.Set(QStringLiteral("Name"), name);
    item.Set(QStringLiteral("Type"), type);
    for (const auto& [property, value] : NewItemProperties(type)) item.Set(property, value);
    ArrElem.push_back(std::move(item));
    UpdateList();
}

// Nothing is selected after the removal, so a second press does nothing until another row is
// picked.
void TSGraphicsPluginSettingEditor::PushButton2_Action() {
    const int row = SelectedRow();
    if (row < 0) return;
    ArrElem.erase(ArrElem.begin() + row);
    UpdateList();
}

// Swaps the selected item with its neighbour, -1 for up and 1 for down. At either end of the list
// nothing happens.
void TSGraphicsPluginSettingEditor::MoveSelected(int by) {
    const int row = SelectedRow();
    const int to = row + by;
    // The row needs its own test: with nothing selected it is -1, and moving down would give the
    // target 0, which passes the range checks.
    if (row < 0 || to < 0 || to >= int(ArrElem.size())) return;
    std::swap(ArrElem[size_t(row)], ArrElem[size_t(to)]);
    UpdateList();
    // UpdateList dropped the selection. Selecting the new row raises the signal that refills the
    // property list, and lets repeated presses carry the same item further.
    m_elems->selectRow(to);
}

void TSGraphicsPluginSettingEditor::PushButton5_Action() { MoveSelected(-1); }

void TSGraphicsPluginSettingEditor::PushButton6_Action() { MoveSelected(1); }

void TSGraphicsPluginSettingEditor::PushButton3_Action() {
    // A value cell still open has already written its text into the item.
    if (!Save()) {
        ModMessage::Msg_ShowMessage(QStringLiteral("ファイルを保存できません") + kItemEditorCR + kItemEditorCR + QStringLiteral("設定ファイルに書き込めませんでした"),
                                    QString(), QStringLiteral("OK"), QString(), 3);
        return;
    }
    UserSelectOk = true;
    // Set before hiding so that a later close is not taken for a cancel. Hiding the dialog ends
    // exec() in InitWithPPref.
    m_hidden = true;
    hide();
}

// Leaves UserSelectOk false and the document as it was; the edits in ArrElem are simply not
// written.
void TSGraphicsPluginSettingEditor::PushButton4_Action() {
    m_hidden = true;
    hide();
}

bool TSGraphicsPluginSettingEditor::Save() {
    if (!PPref) return false;
    // A document its author made read-only is not replaced behind their back.
    if (PPref->PrefFile.Exists() && PPref->PrefFile.Locked()) {
        ErrMng::LogError(QStringLiteral("TSGraphicsPluginSettingEditor"),
                         QStringLiteral("書き込みが禁止されています -- ") + PPref->PrefFile.NativePath());
        return false;
    }
    // These two keys are not held in ArrElem, so they must be read before the document is emptied
    // or they would be lost.
    const QString script = PPref->GetPrefForKey(QStringLiteral("Script"));
    const QString scriptFile = PPref->GetPrefForKey(QStringLiteral("ScriptFile"));
    // Starting from nothing removes the keys of deleted items. If three items became two and
    // "Item(2)" stayed behind, the next load would bring the third one back.
    PPref->DeleteAll();
    // The value comes first and the key second in these calls.
    PPref->SetPrefWithKey(script, QStringLiteral("Script"));
    PPref->SetPrefWithKey(scriptFile, QStringLiteral("ScriptFile"));
    PPref->SetPrefWithKey(QStringLiteral("True"), QStringLiteral("HasSetting"));
    PPref->SetPrefWithKey(m_info->text(), QStringLiteral("PluginInfo"));
    // A second item "Size" of type "Slider" is written as Item(1) = Size, then Size.Type = Slider,
    // and so on. The name is skipped in the inner loop because the "Item(n)" key already holds it.
    for (int n = 0; n < int(ArrElem.size()); ++n) {
        const Item& item = ArrElem[size_t(n)];
        const QString name = item.Get(QStringLiteral("Name"));
        PPref->SetPrefWithKey(name, ItemIndexKey(n));
        for (const auto& [property, value] : item.Properties()) {
            if (SameItemText(property, QStringLiteral("Name"))) continue;
            PPref->SetPrefWithKey(value, name + QLatin1Char('.') + property);
        }
    }
    // When the file cannot be written, the document in memory already has the new contents, script
    // keys included, so pressing the button again starts from a complete document.
    return PPref->Save();
}

// No cancel button: Escape leaves nothing.
void TSGraphicsPluginSettingEditor::reject() {}

void TSGraphicsPluginSettingEditor::closeEvent(QCloseEvent* event) {
    // Closed from outside while shown (the application quitting): as "キャンセル", nothing written.
    if (!m_hidden && isVisible()) PushButton4_Action();
    // Accepted in either case, so this window does not hold up an application that is quitting.
    event->accept();
}

// The slot is read when InitWithPPref is about to show the window, so a hook set later does not
// affect a window already open.
TSGraphicsPluginSettingEditor::ModalHook TSGraphicsPluginSettingEditor::SetModalHookForTesting(ModalHook hook) {
    return ItemEditorModalHook().Set(std::move(hook));
}
