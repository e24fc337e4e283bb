#include "imaging/JpegParallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "imaging/LargeMemory.h"

namespace JpegParallel {
namespace {

// Zigzag index -> natural (row-major) index of a coefficient in its 8 x 8 block.
constexpr int kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                              12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                              35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                              58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Entropy data above this is split into more chunks: record positions are 32-bit offsets in
// bits from their chunk's start.
constexpr uint64_t kMaxChunkBytes = 256u * 1024 * 1024;
// Residual samples are kept in sixteenths of a sample value.
constexpr float kResidualScale = 16.0f;
// A guessed decode that breaks starts again one bit further on, this many times at most.
constexpr int kMaxRestarts = 16;
// Zero bytes readable beyond the entropy data: a block is checked against the data's end once it
// is read, and the longest block (64 codes of 27 bits) plus the reader's 8-byte loads stays within.
constexpr size_t kPad = 512;
// Entropy data beyond this is refused (the files we open are far smaller).
constexpr uint64_t kMaxEntropyBytes = uint64_t(1) << 32;

// ---------------------------------------------------------------------------------------------
// Huffman tables.

constexpr int kFastBits = 10;
constexpr int kFastSize = 1 << kFastBits;

struct Huffman {
    uint16_t lut[kFastSize];  // first kFastBits bits -> (length << 8) | symbol; 0 for longer codes
    // AC only: first kFastBits bits -> (value << 8) | (run << 4) | bits used, where the code and
    // its value bits fit; value 0 is end of block (run 0) or sixteen zeros (run 15); 0 otherwise.
    int32_t fastAc[kFastSize];
    int32_t maxcode[17];
    int32_t valoff[17];
    uint8_t vals[256];
    bool present = false;
};

bool buildHuffman(const uint8_t* counts, const uint8_t* vals, int nvals, Huffman& h) {
    std::memset(h.lut, 0, sizeof h.lut);
    std::memset(h.vals, 0, sizeof h.vals);
    std::memcpy(h.vals, vals, size_t(nvals));
    int code = 0, k = 0;
    for (int l = 1; l <= 16; ++l) {
        h.valoff[l] = k - code;
        for (int i = 0; i < counts[l - 1]; ++i, ++k, ++code) {
            if (code >= (1 << l)) return false;  // over-subscribed
            if (l <= kFastBits) {
                const int first = code << (kFastBits - l), count = 1 << (kFastBits - l);
                for (int j = 0; j < count; ++j) h.lut[first + j] = uint16_t((l << 8) | vals[k]);
            }
        }
        h.maxcode[l] = counts[l - 1] ? code - 1 : -1;
        code <<= 1;
    }
    h.maxcode[0] = -1;
    h.valoff[0] = 0;
    for (int i = 0; i < kFastSize; ++i) {
        h.fastAc[i] = 0;
        const int e = h.lut[i];
        if (!e) continue;
        const int l = e >> 8, rs = e & 0xFF, run = rs >> 4, z = rs & 15;
        if (z == 0) {
            if (run == 0 || run == 15) h.fastAc[i] = (run << 4) + l;
            continue;
        }
        if (l + z > kFastBits) continue;
        const int bitsOf = (i >> (kFastBits - l - z)) & ((1 << z) - 1);
        const int v = bitsOf < (1 << (z - 1)) ? bitsOf - (1 << z) + 1 : bitsOf;
        h.fastAc[i] = v * 256 + (run << 4) + l + z;
    }
    h.present = true;
    return true;
}

inline uint64_t loadBe64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return __builtin_bswap64(w);
}

// Bits in a register, first bit highest; at least 56 valid after Refill.
struct BitReader {
    const uint8_t* base;
    const uint8_t* ptr;  // the next byte not in buf
    uint64_t buf = 0;
    unsigned cnt = 0;
    BitReader(const uint8_t* data, uint64_t pos) : base(data), ptr(data + (pos >> 3)) {
        Refill();
        Skip(unsigned(pos & 7));
    }
    void Refill() {
        buf |= loadBe64(ptr) >> cnt;
        ptr += (63 - cnt) >> 3;
        cnt |= 56;
    }
    void Skip(unsigned n) {
        buf <<= n;
        cnt -= n;
    }
    uint64_t Pos() const { return uint64_t(ptr - base) * 8 - cnt; }
};

// The symbol at the top of `w` and its code length; -1 for no code.
inline int decodeSymbol(const Huffman& h, uint64_t w, int* len) {
    const uint16_t e = h.lut[w >> (64 - kFastBits)];
    if (e) {
        *len = e >> 8;
        return e & 0xFF;
    }
    for (int l = kFastBits + 1; l <= 16; ++l) {
        const int32_t code = int32_t(w >> (64 - l));
        if (code <= h.maxcode[l]) {
            const int idx = code + h.valoff[l];
            if (idx < 0 || idx > 255) return -1;
            *len = l;
            return h.vals[idx];
        }
    }
    return -1;
}

inline int extend(uint32_t v, int s) { return v < (1u << (s - 1)) ? int(v) - (1 << s) + 1 : int(v); }

// ---------------------------------------------------------------------------------------------
// The header.

struct Component {
    int id = 0, h = 1, v = 1, tq = 0, td = 0, ta = 0;
    int n = 1;           // reduced block size (1, 2, 4 or 8)
    int fx = 1, fy = 1;  // repetition up to the output size
    int blocksW = 0, blocksH = 0;
    int planeW = 0, planeH = 0;
};

struct Frame {
    int width = 0, height = 0, nc = 0;
    Component comp[3];
    int hmax = 1, vmax = 1;
    int mcusX = 0, mcusY = 0, bpm = 1;
    int restart = 0;
    int adobeTransform = -1;
    uint16_t q[4][64] = {};  // zigzag order
    bool qset[4] = {};
    Huffman dc[4], ac[4];
    size_t scanStart = 0;
};

uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

bool parseSof(const uint8_t* s, size_t n, Frame& f) {
    if (n < 6 || s[0] != 8) return false;
    f.height = int(be16(s + 1));
    f.width = int(be16(s + 3));
    f.nc = s[5];
    if (f.width < 1 || f.height < 1 || (f.nc != 1 && f.nc != 3) || n != 6 + 3 * size_t(f.nc)) return false;
    for (int i = 0; i < f.nc; ++i) {
        Component& c = f.comp[i];
        c.id = s[6 + 3 * i];
        c.h = s[7 + 3 * i] >> 4;
        c.v = s[7 + 3 * i] & 15;
        c.tq = s[8 + 3 * i];
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.tq > 3) return false;
        for (int j = 0; j < i; ++j)
            if (f.comp[j].id == c.id) return false;
    }
    if (f.nc == 3) {
        const int h0 = f.comp[0].h, v0 = f.comp[0].v;
        const bool usual = (h0 == 1 && v0 == 1) || (h0 == 2 && v0 == 1) || (h0 == 2 && v0 == 2);
        if (!usual) return false;
        for (int i = 1; i < 3; ++i)
            if (f.comp[i].h != 1 || f.comp[i].v != 1) return false;
    } else {
        f.comp[0].h = f.comp[0].v = 1;  // one component: one block an MCU whatever it declares
    }
    return true;
}

