#pragma once
// The process-wide table of classes by name, for code that looks a class up at run time
// (a class present or not, an object made from a name).
//
// A registrar in a source file of a static library only runs when that object file is linked in;
// register from code that is sure to be linked (or reference the file) when the lookup matters.

#include "Platform/Foundation/Object.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace base {

struct ClassEntry {
    std::string name;
    std::function<ObjectPtr()> make;  // empty for a class that cannot be made from its name alone

    ObjectPtr newObject() const { return make ? make() : nullptr; }
};

class ClassRegistry {
public:
    static ClassRegistry& shared();

    // Registering a name again replaces the earlier entry.
    void registerClass(std::string name, std::function<ObjectPtr()> make);
    std::optional<ClassEntry> classNamed(const std::string& name) const;

private:
    ClassRegistry() = default;
    struct Table;
    Table& table() const;
};

inline std::optional<ClassEntry> classNamed(const std::string& name) {
    return ClassRegistry::shared().classNamed(name);
}

template <typename T>
requires std::derived_from<T, Object>
void registerClass(std::string name) {
    if constexpr (std::default_initializable<T>) {
        ClassRegistry::shared().registerClass(std::move(name), [] { return std::make_shared<T>(); });
    } else {
        ClassRegistry::shared().registerClass(std::move(name), nullptr);
    }
}

template <typename T>
struct ClassRegistrar {
    explicit ClassRegistrar(const char* name) { registerClass<T>(name); }
};

}  // namespace base

#define BASE_CLASS_REGISTRAR_JOIN2(a, b) a##b
#define BASE_CLASS_REGISTRAR_JOIN(a, b) BASE_CLASS_REGISTRAR_JOIN2(a, b)
// Registers class T under `name` when the program starts: BASE_REGISTER_CLASS(qrn::QRNSession, "QRNSession");
#define BASE_REGISTER_CLASS(T, name) \
    static const ::base::ClassRegistrar<T> BASE_CLASS_REGISTRAR_JOIN(baseClassRegistrar_, __LINE__) { name }
