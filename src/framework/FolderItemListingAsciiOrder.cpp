#include "framework/FolderItemListingAsciiOrder.h"

#include "framework/ParallelJobs.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

namespace {

// Runs of more digits than this go to the collator (which cuts very long runs in pieces).
constexpr size_t kAsciiOrderDigitRunMax = 200;
constexpr unsigned char kAsciiOrderFirst = 0x20;
constexpr unsigned char kAsciiOrderLast = 0x7E;

// One weight per printable character (0: not printable ASCII); every digit weighs digitWeight,
// which in a key is followed by the run's length without leading zeros and its digits.
struct AsciiOrderWeights {
    std::array<unsigned char, 128> weight{};
    unsigned char digitWeight = 0;
    bool usable = false;
};

bool AsciiOrderIsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The key of a name: bytes compared as unsigned, a shorter key first when it is the start of the
// other. No byte is 0, so a key padded with zeros compares the same.
bool AsciiOrderKey(const AsciiOrderWeights& w, std::string_view name, std::string& key) {
    key.clear();
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < kAsciiOrderFirst || c > kAsciiOrderLast) return false;
        if (!AsciiOrderIsDigit(c)) {
            key.push_back(char(w.weight[c]));
            ++i;
            continue;
        }
        size_t end = i;
        while (end < name.size() && AsciiOrderIsDigit(static_cast<unsigned char>(name[end]))) ++end;
        if (end - i > kAsciiOrderDigitRunMax) return false;
        // Leading zeros weigh nothing ("007" is 7), but zero itself keeps one digit.
        size_t start = i;
        while (start + 1 < end && name[start] == '0') ++start;
        key.push_back(char(w.digitWeight));
        key.push_back(char(end - start));
        key.append(name.data() + start, end - start);
        i = end;
    }
    return true;
}

// Names that show each rule the weights stand for: case, punctuation against letters and
// digits, runs by value with and without leading zeros, a name before its longer forms.
const char* const kAsciiOrderProbes[] = {
    "",          "a",        "A",         "ab",        "a b",          "a-b",        "a_b",        "a.b",
    "a,b",       "a'b",      "a~",        "ab'",       "a1",           "a01",        "a001",       "a2",
    "a10",       "a1b",      "a1.5",      "a1-5",      "1",            "01",         "10",         "9",
    "0",         "00",       "0x",        "x0",        "Z",            "z",          "~",          " ",
    "!",         "$",        "&a",        "file 2.jpg", "file10.jpg",  "File1.JPG",  "x-1",        "x_1",
    "x1",        "x.1",      "x 1",       "IMG_0001",  "IMG-0001",     "img0001",    "a 10",       "a9z",
    "a10a",      "(1)",      "[1]",       "{a}",       "a@b",          "a+b",        "a=b",        "a#1",
    "12345678901234567890",  "12345678901234567891",   "99999999999999999999999", "a%20b", "a^b", "`a`",
};

AsciiOrderWeights AsciiOrderDerive(const QCollator& collator) {
    AsciiOrderWeights w;
    // One character per kind: the letters, the punctuation, and "0" standing for every digit.
    std::vector<unsigned char> chars;
    for (unsigned c = kAsciiOrderFirst; c <= kAsciiOrderLast; ++c) {
        if (!AsciiOrderIsDigit(static_cast<unsigned char>(c)) || c == '0') chars.push_back(static_cast<unsigned char>(c));
    }
    const auto text = [](unsigned char c) { return QString(QChar(c)); };
    std::stable_sort(chars.begin(), chars.end(),
                     [&](unsigned char a, unsigned char b) { return collator.compare(text(a), text(b)) < 0; });
    unsigned weight = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (i == 0 || collator.compare(text(chars[i - 1]), text(chars[i])) != 0) ++weight;
        if (chars[i] == '0') w.digitWeight = static_cast<unsigned char>(weight);
        else w.weight[chars[i]] = static_cast<unsigned char>(weight);
    }
    // Every pair of probes must come out as the collator has it, or the weights are not used.
    std::vector<std::string> keys;
    std::string key;
    for (const char* probe : kAsciiOrderProbes) {
        if (!AsciiOrderKey(w, probe, key)) return w;
        keys.push_back(key);
    }
    const size_t probes = std::size(kAsciiOrderProbes);
    for (size_t a = 0; a < probes; ++a) {
        for (size_t b = 0; b < probes; ++b) {
            const int expected = collator.compare(QString::fromLatin1(kAsciiOrderProbes[a]),
                                                  QString::fromLatin1(kAsciiOrderProbes[b]));
            const int got = keys[a].compare(keys[b]);
            if ((expected < 0) != (got < 0) || (expected == 0) != (got == 0)) return w;
        }
    }
    w.usable = true;
    return w;
}

