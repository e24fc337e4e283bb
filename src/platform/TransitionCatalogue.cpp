/*
 * Holds the table of wipe transitions and answers questions about their codes. Build writes the
 * table once as families, groups and variants; Families keeps it, and AllCodes flattens it into
 * one list. The lookups and the random choice read only these two, so a code added to the table
 * reaches them all. Both lists are built at first use and not changed afterwards.
 */
#include "platform/TransitionCatalogue.h"

#include <algorithm>

namespace TransitionCatalogue {
namespace {

// Order matters here: a family's place must equal its random code minus 501, because ResolveRandom
// finds the family by that subtraction. Labels repeat between groups, so only the code identifies
// a variant: 縦方向 is 2 in the first group and 21 in the third.
std::vector<Family> Build() {
    auto s = [](const char* t) { return QString::fromUtf8(t); };
    std::vector<Family> f;
    f.push_back({s("Wipe:"), 501, {
        {s("スライド:"), {{s("横方向"), 1}, {s("縦方向"), 2}}},
        {s("角から:"), {{s("左上"), 3}, {s("右上"), 4}, {s("右下"), 5}, {s("左下"), 6}, {s("四隅"), 7}, {s("四つに分けて"), 8}}},
        {s("中央から:"), {{s("縦方向"), 21}, {s("横方向"), 22}}},
        {s("辺中央から:"), {{s("上辺"), 23}, {s("右辺"), 24}, {s("下辺"), 25}, {s("左辺"), 26}}},
        {s("対角:"), {{s("左上から"), 41}, {s("右上から"), 42}}},
        {s("ボータイ:"), {{s("縦方向"), 43}, {s("横方向"), 44}}},
        {s("ワイプアウト:"), {{s("左対角線"), 45}, {s("右対角線"), 46}, {s("二対角線"), 47}, {s("対角線ボックス"), 48}}},
        {s("Ｖ字:"), {{s("上から"), 61}, {s("右から"), 62}, {s("下から"), 63}, {s("左から"), 64},
                      {s("上向き（開く）"), 65}, {s("右向き（開く）"), 66}, {s("下向き（開く）"), 67}, {s("左向き（開く）"), 68}}},
        {s("ジグザグ:"), {{s("縦方向"), 71}, {s("横方向"), 72}, {s("縦方向中央から"), 73}, {s("横方向中央から"), 74}}},
    }});
    f.push_back({s("Iris:"), 502, {
        {s("三角形:"), {{s("上向き"), 103}, {s("右向き"), 104}, {s("下向き"), 105}, {s("左向き"), 106}}},
        {s("四角形:"), {{s("長方形"), 101}, {s("ダイヤモンド"), 102}, {s("角丸長方形"), 124}, {s("角丸長方形横向き"), 125}}},
        {s("五角形:"), {{s("上向き"), 111}, {s("逆向き"), 112}}},
        {s("六角形:"), {{s("上向き"), 113}, {s("横向き"), 114}}},
        {s("矢印:"), {{s("上向き"), 107}, {s("右向き"), 108}, {s("下向き"), 109}, {s("左向き"), 110}}},
        {s("円:"), {{s("円"), 119}, {s("楕円"), 120}, {s("楕円横向き"), 121}}},
        {s("星形:"), {{s("4頂点"), 127}, {s("5頂点"), 128}, {s("6頂点"), 129}}},
        {s("その他:"), {{s("キャッツアイ"), 122}, {s("キャッツアイ横向き"), 123}, {s("ハート"), 130}, {s("鍵穴"), 131}}},
    }});
    f.push_back({s("Radial:"), 503, {
        {s("右回転:"), {{s("上から"), 201}, {s("右から"), 202}, {s("下から"), 203}, {s("左から"), 204},
                        {s("上と下から"), 205}, {s("左と右から"), 206}, {s("上下左右から"), 207}}},
        {s("左右回転:"), {{s("上から"), 211}, {s("右から"), 212}, {s("上下から"), 213}, {s("左右から"), 214}}},
        {s("ワイパー:"), {{s("上"), 221}, {s("右"), 222}, {s("下"), 223}, {s("左"), 224},
                          {s("上下交差"), 225}, {s("左右交差"), 226}, {s("上下並走"), 227}, {s("左右並走"), 228}}},
        {s("Vオープン:"), {{s("上"), 231}, {s("右"), 232}, {s("左"), 233}, {s("下"), 234}, {s("上下"), 235}, {s("左右"), 236}}},
        {s("角中心に回転:"), {{s("左上"), 241}, {s("左下"), 242}, {s("右下"), 243}, {s("右上"), 244},
                              {s("左上と右下"), 245}, {s("左下と右上"), 246}}},
        {s("開く:"), {{s("上"), 251}, {s("左"), 252}, {s("下"), 253}, {s("右"), 254}}},
        {s("中心から開く:"), {{s("右"), 261}, {s("上"), 262}, {s("上下"), 263}, {s("左右"), 264}}},
    }});
    f.push_back({s("Matrix:"), 504, {
        {s("縦方向:"), {{s("標準"), 302}, {s("上から"), 320}, {s("下から"), 321}, {s("左上と右下から"), 322}, {s("左下と右上から"), 323}}},
        {s("横方向:"), {{s("標準"), 301}, {s("左から"), 324}, {s("右から"), 325}, {s("左上下から"), 326}, {s("右上下から"), 327}}},
        {s("対角線方向:"), {{s("左上"), 303}, {s("右上"), 304}, {s("右下"), 305}, {s("左下"), 306}, {s("上と右"), 328}, {s("下と右"), 329}}},
        {s("時計回り:"), {{s("左上"), 310}, {s("右上"), 311}, {s("右下"), 312}, {s("左下"), 313}}},
        {s("反時計回り:"), {{s("左上"), 314}, {s("右上"), 315}, {s("右下"), 316}, {s("左下"), 317}}},
        {s("二重渦巻き:"), {{s("上"), 340}, {s("下"), 341}, {s("右"), 342}, {s("左"), 343}}},
        {s("四渦巻き:"), {{s("縦"), 344}, {s("横"), 345}}},
        {s("滝:"), {{s("縦左"), 350}, {s("縦右"), 351}, {s("横左"), 352}, {s("横右"), 353}}},
    }});
    return f;
}

// Keeps the table's order, which is not numeric: the second family starts 103, 104, 105, 106, 101.
std::vector<int32_t> CodesOf(const Family& family) {
    std::vector<int32_t> codes;
    for (const Group& g : family.groups)
        for (const Variant& v : g.variants) codes.push_back(v.code);
    return codes;
}

}  // namespace

const std::vector<Family>& Families() {
    // The language runs a local static's initialisation once even when several threads arrive
    // together, so callers need no lock and may keep the reference.
    static const std::vector<Family> families = Build();
    return families;
}

const std::vector<int32_t>& AllCodes() {
    // Calling Families in the initialiser makes sure the table exists before it is flattened,
    // whichever function is asked first.
    static const std::vector<int32_t> codes = [] {
        std::vector<int32_t> all;
        for (const Family& f : Families()) {
            const auto c = CodesOf(f);
            all.insert(all.end(), c.begin(), c.end());
        }
        return all;
    }();
    return codes;
}

bool IsWipeCode(int32_t code) {
    const auto& all = AllCodes();
    // A linear search, as the list is not sorted and a binary search would miss codes. The random
    // codes 409 and 501 to 504 are not in the list, so they give false.
    return std::find(all.begin(), all.end(), code) != all.end();
}

int FamilyOfCode(int32_t code) {
    const auto& families = Families();
    for (size_t i = 0; i < families.size(); ++i) {
        // A family's own random code counts as a member: 502 and 124 both give 1. The code 409
        // belongs to no single family and falls through to -1, as do 0 and 1000.
        if (families[i].randomCode == code) return int(i);
        for (const Group& g : families[i].groups)
            for (const Variant& v : g.variants)
                if (v.code == code) return int(i);
    }
    return -1;
}

int32_t ResolveRandom(int32_t code, uint32_t pick) {
    if (code == kRandomAny) {
        const auto& all = AllCodes();
        // The remainder keeps the index in range for whatever pick comes in: with 133 codes, a
        // pick of 134 gives index 1, which is code 2. The same pick always gives the same code.
        return all[pick % all.size()];
    }
    // The upper bound follows the number of families, so with four of them 501 to 504 pass and the
    // index below stays within 0 to 3.
    if (code >= kRandomFamilyFirst && code < kRandomFamilyFirst + int32_t(Families().size())) {
        // For 502 the index is 1, a family of 26 codes; a pick of 30 leaves 4, the fifth code in
        // list order, 101. A family without variants would make the remainder below divide by
        // zero, so each needs at least one.
        const auto codes = CodesOf(Families()[size_t(code - kRandomFamilyFirst)]);
        return codes[pick % codes.size()];
    }
    return code;
}

}  // namespace TransitionCatalogue
