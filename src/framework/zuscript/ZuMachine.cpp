/*
 * Runs compiled bytecode over three slot stacks: numbers, texts and references. Run puts the main
 * program's frame at the bottom, then counts, fetches and executes instructions until the program
 * ends, fails or is cancelled, with a called procedure's frame placed directly above its caller's.
 * HostCall carries slot values into a member or built-in and brings ByRef arguments and the result
 * back. Steps and memory come out of the chain's account: Run works on a local step count that it
 * hands over around host calls, and Grow charges the stacks before resizing them. Resizing moves
 * the stacks, so the bank pointers must be refreshed after it.
 */
#include "framework/zuscript/ZuMachine.h"

#include "framework/Exceptions.h"
#include "framework/Format.h"
#include "framework/TsanAnnotations.h"
#include "framework/zuscript/ZuScript.h"

#include <QCoreApplication>
#include <QThread>
#include <cmath>
#include <exception>

namespace {
// Counts the saved caller frames; the main program has none, so 256 nested calls fit and the next
// one fails with ZuR_Depth.
constexpr int kMaxCallDepth = 256;
// Dim charges 8 bytes an element, so an array at this limit costs 536,870,912 bytes before any
// text is stored in it.
constexpr int64_t kMaxElements = 67'108'864;

// Keeps the low 32 bits, so Integer arithmetic wraps around: 2147483647 + 1 is computed in 64 bits
// as 2147483648 and comes back as -2147483648.
inline int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
// Clamps instead of wrapping. The Integer For loop uses it for the counter's final value, which
// may lie just past the 32-bit range.
inline int32_t Saturate64(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}
}  // namespace

// The chain must not be null, as it is dereferenced here. m_chain refers into what m_chainOwner
// keeps alive, so m_chainOwner has to stay declared before it.
ZuMachine::ZuMachine(ZuScript& engine, const ZuProgram& program, Object* context, std::shared_ptr<ZuRunChain> chain)
    : m_engine(engine), m_program(program), m_context(context), m_chainOwner(std::move(chain)), m_chain(*m_chainOwner) {
    // Sized once for the widest host call of the program, because m_frame.args keeps a raw pointer
    // into this vector and a later resize would leave it dangling.
    m_args.resize(size_t(std::max(1, program.maxHostArgs)));
    m_frame.args = m_args.data();
    m_frame.engine = &engine;
    m_frame.chain = &m_chain;
}

// Works out the cost first, charges it, and only then resizes. With 80 number slots and a need of
// 90, it first tries 160 slots (640 bytes more); if the cap refuses that, it tries exactly 90 (80
// bytes more). Pointers into the stacks are invalid after a growth, so the caller must fetch them
// again.
bool ZuMachine::Grow(size_t nums, size_t strs, size_t refs) {
    // The slot stacks count to the memory account as they grow (doubling, else to the need).
    auto bytes = [&](bool doubling) {
        // A stack that is already large enough costs nothing, so a call short of one bank pays for
        // that bank alone.
        auto more = [doubling](size_t have, size_t need, size_t each) -> int64_t {
            if (have >= need) return 0;
            return int64_t((doubling ? std::max(need, have * 2) : need) - have) * int64_t(each);
        };
        return more(m_nums.size(), nums, sizeof(Num)) + more(m_strs.size(), strs, sizeof(QString)) +
               more(m_refs.size(), refs, sizeof(ObjectPtr));
    };
    bool doubling = true;
    if (!Hold(bytes(true))) {
        doubling = false;
        if (!Hold(bytes(false))) return false;
    }
    // Must pick the same new size as the cost calculation above, or the account would no longer
    // match what the stacks hold.
    auto grow = [doubling](auto& stack, size_t need) {
        if (stack.size() < need) stack.resize(doubling ? std::max(need, stack.size() * 2) : need);
    };
    grow(m_nums, nums);
    grow(m_strs, strs);
    grow(m_refs, refs);
    return true;
}

