#pragma once
// The flags that follow from the start mode: market mode (1) against every other mode.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Platform/Foundation/Object.h"

namespace qrn {

class QRNLibraryFlagsConfigurator : public base::Object {
public:
    void configureFlagsForSettings(QRNPrivateSetting& settings) const;
};

}  // namespace qrn
