#pragma once
// Names of the program's own functions for captured stacks. The executable exports only the few
// symbols its on-demand parts call (an executable exporting all of its functions made every start
// bind and search a dynamic symbol table of some 15,000 names), so the loader's dladdr names none
// of the others; their names are read from the executable's own symbol table (.symtab, local
// functions included) at the first question, and kept. A stripped executable has none: the frame
// then keeps the loader's answer. Any thread.
#include <string>

namespace ProgramSymbols {

// The executable's function that holds `address` (an address in this process), as its mangled
// name and the offset into it; false when the address is not in the executable or no function of
// its symbol table holds it.
bool Find(const void* address, std::string& mangledName, unsigned long& offset);

}  // namespace ProgramSymbols
