#pragma once
// A run of item indices by its first and last index, both included. StartPos and EndPos are
// public and freely writable; an empty range has EndPos = StartPos - 1, a smaller EndPos gives a
// negative Length. Length sums wrap in 32 bits. Arguments are borrowed; null is answered as the
// methods say. Nothing raises. Not thread-safe: one thread at a time uses an object.
#include <QString>
#include <cstdint>
#include <memory>

#include "foundation/Coodinates.h"
#include "framework/Object.h"

class KiriRange : public Object {
public:
    KiriRange() = default;
    KiriRange(int32_t startPos, int32_t endPos);
    // StartPos = range.Start, EndPos = range.Start + range.Length - 1.
    explicit KiriRange(const Coodinates::sRange& range);

    QString ClassName() const override { return QStringLiteral("KiriRange"); }

    // Number of indices: EndPos - StartPos + 1.
    int32_t Length() const;
    // Moves EndPos so that the range holds n indices; StartPos stays.
    void SetLength(int32_t n);

    // Same ends; false for null, true for this same object.
    virtual bool Equals(const KiriRange* other) const;
    // True when other lies inside this range, ends included; a null other counts as inside.
    virtual bool Content(const KiriRange* other) const;
    // "[Range start=3 ,end=7]".
    virtual QString ToString() const;
    virtual std::shared_ptr<KiriRange> Clone() const;
    // First index and count.
    virtual Coodinates::sRange Range() const;

    int32_t StartPos = 0;
    int32_t EndPos = 0;
};
