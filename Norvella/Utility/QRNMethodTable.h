#pragma once
// Method slots of the SDK's classes: a process-wide table keyed by class and selector that a class
// with exchangeable methods consults on every call. A class registers its own bodies once; replacing
// or exchanging an entry changes the behaviour for every object of that class at once, and a
// replaced body stays callable under "__original_" + selector.

#include "Platform/Foundation/Exception.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

namespace qrn {

// One implementation: a std::function of some signature. Its address is its identity, so two slots
// hold "the same function" only when they share the object.
struct QRNImplementation {
    std::any function;
};

struct QRNMethod {
    std::shared_ptr<const QRNImplementation> implementation;
    std::string typeEncoding;  // the signature's type name; slots of other signatures never mix

    bool operator==(const QRNMethod& other) const = default;
};

template <typename Signature>
QRNMethod QRNMakeMethod(std::function<Signature> function) {
    return QRNMethod{std::make_shared<const QRNImplementation>(QRNImplementation{std::move(function)}),
                     typeid(Signature).name()};
}

class QRNMethodTable {
public:
    static QRNMethodTable& shared();

    // Declares a class and its superclass (none for a root class).
    void registerClass(const std::string& className, const std::optional<std::string>& superclassName);

    // The method as the class answers it, inherited ones included.
    std::optional<QRNMethod> lookUp(const std::string& className, const std::string& selector) const;
    // The class that implements the method the class answers for the selector.
    std::optional<std::string> implementingClass(const std::string& className, const std::string& selector) const;
    // Only a method the class itself implements.
    std::optional<QRNMethod> ownMethod(const std::string& className, const std::string& selector) const;
    // Adds a method to the class itself; false when the class already implements the selector.
    bool addMethod(const std::string& className, const std::string& selector, const QRNMethod& method);
    // Sets the class's own implementation, adding the method when the class only inherited it.
    void setMethod(const std::string& className, const std::string& selector, const QRNMethod& method);
    void exchange(const std::string& className, const std::string& first, const std::string& second);

    // The typed function the class answers for the selector; empty when there is none or it has
    // another signature.
    template <typename Signature>
    std::function<Signature> implementation(const std::string& className, const std::string& selector) const {
        auto method = lookUp(className, selector);
        if (!method || !method->implementation) return {};
        auto* function = std::any_cast<std::function<Signature>>(&method->implementation->function);
        return function ? *function : std::function<Signature>{};
    }

    // Calls the class's current implementation; an unknown selector fails as the platform's does.
    template <typename Signature, typename... Args>
    auto invoke(const std::string& className, const std::string& selector, Args&&... args) const {
        auto function = implementation<Signature>(className, selector);
        if (!function) {
            throw base::Exception("NSInvalidArgumentException",
                                  "-[" + className + " " + selector + "]: unrecognized selector sent to instance");
        }
        return function(std::forward<Args>(args)...);
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::optional<std::string>> superclasses_;
    std::map<std::pair<std::string, std::string>, QRNMethod> methods_;

    std::optional<std::string> ownerLocked(const std::string& className, const std::string& selector) const;
    std::optional<QRNMethod> lookUpLocked(const std::string& className, const std::string& selector) const;
};

}  // namespace qrn
