#pragma once
// The compile-error list: one row per error with the line number, the text of that line of the
// script and the message for the error number. At most one window: Instance gives the open one
// or a new one. Main thread only. Destroyed when closed.
#include "framework/Runtime.h"
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QTreeWidget;

class TSErrListWindow : public QWidget, public RuntimeCounted<TSErrListWindow> {
    Q_OBJECT
public:
    static TSErrListWindow* Instance();
    // The open window, or null.
    static TSErrListWindow* Current();

    // Empties the list and keeps the source's lines (split at CR).
    void InitWithScript(const QString& source);
    void AddErr(int32_t line, int32_t number);

    int RowCount() const;
    QString Cell(int row, int column) const;
    QTreeWidget* ListBox1() const { return m_list; }
    // The message of an error number, "" for a number without one.
    static QString MessageOf(int32_t number);

private:
    TSErrListWindow();
    QTreeWidget* m_list = nullptr;
    QStringList m_scr;
};