// Copies the argument slots into m_args, invokes the bound overload, then copies the write-back
// arguments and the result into the slots. Returns 0 or a run-time error code; a code that comes
// from an exception also sets m_message.
int ZuMachine::HostCall(const ZuHostSite& site, Num* N, QString* S, ObjectPtr* R) {
    ZuCallFrame& f = m_frame;
    const size_t n = site.args.size();
    for (size_t k = 0; k < n; ++k) {
        const ZuHostArg& a = site.args[k];
        switch (a.bank) {
        // Copies all 8 bytes whatever the number type is, so Integer, Double, Boolean and Color
        // need no separate cases.
        case ZuBankNum: m_args[k].raw = N[a.slot].l; break;
        case ZuBankStr: m_args[k].s = S[a.slot]; break;
        case ZuBankRef: m_args[k].o = R[a.slot]; break;
        }
    }
    f.count = int(n);
    // The frame is reused by each host call. Without this reset, Run would bill the previous
    // call's extra charge again.
    f.charge = 0;
    f.result.raw = 0;
    // Drops the previous call's text or object, so a member that sets no result yields an empty
    // one and not a stale value.
    if (site.result == ZuType::String) f.result.s = QString();
    else if (site.result == ZuType::Object) f.result.o.reset();
    const ZuOverload& o = *site.overload;
    // Built-ins get no context object; members get the one the machine was created with.
    Object* context = site.builtin ? nullptr : m_context;
    int code = 0;
    try {
        QCoreApplication* app = QCoreApplication::instance();
        // Stays empty when the member may run on any thread, when there is no application, or when
        // this is already its thread; the member is then invoked directly.
        ZuScript::MainThreadCall hop;
        if (o.mainThread && app && QThread::currentThread() != app->thread())
            hop = ZuScript::MainThreadHook().Get();
        if (hop) {
            // The hand-over goes through Qt's event queue, which the thread sanitizer cannot
            // see: mark it both ways.
            std::exception_ptr failure;
            TsanAnnotations::Release(&f);
            // The callable captures locals by reference and its outcome is read right after, so
            // the hook must not return before the callable has run.
            hop([&] {
                TsanAnnotations::Acquire(&f);
                try {
                    o.invoke(context, f);
                } catch (...) {
                    // The exception is carried back by hand and rethrown on the calling thread, so
                    // the handlers below treat a handed-over call like a direct one.
                    failure = std::current_exception();
                }
                TsanAnnotations::Release(&f);
            });
            TsanAnnotations::Acquire(&f);
            if (failure) std::rethrow_exception(failure);
        } else {
            o.invoke(context, f);
        }
    } catch (const ZuRuntimeError& e) {
        // A ZuRuntimeError keeps its own code; the other exceptions are reported as ZuR_Host with
        // whatever text they offer.
        code = e.Code();
        m_message = e.Detail();
    } catch (const RuntimeException& e) {
        code = ZuR_Host;
        m_message = e.Message();
    } catch (const std::exception& e) {
        code = ZuR_Host;
        m_message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        code = ZuR_Host;
        m_message.clear();
    }
    // A failed member writes nothing back: ByRef variables and the result slot keep the values
    // they had before the call.
    if (code) return code;
    for (size_t k = 0; k < n; ++k) {
        const ZuHostArg& a = site.args[k];
        if (!a.writeBack) continue;
        switch (a.bank) {
        case ZuBankNum: N[a.slot].l = m_args[k].raw; break;
        case ZuBankStr:
            if (!HoldText(S[a.slot].size(), m_args[k].s.size())) return ZuR_Memory;
            S[a.slot] = m_args[k].s;
            break;
        case ZuBankRef: R[a.slot] = m_args[k].o; break;
        }
    }
    // A negative slot means the script does not use the result.
    if (site.resultTo >= 0) {
        switch (ZuBankOf(site.result)) {
        case ZuBankNum:
            // The result is read through the field of its type, and a Boolean is normalised to 0
            // or 1, the form that the comparison instructions also produce.
            if (site.result == ZuType::Double) N[site.resultTo].d = f.result.d;
            else if (site.result == ZuType::Boolean) N[site.resultTo].i = f.result.b ? 1 : 0;
            else N[site.resultTo].i = f.result.i;
            break;
        case ZuBankStr:
            if (f.result.s.size() > kZuMaxStringLength) return ZuR_StringLength;
            if (!HoldText(S[site.resultTo].size(), f.result.s.size())) return ZuR_Memory;
            S[site.resultTo] = f.result.s;
            break;
        case ZuBankRef: R[site.resultTo] = f.result.o; break;
        }
    }
    return 0;
}

