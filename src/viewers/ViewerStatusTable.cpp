/*
 * Keeps the tab histories in a vector and the current tab as an index into it, and adjusts that
 * index whenever tabs are inserted, removed or moved. Inserting always starts from a fresh
 * history, which InsertStack then swaps for the given one through ReplaceStack. Archive and
 * InitWithArchive nest the histories' own archives inside one signed dictionary, so the two must
 * agree on keys and on the text form of the bytes.
 */
#include "viewers/ViewerStatusTable.h"

#include <algorithm>

#include "framework/Exceptions.h"
#include "settings/DictionaryServices.h"

namespace {
int32_t viewerStatusTableBetween(int32_t value, int32_t lower, int32_t upper) {
    // The lower bound is applied last, so it wins when the bounds cross: with no tabs the range is
    // 0 to -1 and the result is 0.
    return std::max(std::min(value, upper), lower);
}
}  // namespace

ViewerStatusTable::ViewerStatusTable() : StackArr{ViewerStatusStack::New()}, Index(0) {}

ViewerStatusPtr ViewerStatusTable::CrStatus() const {
    const ViewerStatusStackPtr stack = CrStack();
    return stack ? stack->CrStatus() : nullptr;
}

ViewerStatusStackPtr ViewerStatusTable::GetAt(int32_t index) const {
    if (index < 0 || index >= StackCount()) return nullptr;
    return StackArr[size_t(index)];
}

void ViewerStatusTable::ChangeStack(int32_t index) {
    Index = viewerStatusTableBetween(index, 0, StackCount() - 1);
}

int32_t ViewerStatusTable::InsertNewStack(bool select, int32_t position) {
    ViewerStatusStackPtr stack = ViewerStatusStack::New();
    if (position < 0 || position > StackCount() - 1) position = StackCount();
    // The index is corrected after this: with Index 1, a tab inserted unselected at 0 or 1 pushes
    // the current one to 2, while one inserted at 2 leaves it at 1.
    StackArr.insert(StackArr.begin() + position, std::move(stack));
    if (select)
        Index = position;
    else if (position <= Index)
        ++Index;
    return position;
}

int32_t ViewerStatusTable::InsertStack(const ViewerStatusStackPtr& stack, bool select, int32_t position) {
    const int32_t at = InsertNewStack(select, position);
    ReplaceStack(at, stack);
    return at;
}

void ViewerStatusTable::ReplaceStack(int32_t position, const ViewerStatusStackPtr& stack) {
    if (position < 0 || position >= StackCount() || !stack) return;
    StackArr[size_t(position)] = stack;
}

void ViewerStatusTable::RemoveStack(int32_t position) {
    if (position < 0 || position >= StackCount() || StackCount() <= 1) return;
    StackArr.erase(StackArr.begin() + position);
    // Removing the current tab makes its right neighbour current at the same index, or the new
    // last tab: removing 2 of three tabs gives min(2, 1) = 1.
    if (position == Index)
        Index = std::min(Index, StackCount() - 1);
    else if (position < Index)
        --Index;
}

void ViewerStatusTable::Order(int32_t from, int32_t to) {
    if (!GetAt(from) || !GetAt(to)) return;
    // This copy keeps the history alive while the table holds no reference to it.
    ViewerStatusStackPtr moved = StackArr[size_t(from)];
    StackArr.erase(StackArr.begin() + from);
    // The target counts positions after the removal: moving 0 to 2 turns A B C into B C A, and a
    // current B goes from 1 to 0.
    StackArr.insert(StackArr.begin() + to, std::move(moved));
    const int32_t c = Index;
    if (from == c)
        Index = to;
    else if (from < c && c <= to)
        Index = c - 1;
    else if (c < from && to <= c)
        Index = c + 1;
}

void ViewerStatusTable::Order(const std::vector<ViewerStatusStackPtr>&) {}

QString ViewerStatusTable::Name(int32_t) const {
    const ViewerStatusStackPtr stack = CrStack();
    return stack ? stack->Name(-1) : QString();
}

QStringList ViewerStatusTable::Names() const {
    QStringList names;
    for (const ViewerStatusStackPtr& stack : StackArr) names << stack->Name(-1);
    return names;
}

QString ViewerStatusTable::DebugString() const {
    QStringList tabs;
    for (const ViewerStatusStackPtr& stack : StackArr) tabs << stack->DebugString();
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("[ViewerStatusTable ") + cr + QStringLiteral("StackArr:") + tabs.join(cr + QStringLiteral(",")) +
           cr + QStringLiteral("Index:") + QString::number(Index) + QStringLiteral("]");
}

QString ViewerStatusTable::ArchiveText(const QByteArray& archive) { return QString::fromLatin1(archive); }

QByteArray ViewerStatusTable::ArchiveBytes(const QString& text) { return text.toLatin1(); }

QByteArray ViewerStatusTable::Archive() {
    DictionaryPtr dict = DictionaryServices::CreateSignedDict(*this);
    dict->SetValue(QStringLiteral("Index"), Index);
    for (int32_t i = 0; i < StackCount(); ++i) dict->SetValue(i, ArchiveText(StackArr[size_t(i)]->Archive()));
    return DictionaryServices::Dictionary_Description(dict);
}

void ViewerStatusTable::InitWithArchive(const QByteArray& archive) {
    DictionaryPtr dict = DictionaryServices::InitSignedDictWithArchive(*this, archive);
    if (!dict) throw NilObjectException(QStringLiteral("タブ表のアーカイブではありません"));
    if (!dict->HasKey(int32_t(0))) return;
    StackArr.clear();
    for (int32_t i = 0; dict->HasKey(i); ++i) {
        const QString text = dict->Value(i).StringValue();
        // Empty entries are skipped without leaving a gap, so later tabs move down: texts at 0 and
        // 2 with an empty 1 become tabs 0 and 1, and a stored Index of 2 is then held to 1.
        if (text.isEmpty()) continue;
        ViewerStatusStackPtr stack = ViewerStatusStack::New();
        stack->InitWithArchive(ArchiveBytes(text));
        StackArr.push_back(std::move(stack));
    }
    Index = viewerStatusTableBetween(dict->Value(QStringLiteral("Index")).Int32Value(), 0, StackCount() - 1);
}
