#pragma once
// What a class declares to be built by the injection container: its key, the properties the
// container fills (`injectionRequires`), an optional initializer with arguments
// (`injectionInitializer`) and the hook called once the properties are filled (`awakeFromInjection`).
//
//   class Thing : public BaseThing {
//   public:
//       using injectionInitializer = di::Initializer<std::string, std::shared_ptr<Other>>;
//       Thing(std::string title, std::shared_ptr<Other> other);
//       static di::Requirements injectionRequires() {
//           return di::Requirements::inherit<BaseThing>({di::property("factory", &Thing::factory)});
//       }
//       void awakeFromInjection();   // calls BaseThing::awakeFromInjection() first
//       std::shared_ptr<di::ObjectFactory> factory;
//   };
//   DI_REGISTER(Thing);   // only needed for lookups by name; typed use registers a class itself
//
// A class without its own `injectionRequires` has its base class's; one without its own
// `injectionInitializer` is built with its base class's parameters, so it needs such a constructor.
//
// The three declarations are public (the container does not see private ones), and
// `injectionRequires` is defined where the property types are complete.
//
// Protocols are abstract classes that do not derive from base::Object; classes derive from it.

#include "Platform/Foundation/Object.h"

#include <any>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace di {

// Names a protocol or a class: compared by type, carrying the class name for lookups and messages.
class Key {
public:
    Key(std::type_index type, std::string name) : type_(type), name_(std::move(name)) {}
    std::type_index type() const { return type_; }
    const std::string& name() const { return name_; }
    friend bool operator==(const Key& a, const Key& b) { return a.type_ == b.type_; }

private:
    std::type_index type_;
    std::string name_;
};

template <typename T>
const Key& key() {
    // Never destroyed: threads that outlive static destruction still look classes up.
    static const Key& k = *new Key(typeid(T), base::demangledClassName(typeid(T)));
    return k;
}

namespace detail {
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
std::string typeName(const std::type_info& type);
}  // namespace detail

// One argument of a request: an object (held as base::Object, so that it can be handed to a
// parameter of any of its protocols) or a plain value.
class Argument {
public:
    template <typename T>
    requires(!std::same_as<std::remove_cvref_t<T>, Argument>)
        Argument(T&& value) {  // NOLINT: implicit by design, arguments are written as a plain list
        using D = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<D, std::nullptr_t>) {
            isObject_ = true;
        } else if constexpr (detail::IsSharedPtr<D>::value) {
            using E = typename D::element_type;
            if constexpr (std::is_base_of_v<base::Object, E>) {
                isObject_ = true;
                object_ = value;
            } else if constexpr (std::is_polymorphic_v<E>) {
                object_ = std::dynamic_pointer_cast<base::Object>(value);
                isObject_ = !value || object_;
                if (!isObject_) value_ = value;
            } else {
                value_ = std::forward<T>(value);
            }
        } else if constexpr (std::is_same_v<D, std::string_view>) {
            value_ = std::string(value);
        } else if constexpr (std::is_convertible_v<D, const char*>) {
            const char* text = value;
            if (text)
                value_ = std::string(text);
            else
                isObject_ = true;
        } else {
            value_ = std::forward<T>(value);
        }
    }

    bool isObject() const { return isObject_; }
    const base::ObjectPtr& object() const { return object_; }
    const std::any& value() const { return value_; }
    // The kind of value held, for messages.
    std::string typeName() const;

private:
    bool isObject_ = false;
    base::ObjectPtr object_;
    std::any value_;
};

using Arguments = std::vector<Argument>;

// Declares the initializer a class is built with when a request carries arguments: the class is
// constructed with these parameters. Missing trailing arguments take empty values (null objects,
// empty strings, no optional), as when the container builds the class to fill a property.
template <typename... Params>
struct Initializer {
    using Parameters = std::tuple<Params...>;
};

