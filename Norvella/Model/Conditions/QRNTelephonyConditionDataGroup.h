#pragma once
// Telephony conditions ("telephony"): the carrier and the radio access technology. Everything
// needs the platform's telephony service; without it the initial conditions are empty and nothing
// is watched.

#include "Norvella/Model/Conditions/QRNAbstractConditionDataGroup.h"

namespace qrn {

class QRNTelephonyConditionDataGroup : public QRNAbstractConditionDataGroup {
public:
    static std::optional<base::Value> initialConditionDataWithSettings(
        const std::shared_ptr<QRNPrivateSetting>& settings);
    // The technology text without any "CTRadioAccessTechnology" in it ("LTE").
    static std::string serverStringForAccessTechnology(const std::string& technology);

    std::string groupName() const override { return "telephony"; }
    void awakeFromInjection() override;
    void didChangeRadioAccessTechnology(const base::Notification& notification);
};

}  // namespace qrn
