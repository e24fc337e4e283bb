#pragma once
// The transitions the slide show offers: the 133 SMPTE wipe codes in four families (edge wipes,
// iris shapes, clock sweeps and block matrices), grouped as the settings window lists them, with
// each row's label. One table serves the wipe renderer (QTEffectSequence) and the lists.
//
// Codes: 0 none, 1000 cross-fade, the catalogue's wipe codes, 409 a random wipe of the whole
// catalogue and 501 to 504 a random wipe of one family (edge, iris, clock, matrix).
// Any thread; the table is constant.
#include <QString>

#include <cstdint>
#include <vector>

namespace TransitionCatalogue {

constexpr int32_t kNone = 0;
constexpr int32_t kCrossFade = 1000;
constexpr int32_t kRandomAny = 409;
constexpr int32_t kRandomFamilyFirst = 501;  // 501 edge, 502 iris, 503 clock, 504 matrix

struct Variant {
    QString label;
    int32_t code;
};
struct Group {
    QString label;  // ends with ":"
    std::vector<Variant> variants;
};
struct Family {
    QString label;        // "Wipe:", "Iris:", "Radial:", "Matrix:"
    int32_t randomCode;   // 501 .. 504
    std::vector<Group> groups;
};

// The four families in list order.
const std::vector<Family>& Families();
// Every wipe code of the catalogue, in list order (133).
const std::vector<int32_t>& AllCodes();
bool IsWipeCode(int32_t code);
// The family index (0..3) of a wipe code or of a family's random code; -1 for others.
int FamilyOfCode(int32_t code);
// A wipe code for a random code (409: any, 501..504: that family), picked with the given value
// (any non-negative number, e.g. from a random generator); other codes come back unchanged.
int32_t ResolveRandom(int32_t code, uint32_t pick);

}  // namespace TransitionCatalogue