bool parseDqt(const uint8_t* s, size_t n, Frame& f) {
    while (n > 0) {
        const int pq = s[0] >> 4, tq = s[0] & 15;
        if (pq > 1 || tq > 3) return false;
        const size_t need = 1 + 64 * size_t(pq + 1);
        if (n < need) return false;
        for (int k = 0; k < 64; ++k) f.q[tq][k] = uint16_t(pq ? be16(s + 1 + 2 * k) : s[1 + k]);
        f.qset[tq] = true;
        s += need;
        n -= need;
    }
    return true;
}

bool parseDht(const uint8_t* s, size_t n, Frame& f) {
    while (n > 0) {
        if (n < 17) return false;
        const int tc = s[0] >> 4, th = s[0] & 15;
        if (tc > 1 || th > 3) return false;
        int total = 0;
        for (int i = 0; i < 16; ++i) total += s[1 + i];
        if (total > 256 || n < 17 + size_t(total)) return false;
        if (!buildHuffman(s + 1, s + 17, total, tc ? f.ac[th] : f.dc[th])) return false;
        s += 17 + size_t(total);
        n -= 17 + size_t(total);
    }
    return true;
}

bool parseSos(const uint8_t* s, size_t n, Frame& f) {
    if (f.nc == 0 || n < 1) return false;
    const int ns = s[0];
    if (ns != f.nc || n != 1 + 2 * size_t(ns) + 3) return false;
    for (int i = 0; i < ns; ++i) {
        Component& c = f.comp[i];
        if (s[1 + 2 * i] != c.id) return false;  // components in frame order
        c.td = s[2 + 2 * i] >> 4;
        c.ta = s[2 + 2 * i] & 15;
        if (c.td > 3 || c.ta > 3 || !f.dc[c.td].present || !f.ac[c.ta].present || !f.qset[c.tq]) return false;
    }
    const uint8_t* t = s + 1 + 2 * ns;
    return t[0] == 0 && t[1] == 63 && t[2] == 0;
}

// Reads the markers up to the first scan; false for anything this decoder does not take.
bool parseHeader(const uint8_t* data, size_t size, Frame& f) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    size_t p = 2;
    bool frame = false;
    for (int markers = 0; markers < 4096; ++markers) {
        if (p >= size || data[p] != 0xFF) return false;
        while (p < size && data[p] == 0xFF) ++p;
        if (p >= size) return false;
        const uint8_t m = data[p++];
        if (m == 0x00 || m == 0x01 || m == 0xD8 || m == 0xD9 || (m >= 0xD0 && m <= 0xD7)) return false;
        if (p + 2 > size) return false;
        const size_t len = be16(data + p);
        if (len < 2 || len > size - p) return false;
        const uint8_t* s = data + p + 2;
        const size_t n = len - 2;
        switch (m) {
        case 0xC0:
        case 0xC1:
            if (frame || !parseSof(s, n, f)) return false;
            frame = true;
            break;
        case 0xC4:
            if (!parseDht(s, n, f)) return false;
            break;
        case 0xDB:
            if (!parseDqt(s, n, f)) return false;
            break;
        case 0xDD:
            if (n != 2) return false;
            f.restart = int(be16(s));
            break;
        case 0xEE:
            if (n >= 12 && std::memcmp(s, "Adobe", 5) == 0) f.adobeTransform = s[11];
            break;
        case 0xDA:
            if (!frame || !parseSos(s, n, f)) return false;
            f.scanStart = p + len;
            return true;
        default:
            // APPn and COM are skipped; other frame kinds, arithmetic coding and markers libjpeg
            // does not know are refused.
            if (!(m >= 0xE0 && m <= 0xEF) && m != 0xFE) return false;
            break;
        }
        p += len;
    }
    return false;
}

bool colourTaken(const Frame& f) {
    if (f.nc == 1) return true;
    if (f.adobeTransform >= 0) return f.adobeTransform == 1;
    const bool rgbIds = f.comp[0].id == 'R' && f.comp[1].id == 'G' && f.comp[2].id == 'B';
    const bool bgIds = f.comp[0].id == 'r' && f.comp[1].id == 'g' && f.comp[2].id == 'b';
    return !rgbIds && !bgIds;
}

// Block sizes of the planes at 1/denominator, as libjpeg-turbo chooses them (a subsampled
// component is reduced less, so that it needs no upsampling where that is possible).
bool planGeometry(Frame& f, int denominator) {
    const int s = 8 / denominator;
    f.hmax = f.vmax = 1;
    for (int i = 0; i < f.nc; ++i) {
        f.hmax = std::max(f.hmax, f.comp[i].h);
        f.vmax = std::max(f.vmax, f.comp[i].v);
    }
    f.mcusX = (f.width + 8 * f.hmax - 1) / (8 * f.hmax);
    f.mcusY = (f.height + 8 * f.vmax - 1) / (8 * f.vmax);
    f.bpm = 0;
    for (int i = 0; i < f.nc; ++i) {
        Component& c = f.comp[i];
        int n = s;
        while (n < 8 && (f.hmax * s) % (c.h * n * 2) == 0 && (f.vmax * s) % (c.v * n * 2) == 0) n *= 2;
        c.n = n;
        if ((f.hmax * s) % (c.h * n) != 0 || (f.vmax * s) % (c.v * n) != 0) return false;
        c.fx = f.hmax * s / (c.h * n);
        c.fy = f.vmax * s / (c.v * n);
        if ((c.fx & (c.fx - 1)) || (c.fy & (c.fy - 1)) || c.fx > 4 || c.fy > 4) return false;
        c.blocksW = f.mcusX * c.h;
        c.blocksH = f.mcusY * c.v;
        c.planeW = c.blocksW * n;
        c.planeH = c.blocksH * n;
        f.bpm += c.h * c.v;
    }
    return f.bpm <= 10;
}

