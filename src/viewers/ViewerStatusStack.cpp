/*
 * Runs a tab's history as a list of shared pages and one index into it. The constructor,
 * NewStatus, ClearHistory and InitWithArchive each leave at least one page, and the index moves
 * through Jump or returns to 0 with a one-page list. CrStatus therefore has a page to give after
 * each of them.
 */
#include "viewers/ViewerStatusStack.h"

#include <algorithm>

#include "framework/Exceptions.h"
#include "model/TavraFolder.h"

ViewerStatusStack::ViewerStatusStack() : StatusArr{ViewerStatus::New()}, Index(0) {}

ViewerStatusPtr ViewerStatusStack::CrStatus() const { return GetAt(Index); }

ViewerStatusPtr ViewerStatusStack::GetAt(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return StatusArr[size_t(index)];
}

// With 3 pages, 7 becomes 2 and -1 becomes 0, so Back and Prev at either end stay where they are.
void ViewerStatusStack::Jump(int32_t index) { Index = std::max(std::min(index, Count() - 1), 0); }

void ViewerStatusStack::NewStatus() {
    const ViewerStatusPtr current = CrStatus();
    ViewerStatusPtr page = ViewerStatus::New();
    page->InitAppearance(current.get());
    // Cutting after the current page comes before the append: with pages A, B, C and Index 1, C is
    // dropped, the new page lands at 2 and Prev moves onto it.
    StatusArr.resize(size_t(Index) + 1);
    StatusArr.push_back(std::move(page));
    Prev();
}

void ViewerStatusStack::ClearHistory() {
    const ViewerStatusPtr current = CrStatus();
    StatusArr.assign(1, current ? current : ViewerStatus::New());
    Index = 0;
}

QString ViewerStatusStack::PageName(const ViewerStatus& page) {
    if (!page.Folder) throw NilObjectException(QStringLiteral("ページにフォルダがありません"));
    QString name = page.Folder->DisplayName();
    if (!page.InfoText.isEmpty()) name += QStringLiteral(" - ") + page.InfoText;
    return name;
}

// Only -1 stands for the current page; other indexes outside the list give an empty string.
QString ViewerStatusStack::Name(int32_t index) const {
    const ViewerStatusPtr page = index == -1 ? CrStatus() : GetAt(index);
    return page ? PageName(*page) : QString();
}

QStringList ViewerStatusStack::Names() const {
    QStringList names;
    // One page without a folder makes the whole call raise, and a page just added by NewStatus has
    // none until it is given one.
    for (const ViewerStatusPtr& page : StatusArr) names << PageName(*page);
    return names;
}

QString ViewerStatusStack::DebugString() const {
    QStringList pages;
    for (const ViewerStatusPtr& page : StatusArr) pages << page->DebugString();
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("[ViewerStatusStack ") + cr + QStringLiteral("StatusArr:") +
           pages.join(cr + QStringLiteral(",")) + cr + QStringLiteral("Index:") + QString::number(Index) +
           QStringLiteral("]");
}

QByteArray ViewerStatusStack::Archive() {
    const ViewerStatusPtr current = CrStatus();
    return current ? current->Archive() : QByteArray();
}

void ViewerStatusStack::InitWithArchive(const QByteArray& archive) {
    ViewerStatusPtr page = ViewerStatus::New();
    page->InitWithArchive(archive);
    // The old pages go even when the text could not be read, since the page logs that failure
    // without raising it.
    StatusArr.assign(1, std::move(page));
    Index = 0;
}
