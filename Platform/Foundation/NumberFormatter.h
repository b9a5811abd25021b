#pragma once
// Reads numbers from text in the decimal style of a locale (grouping separators and the locale's
// decimal point), as the platform's number formatter does. Not shared between threads.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace base {

class NumberFormatter final : public Object {
public:
    // An ICU locale id ("en_US", "de_DE"); unset, the process's locale.
    void setLocale(std::string localeIdentifier) { locale_ = std::move(localeIdentifier); }

    // An integer when the value is whole and fits, else a double; none when the whole text is not
    // one number.
    std::optional<Value> numberFromString(std::string_view text) const;

private:
    std::optional<std::string> locale_;
};

}  // namespace base
