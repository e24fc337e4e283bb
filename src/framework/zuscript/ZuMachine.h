#pragma once
// The interpreter of a compiled program (ZuScript's own; not part of the engine's interface).
#include "framework/zuscript/ZuProgram.h"
#include "framework/zuscript/ZuRunChain.h"

#include <QString>
#include <memory>
#include <vector>

class ZuScript;

class ZuMachine {
public:
    ZuMachine(ZuScript& engine, const ZuProgram& program, Object* context, std::shared_ptr<ZuRunChain> chain);
    // 0 when the run ended normally, -1 when cancelled, else the run-time error code.
    int Run();
    int ErrorLine() const { return m_errorLine; }
    QString ErrorMessage() const { return m_message; }

private:
    union Num {
        int64_t l;
        int32_t i;
        double d;
    };
    struct Frame {
        const ZuIns* ret;
        int proc;
        int base[3];
        const ZuCallSite* site;
    };
    int HostCall(const ZuHostSite& site, Num* N, QString* S, ObjectPtr* R);
    // False, growing nothing, when the memory cap would be passed.
    bool Grow(size_t nums, size_t strs, size_t refs);
    // Charges bytes to the chain's account for this run (a negative count gives them back);
    // false, charging nothing, when the cap would be passed.
    bool Hold(int64_t bytes) {
        if (bytes > 0 && m_chain.memoryUsed + bytes > m_chain.memoryCap) return false;
        m_chain.memoryUsed += bytes;
        m_held += bytes;
        return true;
    }
    // A String slot that held `before` units comes to hold `after`: 2 bytes a unit.
    bool HoldText(qsizetype before, qsizetype after) { return Hold(2 * (int64_t(after) - int64_t(before))); }

    ZuScript& m_engine;
    const ZuProgram& m_program;
    Object* m_context;
    std::shared_ptr<ZuRunChain> m_chainOwner;
    ZuRunChain& m_chain;
    std::vector<Num> m_nums;
    std::vector<QString> m_strs;
    std::vector<ObjectPtr> m_refs;
    std::vector<Frame> m_frames;
    std::vector<ZuValue> m_args;
    ZuCallFrame m_frame;
    int m_errorLine = -1;
    QString m_message;
    // What the run holds of the chain's account: its slot stacks (the frames) and the texts in its
    // String slots (each slot's text counted, shared or not). Given back when the run ends.
    int64_t m_held = 0;
};
