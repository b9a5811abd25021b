#pragma once
// The value type by name only, for headers that pass it by reference: the JSON library's full
// definition stays out of them. Here too is the keyed storage of a dictionary Value: its members in
// the order they were added, as the JSON library's ordered map keeps them, with a hash index once
// there are more than a few, so that adding or finding a key does not walk the members (an object
// of 100,000 keys was read in quadratic time). A key added again keeps its place; lookups answer
// its first member.

#include <nlohmann/json_fwd.hpp>
#include <nlohmann/ordered_map.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
struct ValueMap : nlohmann::ordered_map<Key, T, IgnoredLess, Allocator> {
    using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;
    using Container = typename Base::Container;
    using key_type = typename Base::key_type;
    using mapped_type = typename Base::mapped_type;
    using value_type = typename Base::value_type;
    using size_type = typename Base::size_type;
    using iterator = typename Base::iterator;
    using const_iterator = typename Base::const_iterator;
    using key_compare = typename Base::key_compare;

    ValueMap() = default;
    template <class It>
    ValueMap(It first, It last, const Allocator& alloc = Allocator()) : Base(first, last, alloc) {
        reindex();
    }
    ValueMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator()) : Base(init, alloc) {
        reindex();
    }

    template <class K>
    std::pair<iterator, bool> emplace(K&& key, T&& value) {
        if (auto found = position(key); found != npos) return {this->begin() + found, false};
        Container::emplace_back(std::forward<K>(key), std::move(value));
        noteAdded();
        return {std::prev(this->end()), true};
    }

    template <class K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    template <class K>
    const T& operator[](K&& key) const {
        return at(key);
    }

    template <class K>
    T& at(const K& key) {
        if (auto found = position(key); found != npos) return Container::operator[](found).second;
        throw std::out_of_range("key not found");
    }
    template <class K>
    const T& at(const K& key) const {
        if (auto found = position(key); found != npos) return Container::operator[](found).second;
        throw std::out_of_range("key not found");
    }

    template <class K>
    iterator find(const K& key) {
        auto found = position(key);
        return found == npos ? this->end() : this->begin() + found;
    }
    template <class K>
    const_iterator find(const K& key) const {
        auto found = position(key);
        return found == npos ? this->end() : this->begin() + found;
    }
    template <class K>
    size_type count(const K& key) const {
        return position(key) == npos ? 0 : 1;
    }
    template <class K>
    bool contains(const K& key) const {
        return position(key) != npos;
    }

    template <class K, std::enable_if_t<!std::is_same_v<std::decay_t<K>, iterator> &&
                                            !std::is_same_v<std::decay_t<K>, const_iterator>,
                                        int> = 0>
    size_type erase(const K& key) {
        auto found = position(key);
        if (found == npos) return 0;
        erase(this->begin() + found);
        return 1;
    }
    iterator erase(iterator at) { return erase(at, std::next(at)); }
    iterator erase(iterator first, iterator last) {
        auto next = Base::erase(first, last);
        reindex();
        return next;
    }
    void clear() noexcept {
        Container::clear();
        slots_.clear();
    }

    std::pair<iterator, bool> insert(value_type&& member) { return emplace(member.first, std::move(member.second)); }
    std::pair<iterator, bool> insert(const value_type& member) {
        if (auto found = position(member.first); found != npos) return {this->begin() + found, false};
        Container::push_back(member);
        noteAdded();
        return {std::prev(this->end()), true};
    }
    template <class InputIt>
    void insert(InputIt first, InputIt last) {
        for (; first != last; ++first) insert(*first);
    }

private:
    // Below this many members a walk is quicker than hashing, and small maps stay small.
    static constexpr size_type IndexFrom = 16;
    static constexpr size_type npos = static_cast<size_type>(-1);

    template <class K>
    static std::string_view viewOf(const K& key) {
        return std::string_view(key);
    }
    static size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    template <class K>
    size_type position(const K& key) const {
        const std::string_view wanted = viewOf(key);
        if (slots_.empty()) {
            for (size_type i = 0; i < this->size(); ++i)
                if (viewOf(Container::operator[](i).first) == wanted) return i;
            return npos;
        }
        const size_t mask = slots_.size() - 1;
        for (size_t slot = hashOf(wanted) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t entry = slots_[slot];
            if (entry == 0) return npos;
            if (viewOf(Container::operator[](entry - 1).first) == wanted) return entry - 1;
        }
    }

    // Puts the member at `at` in the table unless an earlier one has its key.
    void place(size_type at) {
        const std::string_view key = viewOf(Container::operator[](at).first);
        const size_t mask = slots_.size() - 1;
        for (size_t slot = hashOf(key) & mask;; slot = (slot + 1) & mask) {
            std::uint32_t& entry = slots_[slot];
            if (entry == 0) {
                entry = static_cast<std::uint32_t>(at + 1);
                return;
            }
            if (viewOf(Container::operator[](entry - 1).first) == key) return;
        }
    }

    // The table holds at most half of its slots filled.
    void reindex() {
        slots_.clear();
        if (this->size() < IndexFrom) return;
        size_t slots = 64;
        while (slots < 2 * this->size()) slots *= 2;
        slots_.assign(slots, 0);
        for (size_type i = 0; i < this->size(); ++i) place(i);
    }

    void noteAdded() {
        if (slots_.empty() ? this->size() >= IndexFrom : 2 * this->size() > slots_.size())
            reindex();
        else if (!slots_.empty())
            place(this->size() - 1);
    }

    std::vector<std::uint32_t> slots_;  // a member's position + 1; 0 is a free slot
};

using Value = nlohmann::basic_json<ValueMap>;

}  // namespace base
