#pragma once
// The back/forward history of one folder-window tab: its visited pages, oldest first, and the
// current one. Back goes to the older page, Prev to the newer one. There is always at least one
// page, and no limit. The archive is the current page's alone, so a restored tab has one page.
//
// Ownership: held by std::shared_ptr by the tab table; holds its pages (shared, never copied).
// Threads: main thread only.
// Failures: Name and Names raise NilObjectException for a page without folder; the rest clamp.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Object.h"
#include "settings/Archivable.h"
#include "viewers/ViewerStatus.h"

class ViewerStatusStack;
using ViewerStatusStackPtr = std::shared_ptr<ViewerStatusStack>;

class ViewerStatusStack : public Object, public Archivable, public RuntimeCounted<ViewerStatusStack> {
public:
    // One new page, current.
    ViewerStatusStack();
    static ViewerStatusStackPtr New() { return std::make_shared<ViewerStatusStack>(); }

    QString ClassName() const override { return QStringLiteral("ViewerStatusStack"); }

    ViewerStatusPtr CrStatus() const;
    int32_t CrIndex() const { return Index; }
    int32_t Count() const { return int32_t(StatusArr.size()); }
    // The pages, oldest first (the same objects).
    std::vector<ViewerStatusPtr> GetStatusArr() const { return StatusArr; }
    bool IsEnableBack() const { return Index > 0; }
    bool IsEnablePrev() const { return Index < Count() - 1; }

    // Makes the page at the index current, held inside the history.
    void Jump(int32_t index);
    void Back() { Jump(Index - 1); }
    void Prev() { Jump(Index + 1); }
    // Drops the pages after the current one and adds a new current page with its icon size.
    void NewStatus();
    // Keeps the current page alone.
    void ClearHistory();

    // The page name of the page at the index (-1: the current one): its folder's display name,
    // then " - " and its InfoText when that is not empty; "" for no such page.
    QString Name(int32_t index) const;
    QStringList Names() const;
    QString DebugString() const;

    // The current page's archive, unchanged.
    QByteArray Archive() override;
    // The history becomes one page read from the text (the page logs its own failures).
    void InitWithArchive(const QByteArray& archive) override;

    static QString PageName(const ViewerStatus& page);

protected:
    std::vector<ViewerStatusPtr> StatusArr;
    int32_t Index = 0;

private:
    ViewerStatusPtr GetAt(int32_t index) const;
};