const AsciiOrderWeights& AsciiOrderWeightsOf(const std::function<QCollator()>& makeCollator) {
    // Made once for the program: every listing uses the one collation.
    static const AsciiOrderWeights weights = AsciiOrderDerive(makeCollator());
    return weights;
}

// A name's key in place: its first 16 bytes inline (big-endian, so that integers compare as the
// bytes do), the rest in the buffer of the run that made it. Most keys end within the inline bytes.
struct AsciiOrderRef {
    uint64_t head[2];
    uint32_t rest;
    uint32_t run;
    uint32_t length;
    uint32_t position;
};
constexpr size_t kAsciiOrderInline = 16;
constexpr size_t kAsciiOrderKeptBytes = size_t(8) << 20;
// Below this many names one thread makes the keys and sorts them: a thread costs more than its
// share. A split order gives each thread at least kAsciiOrderRunMinimum names.
constexpr size_t kAsciiOrderSplitMinimum = 16384;
constexpr size_t kAsciiOrderRunMinimum = 8192;
constexpr unsigned kAsciiOrderThreadsMax = 8;

uint64_t AsciiOrderBigEndian(const char* bytes, size_t size) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | (i < size ? static_cast<unsigned char>(bytes[i]) : 0u);
    return v;
}

}  // namespace

