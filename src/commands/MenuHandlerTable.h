#pragma once
// A window's (or control's) menu handlers by item name, names matched without regard to letter
// case. A plain handler takes no argument; the handler of an item array receives the index of
// the member chosen. A handler answers whether it handled the command: false lets the command
// go on to the next owner (see MenuDispatch).
//
// Threads: main thread only. Failures: a handler's exception reaches the caller of Run.
#include <QHash>
#include <QString>

#include <functional>

class MenuHandlerTable {
public:
    using Handler = std::function<bool()>;
    using ArrayHandler = std::function<bool(int)>;

    // Registers (or replaces) the handler of the name; an empty function removes it.
    void Add(const QString& name, Handler handler);
    void AddArray(const QString& name, ArrayHandler handler);

    // Runs the handler of the name (an array handler with the index); false when there is none
    // or it answers false.
    bool Run(const QString& name, int index = -1) const;
    bool Has(const QString& name) const;
    int Count() const { return int(m_handlers.size()); }

private:
    struct Entry {
        Handler plain;
        ArrayHandler array;
    };
    QHash<QString, Entry> m_handlers;  // by lower-case name
};
