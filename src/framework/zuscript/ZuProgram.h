#pragma once
// The compiled form of a script: register bytecode over typed slots. Each frame has three banks
// of slots: numbers (Integer, Double, Boolean, Color unboxed in 8 bytes), Strings, and references
// (Objects and arrays). Operands are slot numbers in the running frame's banks; the main
// program's frame is the global frame, which procedures reach through the GET/SET forms.
#include "framework/zuscript/ZuHostClass.h"

#include <QString>
#include <cstdint>
#include <vector>

#define ZU_OPCODES(X)                                                                                    \
    X(Nop) X(LoadI) X(LoadD) X(LoadS) X(LoadNil) X(MovN) X(MovS) X(MovR)                                 \
    X(GetGN) X(GetGS) X(GetGR) X(SetGN) X(SetGS) X(SetGR) X(I2D) X(D2I)                                  \
    X(AddI) X(SubI) X(MulI) X(NegI) X(IDiv) X(ModI) X(AddIK) X(SubIK) X(MulIK) X(ModIK)                  \
    X(AddD) X(SubD) X(MulD) X(DivD) X(NegD)                                                              \
    X(EqI) X(NeI) X(LtI) X(LeI) X(GtI) X(GeI) X(EqD) X(NeD) X(LtD) X(LeD) X(GtD) X(GeD)                  \
    X(EqS) X(NeS) X(LtS) X(LeS) X(GtS) X(GeS) X(EqR) X(NeR) X(Not) X(Xor)                                \
    X(AddS) X(AppendS)                                                                                   \
    X(Jmp) X(JmpBack) X(JmpF) X(JmpT)                                                                    \
    X(JLtI) X(JLeI) X(JGtI) X(JGeI) X(JEqI) X(JNeI)                                                      \
    X(ForPrepI) X(ForLoopI) X(ForPrepD) X(ForLoopD) X(ForPrepIG) X(ForLoopIG) X(ForPrepDG) X(ForLoopDG)  \
    X(Dim) X(LdElI) X(LdElB) X(LdElD) X(LdElS) X(LdElR) X(StElI) X(StElB) X(StElD) X(StElS) X(StElR)     \
    X(Call) X(Ret) X(Host) X(End) X(StepZero)

enum ZuOpcode : uint16_t {
#define ZU_ENUM(name) ZuOp##name,
    ZU_OPCODES(ZU_ENUM)
#undef ZU_ENUM
    ZuOpCount
};

struct ZuIns {
    uint16_t op = ZuOpNop;
    int32_t a = 0, b = 0, c = 0, d = 0;
};

// Slot banks.
enum ZuBank : uint8_t { ZuBankNum, ZuBankStr, ZuBankRef };

inline ZuBank ZuBankOf(ZuType t, bool array = false) {
    if (array || t == ZuType::Object) return ZuBankRef;
    if (t == ZuType::String) return ZuBankStr;
    return ZuBankNum;
}

struct ZuMove {
    ZuBank bank;
    int32_t from, to;
};

struct ZuProc {
    QString name;
    int entry = 0;
    int sizes[3] = {0, 0, 0};
    int paramCount = 0;
    ZuType result = ZuType::None;
    int resultSlot = -1;  // in the bank of the result type
};

// A script call: arguments copied into the callee's parameter slots, ByRef ones and the result
// copied back when it returns.
struct ZuCallSite {
    int proc = 0;
    std::vector<ZuMove> in;   // caller slot -> callee slot
    std::vector<ZuMove> out;  // callee slot -> caller slot
    int resultTo = -1;
};

struct ZuHostArg {
    ZuBank bank;
    ZuType type;
    int32_t slot;
    bool writeBack;
};

// A member or built-in call: the chosen overload, bound once at compile time.
struct ZuHostSite {
    const ZuOverload* overload = nullptr;
    bool builtin = false;
    std::vector<ZuHostArg> args;
    ZuType result = ZuType::None;
    int32_t resultTo = -1;
};

struct ZuProgram {
    std::vector<ZuIns> code;
    std::vector<int> lines;  // source line of each instruction
    std::vector<double> doubles;
    std::vector<QString> strings;
    std::vector<ZuProc> procs;  // procs[0] is the main program
    std::vector<ZuCallSite> calls;
    std::vector<ZuHostSite> hosts;
    int maxHostArgs = 0;
};
