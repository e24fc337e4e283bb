/*
 * Gives the script compiler a member table to resolve names against, and a run the handlers behind
 * it. Table() needs no object, while HostClass() returns the same table for a live context, so
 * both see the same members. The buffer and the size are the only state, held per object and
 * reached through the Object passed to a handler.
 */
#pragma once
// The fake context the script fuzzers compile and run against: a getter, a setter over a small
// buffer, overloads of several counts and types, a ByRef member, a field, and one that throws.
#include "framework/Exceptions.h"
#include "framework/zuscript/ZuHostClass.h"

#include <vector>

class ZuFuzzContext : public ZuContext {
public:
    // 64 cells are 8 rows of the 8 that Width answers; the % 64u in both Rof handlers must match
    // this size.
    std::vector<int32_t> buffer = std::vector<int32_t>(64);
    int32_t size = 3;

    static const ZuHostClass& Table() {
        static const ZuHostClass table = [] {
            ZuHostClass t;
            auto self = [](Object* o) -> ZuFuzzContext& { return *static_cast<ZuFuzzContext*>(o); };
            const ZuParam I{ZuType::Integer}, D{ZuType::Double}, S{ZuType::String}, C{ZuType::Color};
            t.Method(QStringLiteral("Width"), {}, ZuType::Integer, [](Object*, ZuCallFrame& f) { f.result.i = 8; });
            t.Method(QStringLiteral("Rof"), {I, I}, ZuType::Integer, [self](Object* o, ZuCallFrame& f) {
                // Unsigned arithmetic wraps, so any pair of Integers lands in 0 to 63: (1, 1)
                // gives 9, (-1, 0) gives 63.
                f.result.i = self(o).buffer[size_t((uint32_t(f.args[0].i) + 8u * uint32_t(f.args[1].i)) % 64u)];
            });
            t.Setter(QStringLiteral("Rof"), {I, I, I}, [self](Object* o, ZuCallFrame& f) {
                self(o).buffer[size_t((uint32_t(f.args[0].i) + 8u * uint32_t(f.args[1].i)) % 64u)] = f.args[2].i;
            });
            t.Method(QStringLiteral("TS_MsgBox"), {S}, ZuType::None, [](Object*, ZuCallFrame&) {});
            t.Method(QStringLiteral("DrawString"), {S, I, I}, ZuType::None, [](Object*, ZuCallFrame&) {});
            t.Method(QStringLiteral("DrawString"), {S, I, I, I}, ZuType::None, [](Object*, ZuCallFrame&) {});
            // The two F overloads mirror each other and both return their Double, so two Integers
            // match neither exactly.
            t.Method(QStringLiteral("F"), {I, D}, ZuType::Double, [](Object*, ZuCallFrame& f) { f.result.d = f.args[1].d; });
            t.Method(QStringLiteral("F"), {D, I}, ZuType::Double, [](Object*, ZuCallFrame& f) { f.result.d = f.args[0].d; });
            // Writes through the ByRef argument: 0x102030 becomes 0x112131, and a second call
            // restores it.
            t.Method(QStringLiteral("Vof"), {ZuParam{ZuType::Color, true}, D}, ZuType::None,
                     [](Object*, ZuCallFrame& f) { f.args[0].c ^= 0x010101; });
            // The charge grows with the array's length; an empty one charges 0.
            t.Method(QStringLiteral("DrawPolygon"), {ZuParam{ZuType::Integer, false, true}}, ZuType::None,
                     [](Object*, ZuCallFrame& f) { f.ChargeUnits(int64_t(f.args[0].Ints().size())); });
            // Odd numbers raise, negative ones too, since -3 % 2 is -1.
            t.Method(QStringLiteral("Boom"), {I}, ZuType::None, [](Object*, ZuCallFrame& f) {
                if (f.args[0].i % 2) throw RuntimeException(QStringLiteral("boom"));
            });
            t.Field(QStringLiteral("TextSize"), ZuType::Integer, [self](Object* o, ZuCallFrame& f) { f.result.i = self(o).size; },
                    [self](Object* o, ZuCallFrame& f) { self(o).size = f.args[0].i; });
            // The empty last argument leaves this field without a setter, unlike TextSize.
            t.Field(QStringLiteral("ForeColor"), ZuType::Color, [](Object*, ZuCallFrame& f) { f.result.c = 0x102030; }, {});
            (void)C;
            return t;
        }();
        return table;
    }
    const ZuHostClass& HostClass() const override { return Table(); }
};
