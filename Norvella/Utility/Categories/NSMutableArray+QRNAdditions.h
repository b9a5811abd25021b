#pragma once
// Nil-safe appending to an array of objects.

#include <memory>
#include <vector>

namespace qrn {

template <typename T, typename U>
void qrn_addObjectIfNotNil(std::vector<std::shared_ptr<T>>& array, const std::shared_ptr<U>& object) {
    if (object) array.push_back(object);
}

}  // namespace qrn
