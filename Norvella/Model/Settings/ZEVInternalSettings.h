#pragma once
// The maker edition's holder of the internal settings: it creates them on first read and applies
// the ten W2R information-property keys to them.

#include "Norvella/Model/Settings/QRNForwardingSettings.h"

namespace qrn {

class ZEVInternalSettings : public QRNForwardingSettings {
public:
    std::string className() const override { return "ZEVInternalSettings"; }

    // Made on first read, with the property-list values applied and locked.
    std::shared_ptr<QRNInternalSettings> settings();
    std::shared_ptr<QRNInternalSettings> settingsImplementation() override { return settings(); }

    // The ten W2R keys and the properties they set, in the order applied.
    static const QRNPlistPropertyMap& plistPropertyMap();

private:
    std::shared_ptr<QRNInternalSettings> settings_;
};

}  // namespace qrn
