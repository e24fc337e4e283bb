#pragma once
// The tabs of one folder window: one history per tab, in tab order, and the current tab. The
// operations keep at least one tab and the current index inside the table; only reading an
// archive whose tab entries are all empty leaves a table without tabs (the window state does not
// take such a table).
//
// Archive: a signed dictionary ("class:ViewerStatusTable") with "Index" and, under the Int32 keys
// 0 to n - 1, each tab's history archive as text. Archives are bytes and the archive's texts are
// UTF-8, so each byte travels as the character of the same number (Latin-1) and comes back
// unchanged.
//
// Ownership: held by the window state; holds its histories (shared when moved between tables).
// Threads: main thread only.
// Failures: InitWithArchive raises to its caller (see there); the rest ignore bad positions.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Object.h"
#include "settings/Archivable.h"
#include "viewers/ViewerStatusStack.h"

class ViewerStatusTable;
using ViewerStatusTablePtr = std::shared_ptr<ViewerStatusTable>;

class ViewerStatusTable : public Object, public Archivable, public RuntimeCounted<ViewerStatusTable> {
public:
    // One new tab, current.
    ViewerStatusTable();
    static ViewerStatusTablePtr New() { return std::make_shared<ViewerStatusTable>(); }

    QString ClassName() const override { return QStringLiteral("ViewerStatusTable"); }

    // The current tab's history; null when the index names no tab.
    ViewerStatusStackPtr CrStack() const { return GetAt(Index); }
    // The current tab's current page; null without a current tab.
    ViewerStatusPtr CrStatus() const;
    std::vector<ViewerStatusStackPtr> GetStackArr() const { return StackArr; }
    int32_t CrIndex() const { return Index; }
    int32_t StackCount() const { return int32_t(StackArr.size()); }
    ViewerStatusStackPtr GetAt(int32_t index) const;

    // Makes the tab current, held inside the table.
    void ChangeStack(int32_t index);
    // Adds a new tab before the tab at the position (at the end outside the table); with select
    // it becomes current, else the current tab stays current. Answers the position used.
    int32_t InsertNewStack(bool select, int32_t position);
    // InsertNewStack, then the given history (not null) in the new tab's place.
    int32_t InsertStack(const ViewerStatusStackPtr& stack, bool select, int32_t position);
    // Replaces the history at the position (not null); nothing outside the table.
    void ReplaceStack(int32_t position, const ViewerStatusStackPtr& stack);
    // Removes the tab; nothing outside the table or for the only tab.
    void RemoveStack(int32_t position);
    // Moves the tab at from to to; the current tab stays current.
    void Order(int32_t from, int32_t to);
    // Changes nothing: the tab bar reorders through the two-index form.
    void Order(const std::vector<ViewerStatusStackPtr>& order);

    // The page name of the current tab's current page, whatever the index; "" without a tab.
    QString Name(int32_t index) const;
    QStringList Names() const;
    QString DebugString() const;

    QByteArray Archive() override;
    // NilObjectException for a text that is no dictionary archive, TypeMismatchException for
    // another class's archive (both before anything changes), KeyNotFoundException for tabs
    // without "Index" (after the tabs were replaced). An archive without tab 0 changes nothing.
    void InitWithArchive(const QByteArray& archive) override;

    // The text form of archive bytes inside the table's dictionary, and back.
    static QString ArchiveText(const QByteArray& archive);
    static QByteArray ArchiveBytes(const QString& text);

protected:
    std::vector<ViewerStatusStackPtr> StackArr;
    int32_t Index = 0;
};
