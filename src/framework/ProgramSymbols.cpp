/*
 * Names the function behind a code address by reading the ELF symbol table of the running
 * program's own file. The first Find builds one table: the loader's object list gives the load
 * bias and the mapped range, then the file gives each function's start, size and name offset,
 * sorted by start. Later calls only search that finished table, so they need no lock of their own.
 * Names are not copied into it, which is why a mapping that yielded functions is never unmapped.
 */
#include "framework/ProgramSymbols.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Function {
    uintptr_t start;  // relative to the executable's load address
    uintptr_t size;
    uint32_t name;  // offset in the string table
};

// The executable's functions, read once.
struct Table {
    uintptr_t loadBias = 0;
    uintptr_t low = UINTPTR_MAX;  // the executable's mapped range, absolute
    uintptr_t high = 0;
    const char* names = nullptr;  // the string table, in the file's mapping (kept for the process)
    size_t namesSize = 0;
    std::vector<Function> functions;  // by start
};

int findExecutable(dl_phdr_info* info, size_t, void* data) {
    // The first object is the executable itself (its name is empty).
    auto* table = static_cast<Table*>(data);
    // The distance between addresses in the file and in memory, zero for an executable linked at a
    // fixed address. Symbol values lack it, so Find subtracts it before searching.
    table->loadBias = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        table->low = std::min<uintptr_t>(table->low, info->dlpi_addr + segment.p_vaddr);
        table->high = std::max<uintptr_t>(table->high, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
    }
    return 1;  // the executable alone
}

// The section's bytes lie inside the file.
bool inFile(const ElfW(Shdr)& section, size_t fileSize) {
    // Compared by subtraction because offset plus size could wrap around. In a file of 1000 bytes,
    // offset 900 with size 100 passes and size 101 fails.
    return section.sh_offset <= fileSize && section.sh_size <= fileSize - section.sh_offset;
}

void readSymbols(Table& table) {
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    void* map = MAP_FAILED;
    // A file shorter than the ELF header is never mapped, so the header fields below can be read
    // without a further check.
    if (::fstat(fd, &st) == 0 && size_t(st.st_size) >= sizeof(ElfW(Ehdr)))
        map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return;
    const auto* bytes = static_cast<const unsigned char*>(map);
    const size_t fileSize = size_t(st.st_size);
    bool keep = false;
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(bytes);
    // The offset is tested first so that the subtraction cannot wrap; dividing the remaining bytes
    // then bounds the section count without a multiplication.
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_shentsize == sizeof(ElfW(Shdr)) &&
        header->e_shoff <= fileSize && size_t(header->e_shnum) <= (fileSize - header->e_shoff) / sizeof(ElfW(Shdr))) {
        const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(bytes + header->e_shoff);
        for (int i = 0; i < header->e_shnum; ++i) {
            const ElfW(Shdr)& symtab = sections[i];
            if (symtab.sh_type != SHT_SYMTAB || symtab.sh_entsize != sizeof(ElfW(Sym)) || !inFile(symtab, fileSize) ||
                symtab.sh_link >= header->e_shnum)
                continue;
            const ElfW(Shdr)& strtab = sections[symtab.sh_link];
            if (strtab.sh_type != SHT_STRTAB || !inFile(strtab, fileSize) || strtab.sh_size == 0) continue;
            const auto* symbols = reinterpret_cast<const ElfW(Sym)*>(bytes + symtab.sh_offset);
            const size_t count = symtab.sh_size / sizeof(ElfW(Sym));
            table.functions.reserve(count);
            for (size_t s = 0; s < count; ++s) {
                const ElfW(Sym)& symbol = symbols[s];
                const int type = ELF64_ST_TYPE(symbol.st_info);
                // Only functions defined in the executable and carrying a name are kept. The bound
                // on st_name is what lets Find subtract it from namesSize.
                if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF ||
                    symbol.st_value == 0 || symbol.st_name == 0 || symbol.st_name >= strtab.sh_size)
                    continue;
                table.functions.push_back({uintptr_t(symbol.st_value), uintptr_t(symbol.st_size), symbol.st_name});
            }
            table.names = reinterpret_cast<const char*>(bytes + strtab.sh_offset);
            table.namesSize = strtab.sh_size;
            keep = !table.functions.empty();
            break;
        }
    }
    if (!keep) {
        // An empty list is the mark of failure: Find tests it before touching names, which may
        // point into the mapping dropped here.
        table.functions.clear();
        ::munmap(map, fileSize);
        return;
    }
    // Find's binary search needs this order. Functions sharing a start come out in no fixed order,
    // so any one of their names may be answered.
    std::sort(table.functions.begin(), table.functions.end(),
              [](const Function& a, const Function& b) { return a.start < b.start; });
}

const Table& TheTable() {
    // Initialisation of a local static runs once even when several threads ask first; the others
    // wait for it.
    static const Table table = [] {
        Table t;
        dl_iterate_phdr(findExecutable, &t);
        readSymbols(t);
        return t;
    }();
    return table;
}

}  // namespace

namespace ProgramSymbols {

bool Find(const void* address, std::string& mangledName, unsigned long& offset) {
    const Table& table = TheTable();
    const auto absolute = reinterpret_cast<uintptr_t>(address);
    if (table.functions.empty() || absolute < table.low || absolute >= table.high) return false;
    const uintptr_t relative = absolute - table.loadBias;
    // Finds the first start beyond the address, so the entry before it is the only candidate. With
    // functions at 0x100 (size 0x20) and 0x200, address 0x110 gives the first with offset 0x10,
    // while 0x130 lies past its end at 0x120 and is refused.
    auto after = std::upper_bound(table.functions.begin(), table.functions.end(), relative,
                                  [](uintptr_t value, const Function& f) { return value < f.start; });
    if (after == table.functions.begin()) return false;
    const Function& function = *std::prev(after);
    // A function of no recorded size holds what lies before the next one.
    const uintptr_t end = function.size ? function.start + function.size
                                        : (after == table.functions.end() ? table.high - table.loadBias : after->start);
    if (relative >= end) return false;
    const char* name = table.names + function.name;
    // The length is capped at the end of the string table, so a last name without a terminator is
    // not read past it.
    mangledName.assign(name, strnlen(name, table.namesSize - function.name));
    offset = static_cast<unsigned long>(relative - function.start);
    return !mangledName.empty();
}

}  // namespace ProgramSymbols