// One property the container fills: its name, what it needs, and how to store the answer.
struct Requirement {
    std::string name;
    Key key;
    // False when the target or the answer is not of the declared types.
    std::function<bool(base::Object& target, const base::ObjectPtr& value)> assign;
};

// A class's `injectionRequires`: its own properties joined with those of its base class.
class Requirements {
public:
    Requirements() = default;
    Requirements(std::initializer_list<Requirement> own);

    // The base class's list followed by the class's own; a property of the same name replaces the
    // base's entry (a subclass asking for a narrower type).
    template <typename Base>
    static Requirements inherit(std::initializer_list<Requirement> own) {
        Requirements joined;
        if constexpr (requires {
                          { Base::injectionRequires() } -> std::convertible_to<Requirements>;
                      })
            joined = Base::injectionRequires();
        for (const auto& r : own) joined.add(r);
        return joined;
    }

    const std::vector<Requirement>& list() const { return list_; }
    std::vector<std::string> names() const;
    const Requirement* find(std::string_view name) const;

private:
    void add(const Requirement& requirement);
    std::vector<Requirement> list_;
};

struct ClassInfo;
template <typename T>
const ClassInfo& registerClass();

namespace detail {
template <typename Target, typename C, typename M, typename Store>
Requirement makeRequirement(std::string name, Store store) {
    static_assert(std::is_polymorphic_v<M>, "an injected property holds an object or a protocol");
    using Needed = std::conditional_t<std::is_void_v<Target>, M, Target>;
    // A property of a class nothing binds still gets a new object of that class.
    if constexpr (std::is_base_of_v<base::Object, Needed>) registerClass<Needed>();
    return Requirement{std::move(name), key<Needed>(), [store](base::Object& target, const base::ObjectPtr& value) {
                           auto* self = dynamic_cast<C*>(&target);
                           auto typed = std::dynamic_pointer_cast<M>(value);
                           if (!self || (value && !typed)) return false;
                           store(*self, std::move(typed));
                           return true;
                       }};
}
}  // namespace detail

// A property held in a member: `di::property("settings", &QRNThing::settings)`. The protocol or
// class asked for is the member's type unless given: `di::property<QRNFeedbackIssueComposer>(...)`.
template <typename Target = void, typename C, typename M>
Requirement property(std::string name, std::shared_ptr<M> C::*member) {
    return detail::makeRequirement<Target, C, M>(
        std::move(name), [member](C& self, std::shared_ptr<M> value) { self.*member = std::move(value); });
}

// A property stored through its setter.
template <typename Target = void, typename C, typename M>
Requirement property(std::string name, void (C::*setter)(std::shared_ptr<M>)) {
    return detail::makeRequirement<Target, C, M>(
        std::move(name), [setter](C& self, std::shared_ptr<M> value) { (self.*setter)(std::move(value)); });
}

template <typename Target = void, typename C, typename M>
Requirement property(std::string name, void (C::*setter)(const std::shared_ptr<M>&)) {
    return detail::makeRequirement<Target, C, M>(
        std::move(name), [setter](C& self, std::shared_ptr<M> value) { (self.*setter)(value); });
}

// How the container builds and wakes one class.
struct ClassInfo {
    Key key;
    // Empty for a class that cannot be built (abstract, or neither default-constructible nor
    // declaring an initializer). Answers none, with a log line, for unusable arguments.
    std::function<base::ObjectPtr(const Arguments&)> construct;
    std::function<Requirements()> requirements;
    std::function<void(base::Object&)> awake;
};

