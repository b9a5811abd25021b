#pragma once
// Calls a one-argument setter of an object with a boxed value converted to the setter's argument
// type, the way a setter is called by name from a property list.

#include "Platform/Foundation/Value.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace qrn {

// An argument after conversion; std::monostate when no conversion applied (the argument stays zero).
using QRNArgument =
    std::variant<std::monostate, base::Value, char, int, short, long, long long, unsigned char, unsigned int,
                 unsigned short, unsigned long, unsigned long long, float, double, bool, std::string>;

// The argument type code of a setter's parameter type, and how the parameter is read from an argument.
template <typename T>
struct QRNArgumentTraits;

namespace detail {
template <typename T, char Code>
struct PlainArgument {
    static constexpr const char encoding[2] = {Code, '\0'};
    static T read(const QRNArgument& argument) {
        const T* value = std::get_if<T>(&argument);
        return value ? *value : T{};
    }
};
}  // namespace detail

template <>
struct QRNArgumentTraits<char> : detail::PlainArgument<char, 'c'> {};
template <>
struct QRNArgumentTraits<int> : detail::PlainArgument<int, 'i'> {};
template <>
struct QRNArgumentTraits<short> : detail::PlainArgument<short, 's'> {};
template <>
struct QRNArgumentTraits<long> : detail::PlainArgument<long, 'l'> {};
template <>
struct QRNArgumentTraits<long long> : detail::PlainArgument<long long, 'q'> {};
template <>
struct QRNArgumentTraits<unsigned char> : detail::PlainArgument<unsigned char, 'C'> {};
template <>
struct QRNArgumentTraits<unsigned int> : detail::PlainArgument<unsigned int, 'I'> {};
template <>
struct QRNArgumentTraits<unsigned short> : detail::PlainArgument<unsigned short, 'S'> {};
template <>
struct QRNArgumentTraits<unsigned long> : detail::PlainArgument<unsigned long, 'L'> {};
template <>
struct QRNArgumentTraits<unsigned long long> : detail::PlainArgument<unsigned long long, 'Q'> {};
template <>
struct QRNArgumentTraits<float> : detail::PlainArgument<float, 'f'> {};
template <>
struct QRNArgumentTraits<double> : detail::PlainArgument<double, 'd'> {};
template <>
struct QRNArgumentTraits<bool> : detail::PlainArgument<bool, 'B'> {};
template <>
struct QRNArgumentTraits<base::Value> : detail::PlainArgument<base::Value, '@'> {};

// A text property takes an object: a text as it is, null as none, any other value as its JSON text.
template <>
struct QRNArgumentTraits<std::optional<std::string>> {
    static constexpr const char encoding[2] = {'@', '\0'};
    static std::optional<std::string> read(const QRNArgument& argument);
};

// What a class offers to qrn_setValue: the type code and the call of each one-argument method.
class QRNTypedSetterTarget {
public:
    virtual ~QRNTypedSetterTarget() = default;
    // None when the receiver does not answer the selector with one argument.
    virtual std::optional<std::string> argumentTypeEncoding(const std::string& selector) const = 0;
    virtual void invokeSelector(const std::string& selector, const QRNArgument& argument) = 0;
};

// The setters of class C by selector, built once per class.
template <typename C>
class QRNSetterTable {
public:
    template <typename T>
    QRNSetterTable& add(const std::string& selector, void (C::*setter)(T)) {
        using Plain = std::remove_cvref_t<T>;
        entries_[selector] =
            Entry{QRNArgumentTraits<Plain>::encoding, [setter](C& receiver, const QRNArgument& argument) {
                      (receiver.*setter)(QRNArgumentTraits<Plain>::read(argument));
                  }};
        return *this;
    }

    std::optional<std::string> encoding(const std::string& selector) const {
        auto it = entries_.find(selector);
        if (it == entries_.end()) return std::nullopt;
        return it->second.encoding;
    }

    void invoke(C& receiver, const std::string& selector, const QRNArgument& argument) const {
        if (auto it = entries_.find(selector); it != entries_.end()) it->second.call(receiver, argument);
    }

private:
    struct Entry {
        std::string encoding;
        std::function<void(C&, const QRNArgument&)> call;
    };
    std::map<std::string, Entry> entries_;
};

// The value converted by the first matching row of the type-code table ("@" or "#", "c", "i", "s",
// "l", "q", "C", "I", "S", "L", "Q", "f", "d", "B", "*"); none matched gives std::monostate.
QRNArgument QRNConvertArgument(const base::Value& value, const std::string& typeEncoding);

// Calls the receiver's one-argument method with the converted value; does nothing for a selector
// the receiver does not answer.
void qrn_setValue(QRNTypedSetterTarget& receiver, const base::Value& value, const std::string& selector);

}  // namespace qrn
