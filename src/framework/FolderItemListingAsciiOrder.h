#pragma once
// The listings' name order, reached without the collator for names of plain printable ASCII.
//
// A collation key costs about half a microsecond and two heap blocks a name; for a folder of
// 100,000 names that is more than reading the folder. For printable ASCII the collator's order
// (numeric mode, case ignored, punctuation significant) is a plain comparison of one weight per
// character, a run of digits weighing as its value. The weights are taken from the collator
// itself, once, and checked against it on names that show each rule; when it answers otherwise
// (another collation library, another version of its rules) this way is never used.
// Any thread.
#include <QCollator>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace FolderItemListingAsciiOrder {

// The positions 0..n-1 ordered by name(i) as `collator` orders the names, names it finds equal
// ordered by tie(i) bytewise. False (order untouched) when a name holds anything but printable
// ASCII or a run of more than 200 digits, or when the collator's rules are not the ones this
// relies on; the caller then sorts with the collator. `makeCollator` is asked only the first time.
bool Order(size_t n, const std::function<std::string_view(uint32_t)>& name,
           const std::function<std::string_view(uint32_t)>& tie, const std::function<QCollator()>& makeCollator,
           std::vector<uint32_t>& order);

// Whether this way is used with such a collator (for the checks of tests).
bool Usable(const std::function<QCollator()>& makeCollator);

}  // namespace FolderItemListingAsciiOrder