namespace detail {
const ClassInfo& addClass(ClassInfo info);
void logArgumentMismatch(const Key& key, size_t index, const Argument& argument, const std::type_info& wanted);
void logTooManyArguments(const Key& key, size_t given, size_t taken);

template <typename V>
bool extract(const Key& owner, size_t index, const Arguments& args, V& out) {
    if (index >= args.size()) return true;  // missing: keeps the empty value
    const Argument& arg = args[index];
    bool ok = false;
    if constexpr (IsSharedPtr<V>::value) {
        using E = typename V::element_type;
        if (arg.isObject()) {
            if (!arg.object()) {
                ok = true;
            } else if constexpr (std::is_polymorphic_v<E>) {
                out = std::dynamic_pointer_cast<E>(arg.object());
                ok = out != nullptr;
            }
        } else if (const auto* p = std::any_cast<V>(&arg.value())) {
            out = *p;
            ok = true;
        }
    } else if constexpr (IsOptional<V>::value) {
        using U = typename V::value_type;
        if (arg.isObject() && !arg.object()) {
            ok = true;
        } else if (const auto* p = std::any_cast<V>(&arg.value())) {
            out = *p;
            ok = true;
        } else if (const auto* u = std::any_cast<U>(&arg.value())) {
            out = *u;
            ok = true;
        }
    } else if (const auto* p = std::any_cast<V>(&arg.value())) {
        out = *p;
        ok = true;
    }
    if (!ok) logArgumentMismatch(owner, index, arg, typeid(V));
    return ok;
}

template <typename T, typename... Params>
base::ObjectPtr constructWith(const Arguments& args, std::tuple<Params...>*) {
    static_assert(std::is_constructible_v<T, Params...>,
                  "a class's injectionInitializer names the parameters of one of its constructors "
                  "(a subclass inheriting the declaration needs that constructor too)");
    const Key& k = key<T>();
    if (args.size() > sizeof...(Params)) {
        logTooManyArguments(k, args.size(), sizeof...(Params));
        return nullptr;
    }
    std::tuple<std::decay_t<Params>...> values;
    bool ok = [&]<size_t... I>(std::index_sequence<I...>) { return (extract(k, I, args, std::get<I>(values)) && ...); }
    (std::index_sequence_for<Params...>{});
    if (!ok) return nullptr;
    return std::apply([](auto&... v) { return std::make_shared<T>(std::move(v)...); }, values);
}

template <typename T>
ClassInfo describeClass() {
    ClassInfo info{key<T>(), {}, {}, {}};
    if constexpr (requires { typename T::injectionInitializer::Parameters; }) {
        info.construct = [](const Arguments& args) {
            return constructWith<T>(args, static_cast<typename T::injectionInitializer::Parameters*>(nullptr));
        };
    } else if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.construct = [](const Arguments& args) -> base::ObjectPtr {
            if (!args.empty()) {
                logTooManyArguments(key<T>(), args.size(), 0);
                return nullptr;
            }
            return std::make_shared<T>();
        };
    }
    if constexpr (requires {
                      { T::injectionRequires() } -> std::convertible_to<Requirements>;
                  })
        info.requirements = [] { return Requirements(T::injectionRequires()); };
    if constexpr (requires(T & t) { t.awakeFromInjection(); })
        info.awake = [](base::Object& object) {
            if (auto* self = dynamic_cast<T*>(&object)) self->awakeFromInjection();
        };
    return info;
}
}  // namespace detail

// Makes a class known to the container (idempotent). Typed requests and bindings call it, so a
// class needs DI_REGISTER only to be found by name before anything names its type.
template <typename T>
const ClassInfo& registerClass() {
    static_assert(std::is_base_of_v<base::Object, T>, "injectable classes derive from base::Object");
    static const ClassInfo& info = detail::addClass(detail::describeClass<T>());
    return info;
}

// The class registered under a name (its class name without namespace); none when no class or
// more than one class has that name.
const ClassInfo* classNamed(std::string_view name);
const ClassInfo* classFor(std::type_index type);

}  // namespace di

#define DI_CONCAT_INNER(a, b) a##b
#define DI_CONCAT(a, b) DI_CONCAT_INNER(a, b)
// Registers a class at load time so that it can be found by name. A static library drops an object
// file that nothing references, so register in a file the program links for other reasons.
#define DI_REGISTER(Class)                                                                   \
    [[maybe_unused]] static const ::di::ClassInfo& DI_CONCAT(diRegistration_, __COUNTER__) = \
        ::di::registerClass<Class>()
