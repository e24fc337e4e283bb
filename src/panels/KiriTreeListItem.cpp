#include "panels/KiriTreeListItem.h"

KiriTreeListItem::KiriTreeListItem(const QString& text) : Text(text) {}

KiriTreeListItem::~KiriTreeListItem() = default;

const KiriTreeListItem::List& KiriTreeListItem::ChildItems() { return Items; }
