/*
 * Does the arithmetic of an index range with both ends included; the count is worked out from the
 * two ends on request, never stored.
 */
#include "foundation/KiriRange.h"

namespace {
// Index sums wrap in 32 bits; the arithmetic runs unsigned so that it is defined.
int32_t Wrap(int64_t v) {
    // Keeps the low 32 bits: 2147483648 comes back as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}
}  // namespace

KiriRange::KiriRange(int32_t startPos, int32_t endPos) : StartPos(startPos), EndPos(endPos) {}

KiriRange::KiriRange(const Coodinates::sRange& range) : StartPos(range.Start) {
    SetLength(range.Length);
}

int32_t KiriRange::Length() const {
    return Wrap(int64_t(EndPos) - StartPos + 1);
}

void KiriRange::SetLength(int32_t n) {
    // With StartPos 3, n = 5 gives EndPos 7 and n = 0 gives 2, the empty range. StartPos must
    // already be set.
    EndPos = Wrap(int64_t(StartPos) + n - 1);
}

bool KiriRange::Equals(const KiriRange* other) const {
    if (!other) return false;
    if (other == this) return true;
    return StartPos == other->StartPos && EndPos == other->EndPos;
}

bool KiriRange::Content(const KiriRange* other) const {
    if (!other) return true;
    // Only the ends are compared, so the position of an empty range counts too: [8, 7] is inside
    // [3, 7], [0, -1] is not.
    return StartPos <= other->StartPos && other->EndPos <= EndPos;
}

QString KiriRange::ToString() const {
    return QStringLiteral("[Range start=%1 ,end=%2]").arg(StartPos).arg(EndPos);
}

std::shared_ptr<KiriRange> KiriRange::Clone() const {
    return std::make_shared<KiriRange>(StartPos, EndPos);
}

Coodinates::sRange KiriRange::Range() const {
    Coodinates::sRange r;
    r.Start = StartPos;
    r.Length = Length();
    return r;
}
