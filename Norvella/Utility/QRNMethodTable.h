#pragma once
// Method slots of the SDK's classes: a process-wide table keyed by class and selector that a class
// with exchangeable methods consults on every call. A class registers its own bodies once; replacing
// or exchanging an entry changes the behaviour for every object of that class at once, and a
// replaced body stays callable under "__original_" + selector.

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"

#include <any>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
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

// A receiver that passes on the messages its class does not answer (a proxy).
class QRNMessageForwarding {
public:
    virtual ~QRNMessageForwarding() = default;
    // Asked for each such message before it is passed on; none leaves the message unrecognised.
    virtual base::ObjectPtr forwardingTargetForSelector(const std::string& selector) = 0;
};

template <typename Signature>
struct QRNMessage;

// A message sent by selector, as the platform's message send: the receiver's class answers it (looked
// up by the receiver's class name, then by the name of the signature's receiver type, which covers a
// subclass the table does not know); a receiver that forwards passes on what its class does not
// answer; a message to no object does nothing and answers the empty value. Anything else fails as an
// unrecognised selector.
template <typename R, typename Receiver, typename... Params>
requires std::derived_from<Receiver, base::Object>
struct QRNMessage<R(Receiver&, Params...)> {
    template <typename... Args>
    static R send(const base::ObjectPtr& receiver, const std::string& selector, Args&&... args) {
        base::ObjectPtr current = receiver;
        // The bound keeps two proxies that forward to each other from hanging the send.
        for (int hops = 0; current && hops < 16; ++hops) {
            auto& table = QRNMethodTable::shared();
            auto function = table.implementation<R(Receiver&, Params...)>(current->className(), selector);
            if (!function)
                function =
                    table.implementation<R(Receiver&, Params...)>(base::demangledClassName(typeid(Receiver)), selector);
            auto* typed = dynamic_cast<Receiver*>(current.get());
            if (function && typed) return function(*typed, std::forward<Args>(args)...);
            auto* forwarding = dynamic_cast<QRNMessageForwarding*>(current.get());
            base::ObjectPtr target = forwarding ? forwarding->forwardingTargetForSelector(selector) : nullptr;
            if (!target) {
                throw base::Exception("NSInvalidArgumentException", "-[" + current->className() + " " + selector +
                                                                        "]: unrecognized selector sent to instance");
            }
            current = std::move(target);
        }
        if (current) {
            throw base::Exception("NSInvalidArgumentException",
                                  "-[" + current->className() + " " + selector + "]: forwarded too many times");
        }
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

template <typename Signature, typename... Args>
auto QRNSendMessage(const base::ObjectPtr& receiver, const std::string& selector, Args&&... args) {
    return QRNMessage<Signature>::send(receiver, selector, std::forward<Args>(args)...);
}

}  // namespace qrn
