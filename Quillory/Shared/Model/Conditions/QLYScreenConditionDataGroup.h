#pragma once
// Screen conditions ("screen"): the main screen's size in pixels and the device's orientation;
// while the group lives, every orientation change is recorded.

#include "Quillory/Shared/Model/Conditions/QLYAbstractConditionDataGroup.h"

#include <memory>
#include <string>

namespace qly {

class QLYScreenConditionDataGroup : public QLYAbstractConditionDataGroup {
    // Only make() builds one: it starts observing once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static std::shared_ptr<QLYScreenConditionDataGroup> make(bool shouldSendPrivateData);
    QLYScreenConditionDataGroup(Private, bool shouldSendPrivateData)
        : QLYAbstractConditionDataGroup(shouldSendPrivateData) {}
    ~QLYScreenConditionDataGroup() override;

    // {"screen": {"width", "height", "orientation"}}.
    static std::optional<base::Value> initialConditionData();
    // 1 "Portrait" … 6 "Face Down", any other value "Unknown".
    static std::string serverStringFromDeviceOrientation(int orientation);

    void updateScreenInformation();
    // {"screen": the recorded conditions}; none before the first recording.
    std::optional<base::Value> dictionaryRepresentation() const override;
};

}  // namespace qly
