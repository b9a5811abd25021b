#pragma once
// The settings facade of the maker edition's public interface.

#include "Norvella/Model/Settings/ZEVInternalSettings.h"

namespace qrn {

class TQDSettings : public QRNForwardingSettings {
public:
    std::string className() const override { return "TQDSettings"; }

    // The holder; made on first read.
    std::shared_ptr<ZEVInternalSettings> settings();
    std::shared_ptr<QRNInternalSettings> settingsImplementation() override {
        return settings()->settingsImplementation();
    }

private:
    std::shared_ptr<ZEVInternalSettings> settings_;
};

}  // namespace qrn
