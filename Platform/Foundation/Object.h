#pragma once
// The root of the platform's object model: shared ownership, weak back references, a class name
// and a description, as the mobile platform's root class offers them.

#include <memory>
#include <string>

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

// The demangled name of a type without its namespace.
std::string demangledClassName(const std::type_info& type);

template <typename T>
bool isKindOf(const std::shared_ptr<Object>& object) {
    return dynamic_cast<T*>(object.get()) != nullptr;
}

}  // namespace base
