#pragma once
// The root of the platform's object model: shared ownership, weak back references, a class name
// and a description, as the mobile platform's root class offers them.

#include <concepts>
#include <memory>
#include <string>
#include <utility>

namespace base {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // The class name without namespace ("QRNSession" for qrn::QRNSession).
    virtual std::string className() const;
    // "<ClassName: 0x...>" unless a class says more.
    virtual std::string description() const;

    template <typename T>
    std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <typename T>
    std::weak_ptr<T> weakAs() {
        return sharedAs<T>();
    }
};

using ObjectPtr = std::shared_ptr<Object>;

// An object as its class makes one: through the class's own make() when it has one that answers
// this very class (it finishes itself once shared, and its constructors take a key), otherwise
// with std::make_shared. For code that makes objects of classes it is handed.
template <typename T, typename... Args>
std::shared_ptr<T> makeObject(Args&&... args) {
    if constexpr (requires {
                      { T::make(std::forward<Args>(args)...) } -> std::same_as<std::shared_ptr<T>>;
                  }) {
        return T::make(std::forward<Args>(args)...);
    } else {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }
}

// The demangled name of a type without its namespace.
std::string demangledClassName(const std::type_info& type);

template <typename T>
bool isKindOf(const std::shared_ptr<Object>& object) {
    return dynamic_cast<T*>(object.get()) != nullptr;
}

}  // namespace base
