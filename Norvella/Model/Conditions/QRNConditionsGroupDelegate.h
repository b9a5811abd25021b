#pragma once
// What a live condition group reports its changes to: the condition handler, a service above the
// groups, which the injector hands each group it makes.

#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace qrn {

class QRNAbstractConditionDataGroup;

class QRNConditionsGroupDelegate {
public:
    virtual ~QRNConditionsGroupDelegate() = default;
    // conditionsGroup:didChangeConditions:
    virtual void didChangeConditions(QRNAbstractConditionDataGroup& group, const base::Value& conditions) = 0;

    // The text, or "none" when there is none: how the groups write a value they could not read.
    static std::string stringOrNoneWhenNil(const std::optional<std::string>& text) { return text.value_or("none"); }
};

}  // namespace qrn