// ---------------------------------------------------------------------------------------------
// Blocks.

// One block of an MCU: its tables and its reduction. m holds, for each zigzag index k >= 1, the
// n * n output weights of a unit coefficient (quantisation included).
struct BlockKind {
    const Huffman* dc = nullptr;
    const Huffman* ac = nullptr;
    int comp = 0, dx = 0, dy = 0, n2 = 1;
    const float* m = nullptr;
    const uint8_t* useful = nullptr;
};

struct Reduction {
    std::vector<float> m;  // [64][n2]
    uint8_t useful[64] = {};
};

// The weights of the box-averaged 8-point IDCT (what libjpeg's reduced IDCTs compute): output
// sample X of n averages the 8 / n samples of group X.
void buildReduction(const uint16_t* q, int n, Reduction& r) {
    double a[8][8] = {};
    const int group = 8 / n;
    for (int X = 0; X < n; ++X)
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            const double cu = u == 0 ? std::sqrt(0.5) : 1.0;
            for (int x = X * group; x < (X + 1) * group; ++x) sum += cu / 2 * std::cos((2 * x + 1) * u * M_PI / 16);
            a[X][u] = sum / group;
        }
    const int n2 = n * n;
    r.m.assign(size_t(64 * n2), 0.0f);
    for (int k = 1; k < 64; ++k) {
        const int nat = kNatural[k], u = nat % 8, v = nat / 8;
        bool any = false;
        for (int Y = 0; Y < n; ++Y)
            for (int X = 0; X < n; ++X) {
                const double w = double(q[k]) * a[X][u] * a[Y][v];
                const float fw = std::fabs(w) < 1e-9 ? 0.0f : float(w);
                r.m[size_t(k * n2 + Y * n + X)] = fw;
                any = any || fw != 0.0f;
            }
        r.useful[k] = any && n > 1;
    }
}

// A decoded block: where it starts (bits from its chunk's start), its DC difference, its place
// in the MCU, and whether n * n residual samples follow in the chunk's residuals.
struct Rec {
    uint32_t pos;
    int16_t dc;
    uint8_t b;
    uint8_t hasRes;
};
static_assert(sizeof(Rec) == 8);

