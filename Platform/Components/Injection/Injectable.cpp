/*
 * Keeps the process-wide table of injectable classes, found by type or by short name, and
 * implements the untemplated parts of arguments and requirements. registerClass adds entries
 * through addClass, and classFor and classNamed look them up, under one mutex that guards both
 * maps. Entries are never removed, so the references and pointers handed out stay valid after the
 * lock is released.
 */
#include "Platform/Components/Injection/Injectable.h"

#include "Platform/Foundation/Log.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace di {

namespace {

struct Registry {
    std::mutex mutex;
    // Owns each ClassInfo on the heap, so its address survives rehashing; byName points at the
    // same objects.
    std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>> byType;
    // Several types may share a short name (namespaces); such a name finds nothing.
    std::map<std::string, std::vector<const ClassInfo*>, std::less<>> byName;
};

Registry& registry() {
    static Registry* shared = new Registry;  // never destroyed: registrations run from static initializers
    return *shared;
}

}  // namespace

namespace detail {

std::string typeName(const std::type_info& type) { return base::demangledClassName(type); }

// The first registration of a type wins; a later one gets the stored entry back and its own info
// is discarded.
const ClassInfo& addClass(ClassInfo info) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto [it, inserted] = r.byType.try_emplace(info.key.type(), nullptr);
    if (inserted) {
        it->second = std::make_unique<ClassInfo>(std::move(info));
        auto& named = r.byName[it->second->key.name()];
        named.push_back(it->second.get());
        // Equality with two logs the clash once, not again for a third class.
        if (named.size() == 2)
            base::logf("Injection: more than one class is named %s; lookups by that name find none",
                       it->second->key.name());
    }
    return *it->second;
}

void logArgumentMismatch(const Key& key, size_t index, const Argument& argument, const std::type_info& wanted) {
    base::logf("Injection: argument %ld for %s is %s, not %s; nothing built", static_cast<long>(index), key.name(),
               argument.typeName(), typeName(wanted));
}

void logTooManyArguments(const Key& key, size_t given, size_t taken) {
    base::logf("Injection: %s takes %ld arguments, %ld given; nothing built", key.name(), static_cast<long>(taken),
               static_cast<long>(given));
}

}  // namespace detail

std::string Argument::typeName() const {
    // Null objects are told apart here, before value_, which is empty for them as well.
    if (isObject_) return object_ ? object_->className() : "a null object";
    if (!value_.has_value()) return "empty";
    return detail::typeName(value_.type());
}

Requirements::Requirements(std::initializer_list<Requirement> own) {
    for (const auto& r : own) add(r);
}

// Replaces in place, so the order holds: adding a new "a" to a, b gives the new a, then b.
void Requirements::add(const Requirement& requirement) {
    for (auto& existing : list_) {
        if (existing.name == requirement.name) {
            existing = requirement;
            return;
        }
    }
    list_.push_back(requirement);
}

std::vector<std::string> Requirements::names() const {
    std::vector<std::string> names;
    names.reserve(list_.size());
    for (const auto& r : list_) names.push_back(r.name);
    return names;
}

// The pointer leads into list_, so it lasts only as long as this object and its unchanged list.
const Requirement* Requirements::find(std::string_view name) const {
    for (const auto& r : list_)
        if (r.name == name) return &r;
    return nullptr;
}

const ClassInfo* classNamed(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    // Two classes sharing the name give null, just like an unknown name, so the result does not
    // depend on registration order.
    if (it == r.byName.end() || it->second.size() != 1) return nullptr;
    return it->second.front();
}

const ClassInfo* classFor(std::type_index type) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second.get();
}

}  // namespace di
