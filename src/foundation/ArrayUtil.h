#pragma once
// Copying an object array. Only the references are copied: with std::shared_ptr or Variant
// elements the objects are shared by both arrays, while replacing an element of one leaves the
// other as it was. Runs on the caller's thread.
#include <vector>

namespace ArrayUtil {
// The destination becomes a copy of the source; an empty source empties it.
template <class T>
void ArrayCopy(const std::vector<T>& source, std::vector<T>& destination) {
    if (&source == &destination) return;
    destination.assign(source.begin(), source.end());
}
}  // namespace ArrayUtil
