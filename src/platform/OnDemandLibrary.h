#pragma once
// Parts of the program built over a large library of their own (the desktop indexer's client,
// ImageMagick, Qt's multimedia, Qt's network access, Qt's print support) are shared objects of
// ours loaded at their first use, so that a start loads none of those libraries and their
// dependencies (about a third of the shared objects the program would otherwise map, and of the
// time before main). Each such part, "libtavra-NAME.so", exports C entries; its code may call the
// program's own functions that the executable exports (cmake/program-exports.list).
//
// The objects are looked for only beside the program: in <program folder>/../lib/tavra (installed),
// then <program folder>/modules and <program folder>/../modules (a build tree, where the tests and
// benchmarks are one folder below the program). Never the working folder or the loader's path.
// A part is loaded once per process and stays loaded. A part that cannot be loaded, or lacks the
// entry, answers null, logged once (PlatformLog) with the loader's reason. Any thread may call.
#include <QString>
#include <QStringList>

#include <atomic>

namespace OnDemandLibrary {

// The entry `symbol` of the part `name` ("tracker": libtavra-tracker.so); null where there is none.
void* Entry(const char* name, const char* symbol);

// The same, typed: OnDemandLibrary::Function<bool (*)(int)>("name", "Entry").
template <class Fn>
Fn Function(const char* name, const char* symbol) {
    return reinterpret_cast<Fn>(Entry(name, symbol));
}

// The name a part's entries are looked up under, which a test may switch to another part (one that
// is missing); each lookup takes the name of the moment (the loader keeps every part it loaded).
// Any thread.
class PartName {
public:
    explicit constexpr PartName(const char* name) : m_first(name), m_name(name) {}
    template <class Fn>
    Fn Function(const char* symbol) const {
        return OnDemandLibrary::Function<Fn>(m_name.load(), symbol);
    }
    // Switches to the part `name`; null puts the first name back. Answers the previous name;
    // `name` must outlive its use.
    const char* Set(const char* name) { return m_name.exchange(name ? name : m_first); }

private:
    const char* const m_first;
    std::atomic<const char*> m_name;
};

// The folders looked in, first to last, for the running program.
QStringList SearchFolders();

// Whether the part's object has been loaded into this process (a start must load none).
bool Loaded(const char* name);

}  // namespace OnDemandLibrary
