#pragma once
// The value type by name only, for headers that pass it by reference: the JSON library's full
// definition stays out of them.

#include <nlohmann/json_fwd.hpp>

namespace base {
using Value = nlohmann::ordered_json;
}  // namespace base
