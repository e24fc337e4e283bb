/*
 * Shows the names in the rule library and removes the selected one from both the list and the
 * library. InitWithLibDict must come before exec(), as it supplies the library to work on.
 */
#include "renamer/RenamerUI_ScriptLibWindow.h"

#include <QListWidget>
#include <QPushButton>

RenamerUI_ScriptLibWindow::RenamerUI_ScriptLibWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("リストを編集"));
    setFixedSize(402, 269);
    setModal(true);
    m_list = new QListWidget(this);
    m_list->setGeometry(20, 20, 260, 229);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_delete = new QPushButton(QStringLiteral("削除"), this);
    m_delete->setGeometry(296, 181, 88, 30);
    m_delete->setEnabled(false);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(296, 219, 88, 30);
    m_ok->setDefault(true);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_delete->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { PBDel_Action(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { close(); });
}

void RenamerUI_ScriptLibWindow::InitWithLibDict(const DictionaryPtr& library) {
    if (!library) {
        // LibDict stays null here, so Initialised() is false and the file list window skips
        // exec().
        close();
        return;
    }
    m_list->clear();
    for (int32_t i = 0; i < library->Count(); ++i) m_list->addItem(library->Key(i).StringValue());
    LibDict = library;
}

void RenamerUI_ScriptLibWindow::PBDel_Action() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty() || !LibDict) return;
    // The name is copied out first, because the item that holds it is deleted below.
    const Variant name(selected.first()->text());
    if (LibDict->HasKey(name)) LibDict->Remove(name);
    // takeItem only detaches the item and passes its ownership to the caller, so it has to be
    // deleted here.
    delete m_list->takeItem(m_list->row(selected.first()));
}
