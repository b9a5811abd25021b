#pragma once
// An injector builds objects from its module's bindings: it follows protocol and class bindings to
// a class, builds it (with the request's arguments through the class's `injectionInitializer`),
// fills the properties of its `injectionRequires` from the same injector, then calls its
// `awakeFromInjection`. It owns the singletons it has built; callers own everything else.
//
// Requests answer none when nothing binds a protocol and the class is unknown, when the arguments
// don't fit the initializer, and for a property that would need the object still being built
// (a cycle of non-singletons). A singleton is kept before its properties are filled, so singletons
// that require each other each get the other one.

#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Components/Injection/Module.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace di {

class ObjectFactory;

class Injector : public base::Object {
    struct Private {
        explicit Private() = default;
    };

public:
    Injector(std::shared_ptr<Module> module, Private);

    base::ObjectPtr getObject(const Key& key, const Arguments& args = {});
    // By the name of a protocol or class the module binds, or of a registered class.
    base::ObjectPtr getObject(std::string_view name, const Arguments& args = {});

    template <typename T, typename... Args>
    std::shared_ptr<T> getObject(Args&&... args) {
        if constexpr (std::is_base_of_v<base::Object, T>) registerClass<T>();
        return std::dynamic_pointer_cast<T>(getObject(key<T>(), Arguments{Argument(std::forward<Args>(args))...}));
    }

    // The factory bound to this injector; what a property of type di::ObjectFactory receives.
    std::shared_ptr<ObjectFactory> objectFactory();
    const std::shared_ptr<Module>& module() const { return module_; }

private:
    friend std::shared_ptr<Injector> createInjector(std::shared_ptr<Module> module);
    base::ObjectPtr resolve(const Key& key, const Arguments& args);
    base::ObjectPtr build(const ClassInfo& info, const Arguments& args);
    void fill(const ClassInfo& info, base::Object& object);

    std::shared_ptr<Module> module_;
    // Building fills properties through the injector again, on the same thread.
    std::recursive_mutex mutex_;
    std::unordered_map<std::type_index, base::ObjectPtr> singletons_;
    std::unordered_set<std::type_index> building_;
    std::shared_ptr<ObjectFactory> factory_;
};

// Configures the module (once per module) and makes an injector from it; no module is an empty one.
std::shared_ptr<Injector> createInjector(std::shared_ptr<Module> module);

// Makes objects through the injector that made it. It does not keep that injector alive (objects
// the injector keeps hold factories, and the injector holds them): once the injector is gone, every
// request answers none.
class ObjectFactory : public base::Object {
public:
    explicit ObjectFactory(std::weak_ptr<Injector> injector) : injector_(std::move(injector)) {}

    base::ObjectPtr getObject(const Key& key, const Arguments& args = {}) const;
    base::ObjectPtr getObject(std::string_view name, const Arguments& args = {}) const;

    template <typename T, typename... Args>
    std::shared_ptr<T> getObject(Args&&... args) const {
        auto injector = injector_.lock();
        if (!injector) return nullptr;
        return injector->getObject<T>(std::forward<Args>(args)...);
    }

    base::ObjectPtr operator[](const Key& key) const { return getObject(key); }

    std::shared_ptr<Injector> injector() const { return injector_.lock(); }

private:
    std::weak_ptr<Injector> injector_;
};

// The process's default injector: none until one is set; replacing it releases the old one's
// singletons once nothing else holds it. Safe to read from any thread.
std::shared_ptr<Injector> defaultInjector();
void setDefaultInjector(std::shared_ptr<Injector> injector);

}  // namespace di
