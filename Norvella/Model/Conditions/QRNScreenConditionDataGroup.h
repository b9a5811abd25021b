#pragma once
// Screen conditions ("screen"): the main screen's size in pixels, the device's orientation and
// the user's text size; while live, every orientation change and text-size change.

#include "Norvella/Model/Conditions/QRNAbstractConditionDataGroup.h"

namespace qrn {

class QRNScreenConditionDataGroup : public QRNAbstractConditionDataGroup {
public:
    static std::optional<base::Value> initialConditionDataWithSettings(
        const std::shared_ptr<QRNPrivateSetting>& settings);
    // 1 "Portrait" … 6 "Face Down", any other value "Unknown".
    static std::string serverStringFromDeviceOrientation(int orientation);
    static std::optional<std::string> prefferedContentSizeCategory();

    std::string groupName() const override { return "screen"; }
    void awakeFromInjection() override;

    void updateScreenInformation();
    void updateContentSizeCategoryInformation();
};

}  // namespace qrn
