/*
 * Stores one handler per lower-cased name and runs it on request, passing its answer back so that
 * the caller knows whether to ask the next owner.
 */
#include "commands/MenuHandlerTable.h"

#include <utility>

void MenuHandlerTable::Add(const QString& name, Handler handler) {
    const QString key = name.toLower();
    if (!handler) {
        m_handlers.remove(key);
        return;
    }
    // Replaces the whole entry, so a plain handler added over an array handler drops it.
    m_handlers.insert(key, Entry{std::move(handler), {}});
}

void MenuHandlerTable::AddArray(const QString& name, ArrayHandler handler) {
    const QString key = name.toLower();
    if (!handler) {
        m_handlers.remove(key);
        return;
    }
    m_handlers.insert(key, Entry{{}, std::move(handler)});
}

bool MenuHandlerTable::Run(const QString& name, int index) const {
    const auto found = m_handlers.constFind(name.toLower());
    if (found == m_handlers.cend()) return false;
    // Copied: a handler may replace its own entry (or close the window owning the table).
    const Entry entry = found.value();
    // The index arrives unchecked, -1 when the caller gave none.
    if (entry.array) return entry.array(index);
    return entry.plain && entry.plain();
}

bool MenuHandlerTable::Has(const QString& name) const { return m_handlers.contains(name.toLower()); }
