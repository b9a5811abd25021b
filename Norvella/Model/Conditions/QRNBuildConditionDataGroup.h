#pragma once
// Build conditions ("build", initial conditions only; never a live group): whether this is the
// first start of the SDK ever, how many starts the current version code has seen, and the version
// it changed from. Every gathering of the initial conditions counts one start.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>

namespace qrn {

class QRNBuildConditionDataGroup {
public:
    static std::optional<base::Value> initialConditionDataWithSettings(
        const std::shared_ptr<QRNPrivateSetting>& settings);
    // {"installation", "launch_count", "changed_from" (only when the version code changed)}.
    static base::Value createBuildDictionaryWithSettings(const std::shared_ptr<QRNPrivateSetting>& settings);
};

}  // namespace qrn
