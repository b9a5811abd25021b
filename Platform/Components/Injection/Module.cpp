/*
 * Keeps the binding tables and closes them to change once configured. Bindings are stored by type
 * for resolving and by name for lookup.
 */
#include "Platform/Components/Injection/Module.h"

#include "Platform/Foundation/Log.h"

namespace di {

void Module::configureOnce() {
    std::call_once(configureFlag_, [this] {
        // If configure throws, the flag stays unset and sealed_ false, so the next injector made
        // from this module runs it again.
        configure();
        sealed_ = true;
    });
}

bool Module::refuseChange(const Key& key) const {
    // Injectors made from this module read the bindings without a lock.
    if (!sealed_) return false;
    base::logf("Injection: %@ is already in use; binding %s ignored", this, key.name());
    return true;
}

void Module::addBinding(Binding binding) {
    if (refuseChange(binding.key)) return;
    names_.insert_or_assign(binding.key.name(), binding.key);
    // Read before the move, since binding is an argument of the same call that moves from it.
    auto type = binding.key.type();
    bindings_.insert_or_assign(type, std::move(binding));
}

void Module::addSingleton(const Key& key) {
    if (refuseChange(key)) return;
    names_.insert_or_assign(key.name(), key);
    singletons_.insert(key.type());
}

const Module::Binding* Module::bindingFor(std::type_index type) const {
    auto it = bindings_.find(type);
    return it == bindings_.end() ? nullptr : &it->second;
}

bool Module::isSingleton(std::type_index type) const { return singletons_.count(type) != 0; }

std::optional<Key> Module::keyNamed(std::string_view name) const {
    auto it = names_.find(std::string(name));
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

}  // namespace di