namespace FolderItemListingAsciiOrder {

bool Usable(const std::function<QCollator()>& makeCollator) { return AsciiOrderWeightsOf(makeCollator).usable; }

bool Order(size_t n, const std::function<std::string_view(uint32_t)>& name,
           const std::function<std::string_view(uint32_t)>& tie, const std::function<QCollator()>& makeCollator,
           std::vector<uint32_t>& order) {
    const AsciiOrderWeights& w = AsciiOrderWeightsOf(makeCollator);
    if (!w.usable) return false;
    // Kept by the thread between orders, as the listing keeps its arrays: fresh pages for the
    // megabytes of a large folder's keys cost more than making them.
    thread_local std::vector<AsciiOrderRef> keptRefs;
    thread_local std::vector<AsciiOrderRef> keptMerged;
    struct Release {
        ~Release() {
            if ((keptRefs.capacity() + keptMerged.capacity()) * sizeof(AsciiOrderRef) <= kAsciiOrderKeptBytes) return;
            std::vector<AsciiOrderRef>().swap(keptRefs);
            std::vector<AsciiOrderRef>().swap(keptMerged);
        }
    } release;
    // This thread's arrays by name: inside the jobs a thread_local name would be the worker's own.
    std::vector<AsciiOrderRef>& refs = keptRefs;
    std::vector<AsciiOrderRef>& merged = keptMerged;
    refs.resize(n);
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t runs =
        n < kAsciiOrderSplitMinimum ? 1 : std::min<size_t>(std::min(hardware, kAsciiOrderThreadsMax), n / kAsciiOrderRunMinimum);
    std::vector<std::string> rests(runs);
    const auto less = [&rests, &tie](const AsciiOrderRef& a, const AsciiOrderRef& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        if (a.length > kAsciiOrderInline && b.length > kAsciiOrderInline) {
            const size_t ra = a.length - kAsciiOrderInline;
            const size_t rb = b.length - kAsciiOrderInline;
            const int c = std::memcmp(rests[a.run].data() + a.rest, rests[b.run].data() + b.rest, std::min(ra, rb));
            if (c != 0) return c < 0;
        }
        if (a.length != b.length) return a.length < b.length;
        return tie(a.position) < tie(b.position);
    };
    // Each run makes the keys of its slice and sorts the slice; a large folder's runs go on
    // pool threads and are merged after (the same total order as one sort gives: names
    // of one listing differ in their ties).
    std::vector<size_t> bounds(runs + 1);
    for (size_t r = 0; r <= runs; ++r) bounds[r] = n * r / runs;
    std::vector<char> quick(runs, 1);
    std::vector<std::function<void()>> jobs;
    for (size_t r = 0; r < runs; ++r) {
        jobs.emplace_back([&, r] {
            std::string key;
            std::string& rest = rests[r];
            for (auto i = uint32_t(bounds[r]); i < bounds[r + 1]; ++i) {
                if (!AsciiOrderKey(w, name(i), key)) {
                    quick[r] = 0;
                    return;
                }
                AsciiOrderRef& ref = refs[i];
                ref.head[0] = AsciiOrderBigEndian(key.data(), key.size());
                ref.head[1] = key.size() > 8 ? AsciiOrderBigEndian(key.data() + 8, key.size() - 8) : 0;
                ref.length = uint32_t(key.size());
                ref.rest = uint32_t(rest.size());
                ref.run = uint32_t(r);
                ref.position = i;
                if (key.size() > kAsciiOrderInline) rest.append(key, kAsciiOrderInline);
            }
            std::sort(refs.begin() + ptrdiff_t(bounds[r]), refs.begin() + ptrdiff_t(bounds[r + 1]), less);
        });
    }
    ParallelJobs::RunAll(jobs);
    if (std::find(quick.begin(), quick.end(), 0) != quick.end()) return false;
    // The runs merged in pairs, round by round, each merge cut into parts for all the threads to
    // share (the last merge alone, on one thread, would take as long as the sorts): a part's slice
    // of the output and where it starts in each run are found by a binary search along the
    // slice's first diagonal, so that the parts together write what one std::merge writes.
    if (runs > 1) merged.resize(n);
    while (bounds.size() > 2) {
        std::vector<size_t> next;
        jobs.clear();
        const size_t pairs = (bounds.size() - 1) / 2 + (bounds.size() - 1) % 2;
        const size_t parts = std::max<size_t>(1, runs / pairs);
        for (size_t r = 0; r + 1 < bounds.size(); r += 2) {
            next.push_back(bounds[r]);
            const size_t begin = bounds[r];
            const size_t middle = bounds[r + 1];
            const size_t end = r + 2 < bounds.size() ? bounds[r + 2] : middle;
            for (size_t part = 0; part < parts; ++part) {
                jobs.emplace_back([&, begin, middle, end, part, parts] {
                    const AsciiOrderRef* a = refs.data() + begin;
                    const AsciiOrderRef* b = refs.data() + middle;
                    const size_t aSize = middle - begin;
                    const size_t bSize = end - middle;
                    // How many of a's come before the diagonal'th output.
                    const auto split = [&](size_t diagonal) {
                        size_t lo = diagonal > bSize ? diagonal - bSize : 0;
                        size_t hi = std::min(diagonal, aSize);
                        while (lo < hi) {
                            const size_t mid = lo + (hi - lo) / 2;
                            if (less(b[diagonal - mid - 1], a[mid])) hi = mid;
                            else lo = mid + 1;
                        }
                        return lo;
                    };
                    const size_t total = aSize + bSize;
                    const size_t from = total * part / parts;
                    const size_t to = total * (part + 1) / parts;
                    const size_t ai = split(from);
                    const size_t aEnd = split(to);
                    std::merge(a + ai, a + aEnd, b + (from - ai), b + (to - aEnd), merged.data() + begin + from, less);
                });
            }
        }
        next.push_back(n);
        ParallelJobs::RunAll(jobs);
        refs.swap(merged);
        bounds = std::move(next);
    }
    order.clear();
    order.reserve(n);
    for (const AsciiOrderRef& r : refs) order.push_back(r.position);
    return true;
}

}  // namespace FolderItemListingAsciiOrder
