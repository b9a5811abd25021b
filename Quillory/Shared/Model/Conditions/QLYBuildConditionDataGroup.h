#pragma once
// Build conditions ("build", at login only; never a live group): whether this is the SDK's first
// start in this home, how many starts the app's current version code has seen, and the version
// code it changed from. Every gathering counts one start; the counts live in the base folder.

#include "Platform/Foundation/Value.h"

#include <optional>

namespace qly {

class QLYBuildConditionDataGroup {
public:
    static constexpr const char* BuildVersionInfoFileName = "buildVersionInfo";

    // {"build": {"installation", "launch_count", "changed_from" (only when the version changed)}}.
    static std::optional<base::Value> initialConditionData();
};

}  // namespace qly
