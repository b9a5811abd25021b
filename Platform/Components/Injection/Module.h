#pragma once
// A module lists the bindings an injector answers with. Each start mode has its own subclass whose
// `configure` makes the bindings; the injector runs it once, when it is made from the module, and
// the bindings are fixed from then on. A later binding of the same protocol or class replaces an
// earlier one.

#include "Platform/Components/Injection/Injectable.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

namespace di {

class Injector;

class Module : public base::Object {
public:
    struct Binding {
        Key key;
        // A class binding answers what a request for `target` answers (targets only ever go down the
        // class tree, so following them ends); an object binding answers `object`.
        std::optional<Key> target;
        base::ObjectPtr object;
    };

    Module() = default;

    // Subclasses call their base class's configure first, then bind.
    virtual void configure() {}

    // A protocol answered by a new object of a class (or the class's singleton).
    template <typename Impl, typename Protocol>
    void bindClassToProtocol() {
        static_assert(std::is_base_of_v<Protocol, Impl>, "the class bound to a protocol implements it");
        registerClass<Impl>();
        addBinding(Binding{key<Protocol>(), key<Impl>(), nullptr});
    }

    // A class answered by another one, usually its subclass.
    template <typename Impl, typename Class>
    void bindClassToClass() {
        static_assert(std::is_base_of_v<base::Object, Class>, "use bindClassToProtocol for a protocol");
        static_assert(std::is_base_of_v<Class, Impl>, "the class answered for a class is of that class");
        registerClass<Impl>();
        registerClass<Class>();
        addBinding(Binding{key<Class>(), key<Impl>(), nullptr});
    }

    // A protocol answered by this very object, whatever the request's arguments.
    template <typename Protocol, typename Obj>
    void bindToProtocol(std::shared_ptr<Obj> object) {
        static_assert(std::is_base_of_v<Protocol, Obj>, "the object bound to a protocol implements it");
        static_assert(std::is_base_of_v<base::Object, Obj>, "bound objects derive from base::Object");
        addBinding(Binding{key<Protocol>(), std::nullopt, std::move(object)});
    }

    // A class answered by this very object.
    template <typename Class, typename Obj>
    void bindToClass(std::shared_ptr<Obj> object) {
        static_assert(std::is_base_of_v<base::Object, Class>, "use bindToProtocol for a protocol");
        static_assert(std::is_base_of_v<Class, Obj>, "the object answered for a class is of that class");
        registerClass<Class>();
        addBinding(Binding{key<Class>(), std::nullopt, std::move(object)});
    }

    // The class is built once per injector, on first request, and kept by the injector.
    template <typename Class>
    void registerSingleton() {
        registerClass<Class>();
        addSingleton(key<Class>());
    }

    const Binding* bindingFor(std::type_index type) const;
    bool isSingleton(std::type_index type) const;
    // The protocol or class of that name that this module binds or scopes.
    std::optional<Key> keyNamed(std::string_view name) const;

private:
    friend std::shared_ptr<Injector> createInjector(std::shared_ptr<Module> module);
    // Runs `configure` the first time an injector is made from this module.
    void configureOnce();
    void addBinding(Binding binding);
    void addSingleton(const Key& key);
    bool refuseChange(const Key& key) const;

    std::once_flag configureFlag_;
    bool sealed_ = false;
    std::unordered_map<std::type_index, Binding> bindings_;
    std::unordered_set<std::type_index> singletons_;
    std::unordered_map<std::string, Key> names_;
};

}  // namespace di