// Executes the program from procs[0]. On failure the error code is returned and m_errorLine names
// the source line; m_message is filled from exceptions thrown by host calls.
int ZuMachine::Run() {
    const ZuProgram& P = m_program;
    const ZuIns* const code = P.code.data();
    const ZuProc& main = P.procs[0];
    // The slack of 64, 16 and 16 slots lets small procedures be called without growing the stacks.
    // On refusal nothing has been charged yet, so returning directly skips no clean-up.
    if (!Grow(size_t(main.sizes[0]) + 64, size_t(main.sizes[1]) + 16, size_t(main.sizes[2]) + 16)) {
        m_errorLine = 0;
        return ZuR_Memory;
    }
    Num* G = m_nums.data();
    QString* GS = m_strs.data();
    ObjectPtr* GR = m_refs.data();
    Num* N = G;
    QString* S = GS;
    ObjectPtr* R = GR;
    // Frame starts are kept as offsets and not as pointers, so they stay valid when Grow moves the
    // stacks.
    int base[3] = {0, 0, 0};
    int curProc = 0;
    m_frames.clear();
    // Room for the deepest permitted nesting, so pushing a frame does not reallocate during the
    // run.
    m_frames.reserve(kMaxCallDepth + 1);
    // A local copy, decremented once per instruction and further for bulk work. It must be written
    // back wherever other code may read the chain's count.
    int64_t steps = m_chain.stepsLeft;
    const ZuIns* ip = code + main.entry;
    const ZuIns* ins = nullptr;
    int result = 0;

    // Refreshes the bank pointers after the stacks grew.
    auto rebase = [&] {
        G = m_nums.data();
        GS = m_strs.data();
        GR = m_refs.data();
        N = G + base[0];
        S = GS + base[1];
        R = GR + base[2];
    };
    // Only records the code and the line of the current instruction; it does not stop the loop, so
    // each use is followed by a jump to the end of the run.
    auto fail = [&](int errorCode) {
        result = errorCode;
        m_errorLine = P.lines[size_t(ins - code)];
    };

#if defined(__GNUC__)
// Table and opcode enum are generated from the same list, so an opcode is directly its label's
// index. An opcode added to the list needs a CASE here, or this table names a label that does not
// exist.
#define ZU_LABEL(name) &&L_##name,
    static const void* const labels[] = {ZU_OPCODES(ZU_LABEL)};
#undef ZU_LABEL
#define CASE(name) L_##name:
// Spends the step before fetching: with 3 steps left three instructions run and the fourth is
// refused. At that point ip still names the refused instruction while ins names the one before it.
#define NEXT()                                   \
    do {                                         \
        if (__builtin_expect(--steps < 0, 0))    \
            goto out_of_steps;                   \
        ins = ip++;                              \
        goto *labels[ins->op];                   \
    } while (0)
    NEXT();
#else
#define CASE(name) case ZuOp##name:
#define NEXT() goto next
next:
    if (--steps < 0) goto out_of_steps;
    ins = ip++;
    switch (ins->op) {
#endif

// Stores a text into a String slot, its growth charged to the account (R7 beyond the cap).
#define ZU_SET_S(dst, src)                                                  \
    {                                                                       \
        QString& to_ = (dst);                                               \
        const QString& from_ = (src);                                       \
        if (!HoldText(to_.size(), from_.size())) { fail(ZuR_Memory); goto done; } \
        to_ = from_;                                                        \
    }

    CASE(Nop) NEXT();
    CASE(LoadI) N[ins->a].i = ins->b; NEXT();
    CASE(LoadD) N[ins->a].d = P.doubles[size_t(ins->b)]; NEXT();
    CASE(LoadS) ZU_SET_S(S[ins->a], P.strings[size_t(ins->b)]) NEXT();
    CASE(LoadNil) R[ins->a].reset(); NEXT();
    CASE(MovN) N[ins->a] = N[ins->b]; NEXT();
    CASE(MovS) ZU_SET_S(S[ins->a], S[ins->b]) NEXT();
    CASE(MovR) R[ins->a] = R[ins->b]; NEXT();
    // The GetG and SetG forms reach the main program's frame at the bottom of the stacks; in the
    // main program itself G and N are the same.
    CASE(GetGN) N[ins->a] = G[ins->b]; NEXT();
    CASE(GetGS) ZU_SET_S(S[ins->a], GS[ins->b]) NEXT();
    CASE(GetGR) R[ins->a] = GR[ins->b]; NEXT();
    CASE(SetGN) G[ins->a] = N[ins->b]; NEXT();
    CASE(SetGS) ZU_SET_S(GS[ins->a], S[ins->b]) NEXT();
    CASE(SetGR) GR[ins->a] = R[ins->b]; NEXT();
    CASE(I2D) N[ins->a].d = double(N[ins->b].i); NEXT();
    CASE(D2I) N[ins->a].i = SaturatedInt32(N[ins->b].d); NEXT();
    CASE(AddI) N[ins->a].i = Wrap(int64_t(N[ins->b].i) + N[ins->c].i); NEXT();
    CASE(SubI) N[ins->a].i = Wrap(int64_t(N[ins->b].i) - N[ins->c].i); NEXT();
    CASE(MulI) N[ins->a].i = Wrap(int64_t(N[ins->b].i) * N[ins->c].i); NEXT();
    // Negating -2147483648 has no 32-bit result; the 64-bit step and the wrap give -2147483648
    // again.
    CASE(NegI) N[ins->a].i = Wrap(-int64_t(N[ins->b].i)); NEXT();
    // Divides in 64 bits because -2147483648 / -1 overflows 32 bits; the wrap turns it back into
    // -2147483648. The quotient is cut toward zero, so -7 / 2 gives -3.
    CASE(IDiv) {
        const int32_t d = N[ins->c].i;
        if (d == 0) { fail(ZuR_DivideByZero); goto done; }
        N[ins->a].i = Wrap(int64_t(N[ins->b].i) / d);
        NEXT();
    }
    // The 64-bit operand avoids the same overflow for a divisor of -1. The remainder takes the
    // dividend's sign: -7 and 3 give -1.
    CASE(ModI) {
        const int32_t d = N[ins->c].i;
        if (d == 0) { fail(ZuR_DivideByZero); goto done; }
        N[ins->a].i = int32_t(int64_t(N[ins->b].i) % d);
        NEXT();
    }
    // In the K forms c is the constant itself and not a slot number.
    CASE(AddIK) N[ins->a].i = Wrap(int64_t(N[ins->b].i) + ins->c); NEXT();
    CASE(SubIK) N[ins->a].i = Wrap(int64_t(N[ins->b].i) - ins->c); NEXT();
    CASE(MulIK) N[ins->a].i = Wrap(int64_t(N[ins->b].i) * ins->c); NEXT();
    // Has no zero test, unlike ModI, so this form may only be emitted for a nonzero constant.
    CASE(ModIK) N[ins->a].i = int32_t(int64_t(N[ins->b].i) % ins->c); NEXT();
    CASE(AddD) N[ins->a].d = N[ins->b].d + N[ins->c].d; NEXT();
    CASE(SubD) N[ins->a].d = N[ins->b].d - N[ins->c].d; NEXT();
    CASE(MulD) N[ins->a].d = N[ins->b].d * N[ins->c].d; NEXT();
    // Raises no error on a zero divisor; the result is then an infinity or NaN, unlike the Integer
    // division.
    CASE(DivD) N[ins->a].d = N[ins->b].d / N[ins->c].d; NEXT();
    CASE(NegD) N[ins->a].d = -N[ins->b].d; NEXT();
    CASE(EqI) N[ins->a].i = N[ins->b].i == N[ins->c].i; NEXT();
    CASE(NeI) N[ins->a].i = N[ins->b].i != N[ins->c].i; NEXT();
    CASE(LtI) N[ins->a].i = N[ins->b].i < N[ins->c].i; NEXT();
    CASE(LeI) N[ins->a].i = N[ins->b].i <= N[ins->c].i; NEXT();
    CASE(GtI) N[ins->a].i = N[ins->b].i > N[ins->c].i; NEXT();
    CASE(GeI) N[ins->a].i = N[ins->b].i >= N[ins->c].i; NEXT();
    // Double comparisons follow the NaN rules: with a NaN on either side only NeD yields 1.
    CASE(EqD) N[ins->a].i = N[ins->b].d == N[ins->c].d; NEXT();
    CASE(NeD) N[ins->a].i = N[ins->b].d != N[ins->c].d; NEXT();
    CASE(LtD) N[ins->a].i = N[ins->b].d < N[ins->c].d; NEXT();
    CASE(LeD) N[ins->a].i = N[ins->b].d <= N[ins->c].d; NEXT();
    CASE(GtD) N[ins->a].i = N[ins->b].d > N[ins->c].d; NEXT();
    CASE(GeD) N[ins->a].i = N[ins->b].d >= N[ins->c].d; NEXT();
    // Texts compare without regard to case, for ordering as well as equality: "ABC" equals "abc".
    CASE(EqS) N[ins->a].i = S[ins->b].compare(S[ins->c], Qt::CaseInsensitive) == 0; NEXT();
    CASE(NeS) N[ins->a].i = S[ins->b].compare(S[ins->c], Qt::CaseInsensitive) != 0; NEXT();
    CASE(LtS) N[ins->a].i = S[ins->b].compare(S[ins->c], Qt::CaseInsensitive) < 0; NEXT();
    CASE(LeS) N[ins->a].i = S[ins->b].compare(S[ins->c], Qt::CaseInsensitive) <= 0; NEXT();
    CASE(GtS) N[ins->a].i = S[ins->b].compare(S[ins->c], Qt::CaseInsensitive) > 0; NEXT();
    CASE(GeS) N[ins->a].i = S[ins->b].compare(S[ins->c], Qt::CaseInsensitive) >= 0; NEXT();
    // Compares identity: two references are equal when they point at the same object, or when both
    // are empty.
    CASE(EqR) N[ins->a].i = R[ins->b].get() == R[ins->c].get(); NEXT();
    CASE(NeR) N[ins->a].i = R[ins->b].get() != R[ins->c].get(); NEXT();
    CASE(Not) N[ins->a].i = !N[ins->b].i; NEXT();
    // Both sides are reduced to true or false first, so 2 Xor 1 gives 0.
    CASE(Xor) N[ins->a].i = (N[ins->b].i != 0) != (N[ins->c].i != 0); NEXT();
    // Length and memory are checked before the text is built, so a refused concatenation leaves
    // the target as it was.
    CASE(AddS) {
        QString& out = S[ins->a];
        const qsizetype length = S[ins->b].size() + S[ins->c].size();
        if (length > kZuMaxStringLength) { fail(ZuR_StringLength); goto done; }
        if (!HoldText(out.size(), length)) { fail(ZuR_Memory); goto done; }
        // Appending in place spares copying the left text when the target is also the left
        // operand.
        if (ins->a == ins->b) out.append(S[ins->c]);
        else out = S[ins->b] + S[ins->c];
        // Long texts cost extra steps, one per 16 units: a result of 1600 units costs 100 on top
        // of the instruction's own.
        steps -= length >> 4;
        NEXT();
    }
    // Joins a temporary and a right operand without copying the left text. The three slots must
    // differ, since the target is overwritten before the right operand is read. Both the target's
    // and the temporary's old texts are credited: with 10 and 10 units replaced by a result of 12,
    // 16 bytes are given back.
    CASE(AppendS) {
        const qsizetype length = S[ins->b].size() + S[ins->c].size();
        if (length > kZuMaxStringLength) { fail(ZuR_StringLength); goto done; }
        // The left temporary's text moves to the target and the temporary ends empty.
        if (!HoldText(S[ins->a].size() + S[ins->b].size(), length)) { fail(ZuR_Memory); goto done; }
        S[ins->a] = std::move(S[ins->b]);
        S[ins->a].append(S[ins->c]);
        // A move may leave text behind in its source; emptying the slot makes it match what was
        // charged.
        S[ins->b] = QString();
        // Only the right text was copied, so only its length is billed.
        steps -= S[ins->c].size() >> 4;
        NEXT();
    }
    CASE(Jmp) ip = code + ins->a; NEXT();
    // Backward jumps poll for cancellation, so a loop built from them can be stopped; the plain
    // forward form skips the check.
    CASE(JmpBack) {
        if (m_chain.Cancelled()) goto cancelled;
        ip = code + ins->a;
        NEXT();
    }
    CASE(JmpF) if (!N[ins->a].i) ip = code + ins->d; NEXT();
    CASE(JmpT) if (N[ins->a].i) ip = code + ins->d; NEXT();
    // The fused jumps leave a loop or skip a branch when the comparison fails.
    CASE(JLtI) if (N[ins->a].i < N[ins->b].i) ip = code + ins->d; NEXT();
    CASE(JLeI) if (N[ins->a].i <= N[ins->b].i) ip = code + ins->d; NEXT();
    CASE(JGtI) if (N[ins->a].i > N[ins->b].i) ip = code + ins->d; NEXT();
    CASE(JGeI) if (N[ins->a].i >= N[ins->b].i) ip = code + ins->d; NEXT();
    CASE(JEqI) if (N[ins->a].i == N[ins->b].i) ip = code + ins->d; NEXT();
    CASE(JNeI) if (N[ins->a].i != N[ins->b].i) ip = code + ins->d; NEXT();

// Runs once before the loop and jumps past it when no pass is due: 5 To 1 with step 1 is skipped,
// with step -1 it is entered. A zero step is refused here, so the loop instruction need not test
// for it.
#define ZU_FOR_PREP_I(V)                                                        \
    {                                                                           \
        const int32_t step = N[ins->c].i, limit = N[ins->b].i, v = V[ins->a].i; \
        if (step == 0) { fail(ZuR_StepZero); goto done; }                       \
        if (step > 0 ? v > limit : v < limit) ip = code + ins->d;               \
        NEXT();                                                                 \
    }
// Advances the counter and repeats while it is within the limit. From 1 to 10 by 3 the passes see
// 1, 4, 7 and 10, and the counter ends at 13. The sum is taken in 64 bits: with a limit of
// 2147483647 a 32-bit counter would wrap and never leave; here it ends, clamped to 2147483647.
#define ZU_FOR_LOOP_I(V)                                                   \
    {                                                                      \
        const int32_t step = N[ins->c].i, limit = N[ins->b].i;             \
        const int64_t next = int64_t(V[ins->a].i) + step;                  \
        if (step > 0 ? next <= limit : next >= limit) {                    \
            V[ins->a].i = int32_t(next);                                   \
            if (m_chain.Cancelled()) goto cancelled;                       \
            ip = code + ins->d;                                            \
        } else {                                                           \
            V[ins->a].i = Saturate64(next);                                \
        }                                                                  \
        NEXT();                                                            \
    }
// The test is written as a negated "within the limit", so a NaN start or limit skips the loop.
#define ZU_FOR_PREP_D(V)                                                        \
    {                                                                           \
        const double step = N[ins->c].d, limit = N[ins->b].d, v = V[ins->a].d;  \
        if (step == 0) { fail(ZuR_StepZero); goto done; }                       \
        if (!(step > 0 ? v <= limit : v >= limit)) ip = code + ins->d;          \
        NEXT();                                                                 \
    }
// The counter is stored before the test, so after the loop it holds the first value past the
// limit.
#define ZU_FOR_LOOP_D(V)                                        \
    {                                                           \
        const double step = N[ins->c].d, limit = N[ins->b].d;   \
        const double next = V[ins->a].d + step;                 \
        V[ins->a].d = next;                                     \
        if (step > 0 ? next <= limit : next >= limit) {         \
            if (m_chain.Cancelled()) goto cancelled;            \
            ip = code + ins->d;                                 \
        }                                                       \
        NEXT();                                                 \
    }
    // The forms ending in G keep their counter in the global frame, while limit and step still
    // come from the running frame.
    CASE(ForPrepI) ZU_FOR_PREP_I(N)
    CASE(ForLoopI) ZU_FOR_LOOP_I(N)
    CASE(ForPrepD) ZU_FOR_PREP_D(N)
    CASE(ForLoopD) ZU_FOR_LOOP_D(N)
    CASE(ForPrepIG) ZU_FOR_PREP_I(G)
    CASE(ForLoopIG) ZU_FOR_LOOP_I(G)
    CASE(ForPrepDG) ZU_FOR_PREP_D(G)
    CASE(ForLoopDG) ZU_FOR_LOOP_D(G)

    CASE(Dim) {
        // A negative third operand marks a one-dimensional array. Bounds are inclusive and start
        // at 0: bounds 4 and 2 give 5 * 3 = 15 elements, and a bound of -1 gives an empty array.
        const bool two = ins->c >= 0;
        const int64_t b1 = N[ins->b].i;
        const int64_t b2 = two ? N[ins->c].i : 0;
        if (b1 < -1 || b2 < -1) { fail(ZuR_ArraySize); goto done; }
        // Each factor is at most 2^31, so the product fits in 64 bits and can be compared with the
        // limit afterwards.
        const int64_t count = (b1 + 1) * (b2 + 1);
        if (count > kMaxElements) { fail(ZuR_ArraySize); goto done; }
        // The slot lets go of its old array before the new one is charged, so a refused charge
        // leaves the slot empty.
        R[ins->a].reset();
        if (!m_chain.Charge(count * 8)) { fail(ZuR_Memory); goto done; }
        steps -= count >> 4;
        R[ins->a] = std::make_shared<ZuArray>(ZuType(ins->d), int32_t(b1 + 1), int32_t(b2 + 1), two, m_chainOwner);
        NEXT();
    }

// Finds the array and the flat position for the element instructions; it declares arr and at,
// hence the braces around each use. The unsigned comparison catches negative indexes too, as -1
// becomes 4294967295. Two dimensions are laid out row by row: with n2 = 3, element (2, 1) is at 2
// * 3 + 1 = 7. An empty slot fails like a bad index.
#define ZU_ELEMENT(arrSlot, i1, i2)                                                       \
    ZuArray* arr = static_cast<ZuArray*>(R[arrSlot].get());                               \
    size_t at;                                                                            \
    {                                                                                     \
        if (!arr) { fail(ZuR_Index); goto done; }                                         \
        const uint32_t x = uint32_t(N[i1].i);                                             \
        if (x >= uint32_t(arr->n1)) { fail(ZuR_Index); goto done; }                       \
        if ((i2) >= 0) {                                                                  \
            const uint32_t y = uint32_t(N[i2].i);                                         \
            if (y >= uint32_t(arr->n2)) { fail(ZuR_Index); goto done; }                   \
            at = size_t(x) * size_t(arr->n2) + y;                                         \
        } else {                                                                          \
            at = x;                                                                       \
        }                                                                                 \
    }
    CASE(LdElI) { ZU_ELEMENT(ins->b, ins->c, ins->d) N[ins->a].i = arr->ints[at]; NEXT(); }
    CASE(LdElB) { ZU_ELEMENT(ins->b, ins->c, ins->d) N[ins->a].i = arr->bools[at]; NEXT(); }
    CASE(LdElD) { ZU_ELEMENT(ins->b, ins->c, ins->d) N[ins->a].d = arr->doubles[at]; NEXT(); }
    CASE(LdElS) { ZU_ELEMENT(ins->b, ins->c, ins->d) ZU_SET_S(S[ins->a], arr->strings[at]) NEXT(); }
    CASE(LdElR) { ZU_ELEMENT(ins->b, ins->c, ins->d) R[ins->a] = arr->objects[at]; NEXT(); }
    CASE(StElI) { ZU_ELEMENT(ins->a, ins->b, ins->c) arr->ints[at] = N[ins->d].i; NEXT(); }
    CASE(StElB) { ZU_ELEMENT(ins->a, ins->b, ins->c) arr->bools[at] = N[ins->d].i != 0; NEXT(); }
    CASE(StElD) { ZU_ELEMENT(ins->a, ins->b, ins->c) arr->doubles[at] = N[ins->d].d; NEXT(); }
    CASE(StElS) {
        ZU_ELEMENT(ins->a, ins->b, ins->c)
        // String elements are charged by their length, so a text array cannot grow unbounded.
        const int64_t delta = 2 * (int64_t(S[ins->d].size()) - arr->strings[at].size());
        // Charged to the chain directly and not through Hold, because the text belongs to the
        // array and not to a slot; m_held would otherwise give it back at the end of the run.
        if (!m_chain.Charge(delta)) { fail(ZuR_Memory); goto done; }
        arr->AddStringBytes(delta);
        arr->strings[at] = S[ins->d];
        NEXT();
    }
    CASE(StElR) { ZU_ELEMENT(ins->a, ins->b, ins->c) arr->objects[at] = R[ins->d]; NEXT(); }

    // Places the callee's frame, copies the arguments in, and only then switches the bank
    // pointers, because the copies still read the caller's slots.
    CASE(Call) {
        const ZuCallSite& site = P.calls[size_t(ins->a)];
        const ZuProc& proc = P.procs[size_t(site.proc)];
        if (m_frames.size() >= size_t(kMaxCallDepth)) { fail(ZuR_Depth); goto done; }
        if (m_chain.Cancelled()) goto cancelled;
        const ZuProc& caller = P.procs[size_t(curProc)];
        // The new frame begins right after the caller's: a caller at number slot 10 with 6 slots
        // puts its callee at 16.
        const int nb[3] = {base[0] + caller.sizes[0], base[1] + caller.sizes[1], base[2] + caller.sizes[2]};
        // Clearing the callee's frame (here and at its return) counts to the steps.
        steps -= int64_t(proc.sizes[0] + proc.sizes[1] + proc.sizes[2]) >> 4;
        if (size_t(nb[0] + proc.sizes[0]) > m_nums.size() || size_t(nb[1] + proc.sizes[1]) > m_strs.size() ||
            size_t(nb[2] + proc.sizes[2]) > m_refs.size()) {
            if (!Grow(size_t(nb[0] + proc.sizes[0]), size_t(nb[1] + proc.sizes[1]), size_t(nb[2] + proc.sizes[2]))) {
                fail(ZuR_Memory);
                goto done;
            }
            // Must come before any slot is touched, as Grow may have moved all three stacks.
            rebase();
        }
        Num* CN = G + nb[0];
        // Only numbers need clearing: texts and references above the running frame are already
        // empty, either new or emptied by Ret.
        std::fill(CN, CN + proc.sizes[0], Num{0});
        QString* CS = GS + nb[1];
        ObjectPtr* CR = GR + nb[2];
        for (const ZuMove& m : site.in) {
            switch (m.bank) {
            case ZuBankNum: CN[m.to] = N[m.from]; break;
            case ZuBankStr: ZU_SET_S(CS[m.to], S[m.from]) break;
            case ZuBankRef: CR[m.to] = R[m.from]; break;
            }
        }
        // ip has already moved past the call, so it is the address at which the caller resumes.
        m_frames.push_back(Frame{ip, curProc, {base[0], base[1], base[2]}, &site});
        base[0] = nb[0];
        base[1] = nb[1];
        base[2] = nb[2];
        N = CN;
        S = CS;
        R = CR;
        curProc = site.proc;
        ip = code + proc.entry;
        NEXT();
    }
    // Copies ByRef values and the result to the caller, empties the callee's frame, and restores
    // the state that Call saved.
    CASE(Ret) {
        // Taken by value, since the entry is removed before its fields are used.
        const Frame fr = m_frames.back();
        m_frames.pop_back();
        const ZuProc& proc = P.procs[size_t(curProc)];
        Num* PN = G + fr.base[0];
        QString* PS = GS + fr.base[1];
        ObjectPtr* PR = GR + fr.base[2];
        const ZuCallSite& site = *fr.site;
        for (const ZuMove& m : site.out) {
            switch (m.bank) {
            case ZuBankNum: PN[m.to] = N[m.from]; break;
            case ZuBankStr: ZU_SET_S(PS[m.to], S[m.from]) break;
            case ZuBankRef: PR[m.to] = R[m.from]; break;
            }
        }
        // The result goes after the ByRef copies, so it wins if both name the same caller slot.
        if (site.resultTo >= 0) {
            switch (ZuBankOf(proc.result)) {
            case ZuBankNum: PN[site.resultTo] = N[proc.resultSlot]; break;
            // Moved and not copied, because the callee's slot is emptied just below.
            case ZuBankStr: PS[site.resultTo] = std::move(S[proc.resultSlot]); break;
            case ZuBankRef: PR[site.resultTo] = std::move(R[proc.resultSlot]); break;
            }
        }
        // The callee's texts and arrays go now, so their memory is not held past the call.
        int64_t released = 0;
        for (int k = 0; k < proc.sizes[1]; ++k) {
            released += S[k].size();
            S[k] = QString();
        }
        for (int k = 0; k < proc.sizes[2]; ++k) R[k].reset();
        // Gives back 2 bytes a unit, matching HoldText; a negative amount cannot be refused, so
        // the return value is not needed.
        if (released) Hold(-2 * released);
        curProc = fr.proc;
        base[0] = fr.base[0];
        base[1] = fr.base[1];
        base[2] = fr.base[2];
        N = PN;
        S = PS;
        R = PR;
        ip = fr.ret;
        NEXT();
    }
    CASE(Host) {
        const ZuHostSite& site = P.hosts[size_t(ins->a)];
        // The member can reach the chain through its call frame, so the count must be current
        // before the call and is read again after it.
        m_chain.stepsLeft = steps;
        const int failure = HostCall(site, N, S, R);
        // A member's extra charge only ever adds steps.
        steps = m_chain.stepsLeft - std::max<int64_t>(m_frame.charge, 0);
        // The member's own failure is reported ahead of a fatal state left on the chain.
        if (failure) { fail(failure); goto done; }
        // A negative fatal value means cancelled; a positive one is an error code, reported at the
        // line of this call.
        if (m_chain.fatal) {
            if (m_chain.fatal < 0) goto cancelled;
            fail(m_chain.fatal);
            goto done;
        }
        if (m_chain.Cancelled()) goto cancelled;
        NEXT();
    }
    // Raises the zero-step error unconditionally, with no slot to test.
    CASE(StepZero) { fail(ZuR_StepZero); goto done; }
    CASE(End) goto done;

#if !defined(__GNUC__)
    }
#endif
#undef CASE
#undef NEXT
#undef ZU_SET_S

// The local count is below zero here, by more than one after a bulk charge, so the chain is set to
// exactly 0.
out_of_steps:
    m_chain.stepsLeft = 0;
    // Taken from ip because the refused instruction was not fetched into ins; the index is clamped
    // to the last known line.
    m_errorLine = P.lines[std::min(size_t(ip - code), P.lines.size() - 1)];
    result = ZuR_Steps;
    goto finish;
cancelled:
    // A cancelled run is no error: it returns -1 and records no line.
    result = -1;
    goto finish;
done:
    m_chain.stepsLeft = steps;
// The normal end, errors in the loop, exhausted steps and cancellation all pass through here. The
// release brings m_held back to 0, since the amount held is also subtracted from itself.
finish:
    // Release what the run holds before its chain's account is read.
    Hold(-m_held);
    m_frames.clear();
    m_nums.clear();
    m_strs.clear();
    m_refs.clear();
    // The argument buffer outlives the run, so its texts and objects are dropped here; otherwise
    // the last host call's objects would stay alive as long as the machine.
    for (ZuValue& v : m_args) {
        v.s = QString();
        v.o.reset();
    }
    m_frame.result.s = QString();
    m_frame.result.o.reset();
    return result;
}
