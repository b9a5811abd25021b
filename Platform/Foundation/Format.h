/*
 * Wraps each printf argument in a tagged FormatArg and hands the list to one non-template
 * function. The format template builds the list on its own stack and passes it to formatArgs as a
 * span. A FormatArg often borrows its characters instead of copying them, so it must not outlive
 * the text it was made from.
 */
#pragma once
// printf-style formatting with the platform's "%@" object conversion: base::format("%@ <%1.0f>", obj, w).
// A missing object prints "(null)"; so does a null C string.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ValueFwd.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace base {

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Double, Text, Null, Pointer };

    template <std::signed_integral T>
    FormatArg(T v) : kind_(Kind::Signed), signed_(v) {}
    // bool satisfies std::unsigned_integral too; it is kept out here, and true is held as Signed
    // 1.
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) FormatArg(T v) : kind_(Kind::Unsigned), unsigned_(v) {}
    FormatArg(bool v) : kind_(Kind::Signed), signed_(v ? 1 : 0) {}
    FormatArg(double v) : kind_(Kind::Double), double_(v) {}
    FormatArg(float v) : kind_(Kind::Double), double_(v) {}
    FormatArg(const char* s) : kind_(s ? Kind::Text : Kind::Null), text_(s ? s : "") {}
    FormatArg(char* s) : FormatArg(static_cast<const char*>(s)) {}
    FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
    FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
    FormatArg(std::nullptr_t) : kind_(Kind::Null) {}
    // A text that may be missing prints "(null)" when it is.
    FormatArg(const std::optional<std::string>& s)
        : kind_(s ? Kind::Text : Kind::Null), text_(s ? std::string_view(*s) : std::string_view()) {}
    FormatArg(const void* p) : kind_(Kind::Pointer), pointer_(p) {}
    FormatArg(const Value& v);
    // A pointer to a complete derived class picks this over const void*, because C++ ranks a
    // conversion to a base class above one to void*.
    FormatArg(const Object* object);
    template <typename T>
    requires std::derived_from<T, Object> FormatArg(const std::shared_ptr<T>& object)
        : FormatArg(static_cast<const Object*>(object.get())) {}
    // Anything else that describes itself (errors, exceptions, value types).
    template <typename T>
    requires requires(const T& t) {
        { t.description() } -> std::convertible_to<std::string>;
    } &&(!std::derived_from<T, Object>)FormatArg(const T& v)
        : kind_(Kind::Text), owned_(v.description()), text_(owned_) {}

    // A memberwise copy would leave text_ viewing the other argument's owned_, which may be gone
    // first, so copying goes through the hand-written assignment.
    FormatArg(const FormatArg& other) { *this = other; }
    FormatArg& operator=(const FormatArg& other);

    Kind kind() const { return kind_; }
    long long asSigned() const;
    unsigned long long asUnsigned() const;
    double asDouble() const;
    std::string_view text() const { return text_; }
    const void* pointer() const { return pointer_; }

private:
    Kind kind_ = Kind::Null;
    long long signed_ = 0;
    unsigned long long unsigned_ = 0;
    double double_ = 0;
    const void* pointer_ = nullptr;
    // Must stay declared before text_: members are initialized in declaration order, and the
    // description() constructor points text_ at the finished owned_.
    std::string owned_;
    std::string_view text_;
};

std::string formatArgs(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::string format(std::string_view fmt, const Args&... args) {
    // C++ has no zero-length arrays, so a call without arguments passes an empty span instead.
    if constexpr (sizeof...(Args) == 0) {
        return formatArgs(fmt, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return formatArgs(fmt, list);
    }
}

// The text "%@" gives for an object: its description, or "(null)".
std::string describe(const Object* object);
template <typename T>
requires std::derived_from<T, Object> std::string describe(const std::shared_ptr<T>& object) {
    return describe(static_cast<const Object*>(object.get()));
}

}  // namespace base
