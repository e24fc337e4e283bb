#include "panels/KiriTreeListItem.h"

KiriTreeListItem::KiriTreeListItem(const QString& text) : Text(text) {}

KiriTreeListItem::~KiriTreeListItem() = default;

const KiriTreeListItem::List& KiriTreeListItem::ChildItems() { return Items; }

int32_t KiriTreeListItem::ChildCount() { return int32_t(ChildItems().size()); }

// These read Items as listed, without asking ChildItems again for every row shown, and without
// a share of the child taken per question (a view asks each row of 100,000 whether it has any).
QString KiriTreeListItem::ChildText(int32_t index) {
    const KiriTreeListItem* child = ChildPointer(index);
    return child ? child->Text : QString();
}

QIcon KiriTreeListItem::ChildIcon(int32_t index) {
    const KiriTreeListItem* child = ChildPointer(index);
    return child ? child->Icon : QIcon();
}

bool KiriTreeListItem::ChildHasChild(int32_t index) {
    const KiriTreeListItem* child = ChildPointer(index);
    return child && child->HasChild;
}

bool KiriTreeListItem::ChildExpanded(int32_t index) {
    const KiriTreeListItem* child = ChildPointer(index);
    return child && child->Expanded;
}

std::shared_ptr<KiriTreeListItem> KiriTreeListItem::ChildAt(int32_t index) {
    return index >= 0 && size_t(index) < Items.size() ? Items[size_t(index)] : nullptr;
}

const KiriTreeListItem* KiriTreeListItem::ChildPointer(int32_t index) const {
    return index >= 0 && size_t(index) < Items.size() ? Items[size_t(index)].get() : nullptr;
}

int32_t KiriTreeListItem::IndexOfChild(const KiriTreeListItem* child) {
    for (size_t i = 0; child && i < Items.size(); ++i) {
        if (Items[i].get() == child) return int32_t(i);
    }
    return -1;
}
