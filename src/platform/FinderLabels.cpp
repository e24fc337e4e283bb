#include "platform/FinderLabels.h"

#include <atomic>

namespace {
DefaultFinderLabels g_defaultLabels;
std::atomic<FinderLabels*> g_labels{&g_defaultLabels};

struct LabelEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    const char* name;
};

// Label numbers 1 to 7 in the Finder's order.
constexpr LabelEntry kLabels[7] = {
    {0xA8, 0xA8, 0xA8, "グレイ"},
    {0xB3, 0xDB, 0x5C, "グリーン"},
    {0xC3, 0x8D, 0xD5, "パープル"},
    {0x6D, 0xB4, 0xFF, "ブルー"},
    {0xF5, 0xE3, 0x4D, "イエロー"},
    {0xFB, 0x6A, 0x60, "レッド"},
    {0xF9, 0xA9, 0x4A, "オレンジ"},
};
}  // namespace

FinderLabels& FinderLabels::Current() { return *g_labels.load(std::memory_order_acquire); }

void FinderLabels::Install(FinderLabels* labels) {
    g_labels.store(labels ? labels : &g_defaultLabels, std::memory_order_release);
}

FinderLabel DefaultFinderLabels::GetLabel(int16_t label) {
    if (label < 1 || label > 7) return {};
    const LabelEntry& e = kLabels[label - 1];
    // 8-bit components spread over 16 bits (x * 257), so dividing by 257 gives them back exactly.
    return {uint16_t(e.red * 257), uint16_t(e.green * 257), uint16_t(e.blue * 257), QString::fromUtf8(e.name)};
}
