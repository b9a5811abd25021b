#pragma once
// A set that holds its members without owning them: members compare and hash by address, and a
// member must be removed before it is freed.

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

namespace qrn {

template <typename T>
class QRNNonRetainingSet {
public:
    explicit QRNNonRetainingSet(std::size_t capacity = 0) { members_.reserve(capacity); }

    // A missing object is not added.
    void addObject(T* object) {
        if (object) members_.insert(object);
    }
    void removeObject(const T* object) { members_.erase(const_cast<T*>(object)); }
    void removeAllObjects() { members_.clear(); }
    bool containsObject(const T* object) const { return members_.count(const_cast<T*>(object)) > 0; }
    std::size_t count() const { return members_.size(); }
    std::vector<T*> allObjects() const { return {members_.begin(), members_.end()}; }

private:
    std::unordered_set<T*> members_;
};

template <typename T>
std::shared_ptr<QRNNonRetainingSet<T>> qrn_mutableSetUsingWeakReferencesWithCapacity(unsigned capacity) {
    return std::make_shared<QRNNonRetainingSet<T>>(capacity);
}

template <typename T>
std::shared_ptr<QRNNonRetainingSet<T>> qrn_mutableSetUsingWeakReferences() {
    return qrn_mutableSetUsingWeakReferencesWithCapacity<T>(0);
}

}  // namespace qrn
