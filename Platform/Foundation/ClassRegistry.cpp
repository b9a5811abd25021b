#include "Platform/Foundation/ClassRegistry.h"

#include <map>
#include <mutex>

namespace base {

struct ClassRegistry::Table {
    mutable std::mutex mutex;
    std::map<std::string, ClassEntry> entries;
};

ClassRegistry& ClassRegistry::shared() {
    static ClassRegistry& registry = *new ClassRegistry;  // never destroyed: threads read it while the process quits
    return registry;
}

ClassRegistry::Table& ClassRegistry::table() const {
    static Table& table = *new Table;  // never destroyed: threads read it while the process quits
    return table;
}

void ClassRegistry::registerClass(std::string name, std::function<ObjectPtr()> make) {
    if (name.empty()) return;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    ClassEntry entry{name, std::move(make)};
    t.entries.insert_or_assign(std::move(name), std::move(entry));
}

std::optional<ClassEntry> ClassRegistry::classNamed(const std::string& name) const {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(name);
    if (it == t.entries.end()) return std::nullopt;
    return it->second;
}

}  // namespace base
