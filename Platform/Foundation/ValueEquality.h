#pragma once
// Dictionaries compared as the platform compares them: by keys and values, not by key order
// (Value's own == minds the order its keys were added in). Arrays keep their order.

#include "Platform/Foundation/ValueFwd.h"

namespace base {

bool equalIgnoringKeyOrder(const Value& a, const Value& b);

}  // namespace base