// A growing array of plain values that starts in a span of a shared arena (the workspace's,
// in huge pages, so that the chunks' first records cost few page faults) and moves to storage of
// its own only if it outgrows that span; without a span it has its own storage from the start.
// Grown elements are not initialised: callers write them at once.
template <class T>
class SpanList {
public:
    void Attach(T* span, size_t cap) {
        std::vector<T>().swap(m_own);
        m_data = span;
        m_cap = cap;
        m_size = 0;
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    const T& back() const { return m_data[m_size - 1]; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    void clear() { m_size = 0; }
    // Bytes of its own storage (a span is counted with its arena).
    size_t OwnBytes() const { return m_own.capacity() * sizeof(T); }
    void push_back(const T& v) {
        if (m_size == m_cap) grow(m_size + 1);
        m_data[m_size++] = v;
    }
    void resize(size_t n) {
        if (n > m_cap) grow(n);
        m_size = n;
    }

private:
    void grow(size_t need) {
        const size_t cap = std::max(need, m_cap * 2 + 16);
        if (m_own.empty() || m_data != m_own.data()) {
            // Out of the span (or no storage yet): storage of its own, the values so far copied.
            std::vector<T> own(cap);
            if (m_size) std::memcpy(own.data(), m_data, m_size * sizeof(T));
            m_own.swap(own);
        } else {
            m_own.resize(cap);
        }
        m_data = m_own.data();
        m_cap = cap;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_cap = 0;
    std::vector<T> m_own;  // size m_cap while m_data points into it
};

struct Records {
    SpanList<Rec> recs;
    SpanList<int16_t> res;
    void clear() {
        recs.clear();
        res.clear();
    }
};

struct Decoder {
    const uint8_t* d = nullptr;
    uint64_t bits = 0;  // L: bits of entropy data
    BlockKind kinds[10];
    int bpm = 1;
    size_t cap = 0;  // records one run may make
    // Records all runs together may still make (taken in leases): a legitimate file makes about
    // one per block, so damaged data cannot make the guesses grow memory beyond twice that.
    std::atomic<int64_t>* budget = nullptr;
    static constexpr int64_t kLease = 1024;

    // Decodes one block of kind b; false for a broken block (or one reaching past the data).
    bool block(BitReader& in, int b, int16_t* dc, int16_t* res, bool* any) const {
        const BlockKind& bk = kinds[b];
        const Huffman& dcTable = *bk.dc;
        const Huffman& acTable = *bk.ac;
        const uint8_t* const useful = bk.useful;
        // The reader's state in locals: the stores below must not make the compiler write it back.
        const uint8_t* ptr = in.ptr;
        uint64_t buf = in.buf;
        unsigned cnt = in.cnt;
        const auto refill = [&] {
            buf |= loadBe64(ptr) >> cnt;
            ptr += (63 - cnt) >> 3;
            cnt |= 56;
        };
        const auto skip = [&](unsigned n) {
            buf <<= n;
            cnt -= n;
        };
        int len = 0;
        refill();
        const int s = decodeSymbol(dcTable, buf, &len);
        if (s < 0 || s > 11) return false;
        int diff = 0;
        if (s) diff = extend(uint32_t((buf << len) >> (64 - s)), s);
        skip(unsigned(len + s));
        *dc = int16_t(diff);
        // The coefficients that reach the reduced block, applied after the block is read.
        uint8_t ks[64];
        float vs[64];
        int count = 0;
        for (int k = 1; k < 64;) {
            refill();
            const int fast = acTable.fastAc[buf >> (64 - kFastBits)];
            if (fast) {
                skip(unsigned(fast & 15));
                if ((fast >> 8) == 0) {  // end of block, or sixteen zeros
                    if (!(fast & 0xF0)) break;
                    k += 16;
                    if (k > 64) return false;
                    continue;
                }
                k += (fast >> 4) & 15;
                if (k > 63) return false;
                ks[count] = uint8_t(k);
                vs[count] = float(fast >> 8);
                count += useful[k];
                ++k;
                continue;
            }
            const uint64_t w = buf;
            const int rs = decodeSymbol(acTable, w, &len);
            if (rs < 0) return false;
            const int r = rs >> 4, z = rs & 15;
            if (z) {
                k += r;
                if (k > 63 || z > 10) return false;
                const int val = extend(uint32_t((w << len) >> (64 - z)), z);
                skip(unsigned(len + z));
                ks[count] = uint8_t(k);
                vs[count] = float(val);
                count += useful[k];
                ++k;
            } else {
                skip(unsigned(len));
                if (r == 15) {
                    k += 16;
                    if (k > 64) return false;
                } else if (r == 0) {
                    break;
                } else {
                    return false;  // no such symbol in a sound stream
                }
            }
        }
        in.ptr = ptr;
        in.buf = buf;
        in.cnt = cnt;
        if (in.Pos() > bits) return false;
        *any = count > 0;
        if (count) {
            switch (bk.n2) {
            case 4: accumulate<4>(res, bk.m, ks, vs, count); break;
            case 16: accumulate<16>(res, bk.m, ks, vs, count); break;
            default: accumulate<64>(res, bk.m, ks, vs, count); break;
            }
        }
        return true;
    }

    // The same from a bit position: *pos moves past the block.
    bool block(uint64_t* pos, int b, int16_t* dc, int16_t* res, bool* any) const {
        if (*pos >= bits) return false;
        BitReader in(d, *pos);
        if (!block(in, b, dc, res, any)) return false;
        *pos = in.Pos();
        return true;
    }

    // The block's residual samples (sixteenths, rounded) from its coefficients.
    template <int N2>
    static void accumulate(int16_t* res, const float* m, const uint8_t* ks, const float* vs, int count) {
        float a[N2] = {};
        for (int i = 0; i < count; ++i) {
            const float* mk = m + size_t(ks[i]) * N2;
            const float v = vs[i];
            for (int t = 0; t < N2; ++t) a[t] += v * mk[t];
        }
        for (int t = 0; t < N2; ++t) {
            // Rounded by truncating a positive number.
            const float v = std::clamp(a[t] * kResidualScale, -32767.0f, 32767.0f) + 32768.5f;
            res[t] = int16_t(int(v) - 32768);
        }
    }

    enum class Why { Crossed, Broken, Capped, Synced, Done };
    struct Run {
        Why why = Why::Broken;
        uint64_t pos = 0;
        int b = 0;
        size_t syncIdx = 0;
    };

    // Decodes blocks from (pos, b) into out until a block would start at or after stopPos, the
    // state meets a block start of `target` (positions relative to base), `blocks` blocks are
    // made, or a block breaks.
    Run run(uint64_t pos, int b, uint64_t stopPos, uint64_t base, Records& out, const Records* target,
            uint64_t blocks) const {
        Run r;
        size_t j = 0;
        int16_t res[64];
        int64_t lease = 0;
        if (pos >= bits) {
            r.pos = pos;
            r.b = b;
            r.why = pos >= stopPos ? Why::Crossed : Why::Broken;
            return r;
        }
        BitReader in(d, pos);
        for (;;) {
            pos = in.Pos();
            if (pos >= stopPos) {
                r.why = Why::Crossed;
                break;
            }
            if (target) {
                const auto& t = target->recs;
                while (j < t.size() && base + t[j].pos < pos) ++j;
                if (j < t.size() && base + t[j].pos == pos && t[j].b == b) {
                    r.why = Why::Synced;
                    r.syncIdx = j;
                    break;
                }
            }
            if (blocks == 0) {
                r.why = Why::Done;
                break;
            }
            if (out.recs.size() >= cap) {
                r.why = Why::Capped;
                break;
            }
            if (budget && lease == 0) {
                if (budget->fetch_sub(kLease, std::memory_order_relaxed) < kLease) {
                    r.why = Why::Capped;
                    break;
                }
                lease = kLease;
            }
            int16_t dc = 0;
            bool any = false;
            if (!block(in, b, &dc, res, &any)) {
                r.why = Why::Broken;
                break;
            }
            out.recs.push_back(Rec{uint32_t(pos - base), dc, uint8_t(b), uint8_t(any)});
            if (any) {
                const size_t at = out.res.size();
                const int n2 = kinds[b].n2;
                out.res.resize(at + size_t(n2));
                int16_t* to = out.res.data() + at;
                // Fixed sizes: copied inline, not through a library call per block.
                switch (n2) {
                case 4: std::memcpy(to, res, 4 * sizeof(int16_t)); break;
                case 16: std::memcpy(to, res, 16 * sizeof(int16_t)); break;
                default: std::memcpy(to, res, 64 * sizeof(int16_t)); break;
                }
            }
            b = b + 1 == bpm ? 0 : b + 1;
            --blocks;
            if (lease) --lease;
        }
        r.pos = pos;
        r.b = b;
        return r;
    }
};

struct Chunk {
    uint64_t start = 0, end = 0;  // bits
    // The decode from a guessed state, in segments (a broken block starts a new one).
    Records spec;
    std::vector<size_t> segStart;
    bool lastCrossed = false;
    uint64_t exitPos = 0;
    int exitB = 0;
    // The true decode where it differs from the guess.
    Records head;
    // What of this chunk the picture uses: head, then spec[specFrom, specFrom + specCount).
    size_t specFrom = 0, specCount = 0;
    uint64_t absStart = 0;  // block index of the first block used
    int64_t dcSum[3] = {};
    int64_t dcBase[3] = {};
};

// Buffers kept from one decode to the next (fresh memory costs a page fault a page).
struct Workspace {
    LargeBytes entropy;  // huge pages: as large as the file
    std::vector<size_t> intervals;
    std::vector<std::unique_ptr<Chunk>> chunks;
    // The chunks' guessed decodes start in spans of these (one per chunk, in huge pages).
    std::vector<Rec, LargeAllocator<Rec>> recArena;
    std::vector<int16_t, LargeAllocator<int16_t>> resArena;
    std::vector<uint8_t> planes[3];
    size_t Bytes() const {
        size_t n = entropy.capacity() + intervals.capacity() * sizeof(size_t) + recArena.capacity() * sizeof(Rec) +
                   resArena.capacity() * sizeof(int16_t);
        for (const auto& c : chunks)
            n += c->spec.recs.OwnBytes() + c->head.recs.OwnBytes() + c->spec.res.OwnBytes() + c->head.res.OwnBytes();
        for (const auto& p : planes) n += p.capacity();
        return n;
    }
};

std::mutex g_spareMutex;
std::unique_ptr<Workspace> g_spare;  // at most one idle workspace
constexpr size_t kMaxSpareBytes = 192u * 1024 * 1024;

std::unique_ptr<Workspace> takeWorkspace() {
    {
        const std::lock_guard<std::mutex> lock(g_spareMutex);
        if (g_spare) return std::move(g_spare);
    }
    return std::make_unique<Workspace>();
}

void giveWorkspace(std::unique_ptr<Workspace> ws) {
    if (!ws || ws->Bytes() > kMaxSpareBytes) return;
    const std::lock_guard<std::mutex> lock(g_spareMutex);
    if (!g_spare) g_spare = std::move(ws);
}

// Reads the entropy data (the file from the scan's start on) into `out`: the part the head
// already holds is copied, the rest read. Answers the bytes it holds, 0 when the read failed.
size_t fetchEntropy(const uint8_t* head, size_t headSize, uint64_t fileSize, const ReadRest& read, size_t scanStart,
                    LargeBytes& out) {
    if (scanStart > headSize || fileSize < headSize || fileSize - scanStart > kMaxEntropyBytes) return 0;
    const size_t size = size_t(fileSize - scanStart);
    out.resize(size + kPad);
    const size_t inHead = headSize - scanStart;
    if (inHead > 0) std::memcpy(out.data(), head + scanStart, inHead);
    if (size > inHead && (!read || !read(out.data() + inHead, headSize, size - inHead))) return 0;
    return size;
}

// Takes the stuffed zero bytes out of the `size` bytes of entropy data at the start of `buf`, in
// place (the data only shrinks), and notes the restart intervals' starts (bytes into it). False
// for a marker other than RSTn in order and the final EOI, or data ending early.
bool unstuff(LargeBytes& buf, size_t size, const Frame& f, std::vector<size_t>& intervals, size_t* length) {
    if (buf.size() < size + kPad) return false;
    uint8_t* d = buf.data();
    intervals.clear();
    intervals.push_back(0);
    size_t p = 0;
    size_t o = 0;  // never beyond p
    for (;;) {
        if (p >= size) return false;
        const void* hit = std::memchr(d + p, 0xFF, size - p);
        if (!hit) return false;
        const size_t q = size_t(static_cast<const uint8_t*>(hit) - d);
        if (o != p) std::memmove(d + o, d + p, q - p);
        o += q - p;
        p = q;
        if (p + 1 >= size) return false;
        const uint8_t b = d[p + 1];
        if (b == 0x00) {
            d[o++] = 0xFF;
            p += 2;
        } else if (b == 0xFF) {
            ++p;  // a fill byte before a marker
        } else if (b >= 0xD0 && b <= 0xD7) {
            if (!f.restart || size_t(b - 0xD0) != (intervals.size() - 1) % 8) return false;
            intervals.push_back(o);
            p += 2;
        } else if (b == 0xD9) {
            break;
        } else {
            return false;
        }
    }
    std::memset(d + o, 0, kPad);
    *length = o;
    return true;
}

// Runs job(i) for i in [0, count) on the workers.
void forEach(const Options& options, size_t count, const std::function<void(size_t)>& job) {
    const size_t workers = std::min(count, size_t(std::max(1, options.workers)));
    if (workers <= 1 || !options.run) {
        for (size_t i = 0; i < count; ++i) job(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::vector<std::function<void()>> jobs;
    jobs.reserve(workers);
    for (size_t w = 0; w < workers; ++w)
        jobs.emplace_back([&next, &job, count] {
            for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) job(i);
        });
    options.run(jobs);
}

class Job {
public:
    Job(const uint8_t* head, size_t headSize, uint64_t fileSize, const ReadRest& read, int denominator,
        const Options& options, Workspace& ws)
        : m_data(head), m_size(headSize), m_fileSize(fileSize), m_read(read), m_denominator(denominator),
          m_options(options), m_ws(ws) {}

    bool Header(int64_t maxPixels) {
        if (!parseHeader(m_data, m_size, m_f) || !colourTaken(m_f)) return false;
        if (int64_t(m_f.width) * m_f.height > maxPixels) return false;
        return planGeometry(m_f, m_denominator);
    }

    bool Run(std::vector<uint8_t>& pixels, Output* out) {
        const size_t size = fetchEntropy(m_data, m_size, m_fileSize, m_read, m_f.scanStart, m_ws.entropy);
        size_t length = 0;
        if (size == 0 || !unstuff(m_ws.entropy, size, m_f, m_ws.intervals, &length)) return false;
        m_total = uint64_t(m_f.mcusX) * uint64_t(m_f.mcusY) * uint64_t(m_f.bpm);
        m_dec.d = m_ws.entropy.data();
        m_dec.bits = uint64_t(length) * 8;
        m_dec.bpm = m_f.bpm;
        setupKinds();
        const bool ok = m_f.restart ? decodeIntervals(length) : decodeGuessed(length);
        if (!ok) return false;
        assemble();
        convert(pixels, out);
        out->chunks = int(m_chunkCount);
        return true;
    }

private:
    void setupKinds() {
        int b = 0;
        for (int c = 0; c < m_f.nc; ++c) {
            const Component& cp = m_f.comp[c];
            buildReduction(m_f.q[cp.tq], cp.n, m_red[c]);
            for (int dy = 0; dy < cp.v; ++dy)
                for (int dx = 0; dx < cp.h; ++dx) {
                    BlockKind& k = m_dec.kinds[b++];
                    k.dc = &m_f.dc[cp.td];
                    k.ac = &m_f.ac[cp.ta];
                    k.comp = c;
                    k.dx = dx;
                    k.dy = dy;
                    k.n2 = cp.n * cp.n;
                    k.m = m_red[c].m.data();
                    k.useful = m_red[c].useful;
                }
        }
    }

    void prepareChunks(size_t count) {
        size_t perMcu = 0;
        for (int b = 0; b < m_f.bpm; ++b) perMcu += size_t(m_dec.kinds[b].n2 > 1 ? m_dec.kinds[b].n2 : 0);
        m_residualPerBlock = (perMcu + size_t(m_f.bpm) - 1) / size_t(m_f.bpm);
        auto& chunks = m_ws.chunks;
        while (chunks.size() < count) chunks.push_back(std::make_unique<Chunk>());
        // Each chunk's guessed decode starts in its own span of the arenas (emptied first: a
        // larger arena is then mapped afresh, nothing copied). Chunks are cut by bytes, so their
        // blocks vary with the picture's detail (about a fifth either way on photos): a span
        // holds half as many again as the average, and a chunk beyond it moves to storage of
        // its own.
        const size_t perChunk = size_t(m_total / count) * 3 / 2 + 1024;
        const size_t resPerChunk = perChunk * m_residualPerBlock;
        m_ws.recArena.clear();
        m_ws.recArena.resize(perChunk * count);
        m_ws.resArena.clear();
        m_ws.resArena.resize(resPerChunk * count);
        for (size_t i = 0; i < count; ++i) {
            Chunk& c = *chunks[i];
            c.spec.clear();
            c.head.clear();
            c.segStart.clear();
            c.lastCrossed = false;
            c.specFrom = c.specCount = 0;
            c.absStart = 0;
            std::fill(std::begin(c.dcSum), std::end(c.dcSum), 0);
            std::fill(std::begin(c.dcBase), std::end(c.dcBase), 0);
            c.spec.recs.Attach(m_ws.recArena.data() + i * perChunk, perChunk);
            c.spec.res.Attach(m_ws.resArena.data() + i * resPerChunk, resPerChunk);
        }
        m_chunkCount = count;
    }

    size_t chunkCountFor(size_t length) const {
        const size_t minBytes = std::max<size_t>(1, m_options.minChunkBytes);
        size_t want = size_t(std::max(1, m_options.workers)) * size_t(std::max(1, m_options.chunksPerWorker));
        want = std::min(want, std::max<size_t>(1, length / minBytes));
        want = std::max<size_t>(want, size_t(length / kMaxChunkBytes) + 1);
        return std::min<size_t>(want, 4096);
    }

    // Restart intervals: chunks of whole intervals, each decoded from its true state.
    bool decodeIntervals(size_t length) {
        const auto& iv = m_ws.intervals;
        const uint64_t mcus = uint64_t(m_f.mcusX) * uint64_t(m_f.mcusY);
        const uint64_t ri = uint64_t(m_f.restart);
        if (iv.size() != (mcus + ri - 1) / ri) return false;
        const size_t count = std::min(chunkCountFor(length), iv.size());
        prepareChunks(count);
        // Chunk i takes the intervals starting in its share of the bytes.
        std::vector<size_t> first(count + 1, iv.size());
        for (size_t i = 0, m = 0; i < count; ++i) {
            const size_t from = length / count * i;
            while (m < iv.size() && iv[m] < from) ++m;
            first[i] = i == 0 ? 0 : m;
        }
        for (size_t i = 0; i < count; ++i) {
            Chunk& c = *m_ws.chunks[i];
            c.start = uint64_t(iv[std::min(first[i], iv.size() - 1)]) * 8;
            c.absStart = uint64_t(first[i]) * ri * uint64_t(m_f.bpm);
            const uint64_t endByte = first[i + 1] < iv.size() ? iv[first[i + 1]] : length;
            if ((endByte * 8 - std::min(endByte * 8, c.start)) >> 32) return false;
        }
        m_dec.cap = size_t(m_total) + 1;
        std::vector<uint8_t> good(count, 0);
        forEach(m_options, count, [&](size_t i) {
            Chunk& c = *m_ws.chunks[i];
            for (size_t m = first[i]; m < first[i + 1]; ++m) {
                const uint64_t from = uint64_t(iv[m]) * 8;
                const uint64_t to = (m + 1 < iv.size() ? uint64_t(iv[m + 1]) : uint64_t(length)) * 8;
                const uint64_t blocks = std::min(ri, mcus - m * ri) * uint64_t(m_f.bpm);
                const Decoder::Run r = m_dec.run(from, 0, std::numeric_limits<uint64_t>::max(), c.start, c.spec, nullptr, blocks);
                if (r.why != Decoder::Why::Done || r.pos > to || to - r.pos >= 8) return;
            }
            c.specCount = c.spec.recs.size();
            good[i] = 1;
        });
        uint64_t abs = 0;
        for (size_t i = 0; i < count; ++i) {
            if (!good[i] || (m_ws.chunks[i]->specCount && m_ws.chunks[i]->absStart != abs)) return false;
            abs += m_ws.chunks[i]->specCount;
        }
        return abs == m_total;
    }

    // No restart intervals: guessed decodes side by side, then the serial pass that finds where
    // each meets the true decode.
    bool decodeGuessed(size_t length) {
        const size_t count = chunkCountFor(length);
        prepareChunks(count);
        for (size_t i = 0; i < count; ++i) {
            Chunk& c = *m_ws.chunks[i];
            c.start = uint64_t(length / count * i) * 8;
            c.end = i + 1 == count ? uint64_t(length) * 8 : uint64_t(length / count * (i + 1)) * 8;
        }
        m_dec.cap = size_t(m_total) + 64;
        std::atomic<int64_t> budget{int64_t(2 * m_total) + int64_t(count) * 4 * Decoder::kLease};
        m_dec.budget = &budget;
        forEach(m_options, count, [&](size_t i) { guess(*m_ws.chunks[i]); });
        m_dec.budget = nullptr;  // the serial pass makes at most the blocks still missing
        return walk();
    }

    void guess(Chunk& c) {
        uint64_t pos = c.start;
        int b = 0;
        for (int restarts = 0; restarts <= kMaxRestarts; ++restarts) {
            c.segStart.push_back(c.spec.recs.size());
            const Decoder::Run r = m_dec.run(pos, b, c.end, c.start, c.spec, nullptr, std::numeric_limits<uint64_t>::max());
            if (r.why == Decoder::Why::Crossed) {
                c.lastCrossed = true;
                c.exitPos = r.pos;
                c.exitB = r.b;
                return;
            }
            if (r.why != Decoder::Why::Broken) return;
            pos = r.pos + 1;
            b = 0;
        }
    }

    bool walk() {
        uint64_t abs = 0, entryPos = 0;
        int entryB = 0;
        for (size_t i = 0; i < m_chunkCount && abs < m_total; ++i) {
            Chunk& c = *m_ws.chunks[i];
            c.absStart = abs;
            if (entryPos >= c.end) continue;  // the previous chunk's true decode ran past this one
            size_t syncIdx = 0;
            if (i > 0) {
                const Decoder::Run r = m_dec.run(entryPos, entryB, c.end, c.start, c.head, &c.spec, m_total - abs);
                abs += c.head.recs.size();
                if (r.why == Decoder::Why::Done) break;
                if (r.why == Decoder::Why::Crossed) {
                    entryPos = r.pos;
                    entryB = r.b;
                    continue;
                }
                if (r.why != Decoder::Why::Synced) return false;
                syncIdx = r.syncIdx;
            }
            // From syncIdx on the guess is the true decode, up to the end of its segment.
            const auto seg = std::upper_bound(c.segStart.begin(), c.segStart.end(), syncIdx) - 1;
            const bool last = seg + 1 == c.segStart.end();
            const size_t segEnd = last ? c.spec.recs.size() : *(seg + 1);
            if (syncIdx >= segEnd) return false;
            const uint64_t take = std::min<uint64_t>(segEnd - syncIdx, m_total - abs);
            c.specFrom = syncIdx;
            c.specCount = size_t(take);
            abs += take;
            if (abs == m_total) break;
            if (!last || !c.lastCrossed) return false;
            entryPos = c.exitPos;
            entryB = c.exitB;
        }
        if (abs != m_total) return false;
        return endsAtData();
    }

    // The last block must end within the last byte's padding: more data means a wrong total.
    bool endsAtData() const {
        for (size_t i = m_chunkCount; i-- > 0;) {
            const Chunk& c = *m_ws.chunks[i];
            const Rec* last = nullptr;
            if (c.specCount) last = &c.spec.recs[c.specFrom + c.specCount - 1];
            else if (!c.head.recs.empty()) last = &c.head.recs.back();
            if (!last) continue;
            uint64_t pos = c.start + last->pos;
            int16_t dc = 0;
            bool any = false;
            int16_t res[64];
            if (!m_dec.block(&pos, last->b, &dc, res, &any)) return false;
            return m_dec.bits - pos < 8;
        }
        return false;
    }

    // DC values and the planes.
    void assemble() {
        const int nc = m_f.nc;
        for (int c = 0; c < nc; ++c) {
            const Component& cp = m_f.comp[c];
            m_ws.planes[c].resize(size_t(cp.planeW) * size_t(cp.planeH));
        }
        const uint64_t resetEvery = m_f.restart ? uint64_t(m_f.restart) * uint64_t(m_f.bpm) : 0;
        if (!resetEvery) {
            // One pass over the DC differences (cheaper than waking the workers once more).
            for (size_t i = 0; i < m_chunkCount; ++i) {
                Chunk& ch = *m_ws.chunks[i];
                for (const Rec& r : ch.head.recs) ch.dcSum[m_dec.kinds[r.b].comp] += r.dc;
                for (size_t j = ch.specFrom; j < ch.specFrom + ch.specCount; ++j) {
                    const Rec& r = ch.spec.recs[j];
                    ch.dcSum[m_dec.kinds[r.b].comp] += r.dc;
                }
            }
            int64_t base[3] = {};
            for (size_t i = 0; i < m_chunkCount; ++i) {
                Chunk& ch = *m_ws.chunks[i];
                for (int c = 0; c < 3; ++c) {
                    ch.dcBase[c] = base[c];
                    base[c] += ch.dcSum[c];
                }
            }
        }
        forEach(m_options, m_chunkCount, [&](size_t i) {
            Chunk& ch = *m_ws.chunks[i];
            if (ch.head.recs.empty() && ch.specCount == 0) return;
            Placer at(*this, ch);
            size_t res = 0;
            for (const Rec& r : ch.head.recs) at.Put(r, ch.head.res, &res);
            res = 0;
            for (size_t j = 0; j < ch.specFrom; ++j)
                if (ch.spec.recs[j].hasRes) res += size_t(m_dec.kinds[ch.spec.recs[j].b].n2);
            for (size_t j = ch.specFrom; j < ch.specFrom + ch.specCount; ++j) at.Put(ch.spec.recs[j], ch.spec.res, &res);
        });
    }

    // Writes a chunk's blocks, in order, into the planes: the MCU position advances as the blocks
    // come, DC predictions run on from the chunk's base (and restart at each restart interval).
    class Placer {
    public:
        Placer(Job& job, const Chunk& ch) : m_job(job) {
            const Frame& f = job.m_f;
            const uint64_t mcu = ch.absStart / uint64_t(f.bpm);
            m_mx = int(mcu % uint64_t(f.mcusX));
            m_my = int(mcu / uint64_t(f.mcusX));
            m_mcu = mcu;
            for (int c = 0; c < 3; ++c) m_pred[c] = ch.dcBase[c];
        }
        void Put(const Rec& r, const SpanList<int16_t>& resv, size_t* res) {
            const Frame& f = m_job.m_f;
            if (r.b == 0) {
                if (!m_first) {
                    ++m_mcu;
                    if (++m_mx == f.mcusX) {
                        m_mx = 0;
                        ++m_my;
                    }
                }
                if (f.restart && m_mcu % uint64_t(f.restart) == 0) m_pred[0] = m_pred[1] = m_pred[2] = 0;
            }
            m_first = false;
            const BlockKind& k = m_job.m_dec.kinds[r.b];
            const Component& cp = f.comp[k.comp];
            m_pred[k.comp] += r.dc;
            const int n = cp.n;
            const int bx = m_mx * cp.h + k.dx;
            const int by = m_my * cp.v + k.dy;
            uint8_t* plane = m_job.m_ws.planes[k.comp].data() + size_t(by * n) * size_t(cp.planeW) + size_t(bx * n);
            // In sixteenths: DC * q / 8, the level shift and the rounding half.
            const int64_t base64 = m_pred[k.comp] * int64_t(f.q[cp.tq][0]) * 2 + 128 * 16 + 8;
            const int base = int(std::clamp<int64_t>(base64, -(1 << 24), 1 << 24));
            if (!r.hasRes) {
                const uint8_t v = uint8_t(std::clamp(base >> 4, 0, 255));
                for (int y = 0; y < n; ++y) {
                    uint8_t* row = plane + size_t(y) * size_t(cp.planeW);
                    for (int x = 0; x < n; ++x) row[x] = v;
                }
                return;
            }
            const int16_t* rs = resv.data() + *res;
            *res += size_t(k.n2);
            for (int y = 0; y < n; ++y) {
                uint8_t* row = plane + size_t(y) * size_t(cp.planeW);
                for (int x = 0; x < n; ++x) row[x] = uint8_t(std::clamp((base + rs[y * n + x]) >> 4, 0, 255));
            }
        }

    private:
        Job& m_job;
        int m_mx = 0, m_my = 0;
        uint64_t m_mcu = 0;
        int64_t m_pred[3] = {};
        bool m_first = true;
    };

    void convert(std::vector<uint8_t>& pixels, Output* out) {
        const int s = 8 / m_denominator;
        const int w = int((int64_t(m_f.width) * s + 7) / 8);
        const int h = int((int64_t(m_f.height) * s + 7) / 8);
        out->width = w;
        out->height = h;
        if (pixels.size() < size_t(w) * size_t(h) * 4) pixels.resize(size_t(w) * size_t(h) * 4);
        static const Tables tables;
        const size_t bands = std::min<size_t>(size_t(h), size_t(std::max(1, m_options.workers)) * 4);
        uint8_t* dst = pixels.data();
        forEach(m_options, bands, [&](size_t band) {
            const int y0 = int(size_t(h) * band / bands), y1 = int(size_t(h) * (band + 1) / bands);
            const Component& c0 = m_f.comp[0];
            const int sx0 = shiftOf(c0.fx), sy0 = shiftOf(c0.fy);
            for (int y = y0; y < y1; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(w) * 4);
                const uint8_t* py = m_ws.planes[0].data() + size_t(y >> sy0) * size_t(c0.planeW);
                if (m_f.nc == 1) {
                    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | 0x010101u * py[x >> sx0];
                    continue;
                }
                const Component& c1 = m_f.comp[1];
                const Component& c2 = m_f.comp[2];
                const int sx1 = shiftOf(c1.fx), sx2 = shiftOf(c2.fx);
                const uint8_t* pb = m_ws.planes[1].data() + size_t(y >> shiftOf(c1.fy)) * size_t(c1.planeW);
                const uint8_t* pr = m_ws.planes[2].data() + size_t(y >> shiftOf(c2.fy)) * size_t(c2.planeW);
                if (sx0 == 0 && sx1 == 0 && sx2 == 0) {
                    for (int x = 0; x < w; ++x) row[x] = tables.Rgb(py[x], pb[x], pr[x]);
                } else {
                    for (int x = 0; x < w; ++x) row[x] = tables.Rgb(py[x >> sx0], pb[x >> sx1], pr[x >> sx2]);
                }
            }
        });
    }

    static int shiftOf(int f) { return f >= 4 ? 2 : f >= 2 ? 1 : 0; }

    // libjpeg's YCbCr -> RGB tables (16 fraction bits).
    struct Tables {
        int crR[256], cbB[256], crG[256], cbG[256];
        Tables() {
            const auto fix = [](double v) { return int32_t(v * 65536.0 + 0.5); };
            for (int i = 0; i < 256; ++i) {
                const int x = i - 128;
                crR[i] = (fix(1.40200) * x + 32768) >> 16;
                cbB[i] = (fix(1.77200) * x + 32768) >> 16;
                crG[i] = -fix(0.71414) * x;
                cbG[i] = -fix(0.34414) * x + 32768;
            }
        }
        uint32_t Rgb(int y, int cb, int cr) const {
            const int r = std::clamp(y + crR[cr], 0, 255);
            const int g = std::clamp(y + ((cbG[cb] + crG[cr]) >> 16), 0, 255);
            const int b = std::clamp(y + cbB[cb], 0, 255);
            return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    };

    const uint8_t* m_data;  // the file's head, up to the scan at least
    size_t m_size;
    uint64_t m_fileSize;
    const ReadRest& m_read;
    int m_denominator;
    const Options& m_options;
    Workspace& m_ws;
    Frame m_f;
    Reduction m_red[3];
    Decoder m_dec;
    uint64_t m_total = 0;
    size_t m_chunkCount = 0;
    size_t m_residualPerBlock = 0;
};

}  // namespace

bool Supported(const uint8_t* data, size_t size) {
    auto f = std::make_unique<Frame>();
    return data && parseHeader(data, size, *f) && colourTaken(*f);
}

bool Decode(const uint8_t* data, size_t size, int denominator, int64_t maxPixels, const Options& options,
            std::vector<uint8_t>& pixels, Output* out) {
    // The whole file is the head: nothing is left to read.
    return DecodeFile(data, size, size, ReadRest(), denominator, maxPixels, options, pixels, out);
}

bool DecodeFile(const uint8_t* head, size_t headSize, uint64_t fileSize, const ReadRest& read, int denominator,
                int64_t maxPixels, const Options& options, std::vector<uint8_t>& pixels, Output* out) {
    Output local;
    if (!out) out = &local;
    *out = Output();
    if (!head || (denominator != 8 && denominator != 4 && denominator != 2)) return false;
    std::unique_ptr<Workspace> ws;
    bool ok = false;
    try {
        ws = takeWorkspace();
        auto job = std::make_unique<Job>(head, headSize, fileSize, read, denominator, options, *ws);
        ok = job->Header(maxPixels) && job->Run(pixels, out);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    giveWorkspace(std::move(ws));
    if (!ok) *out = Output();
    return ok;
}

}  // namespace JpegParallel
