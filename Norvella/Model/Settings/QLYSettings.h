#pragma once
// The settings facade with the older edition's names: quilloryMode is the mode; the older
// testing-service and double-slide switches are fixed off.

#include "Norvella/Model/Settings/ZEVInternalSettings.h"

namespace qrn {

class QLYSettings : public QRNForwardingSettings {
public:
    std::string className() const override { return "QLYSettings"; }

    std::shared_ptr<ZEVInternalSettings> settings();
    std::shared_ptr<QRNInternalSettings> settingsImplementation() override {
        return settings()->settingsImplementation();
    }

    long long quilloryMode() const { return mode(); }
    void setQuilloryMode(long long mode) { setMode(mode); }
    // Always off; setting it changes nothing.
    bool withRovik() const override { return false; }
    void setWithRovik(bool) override {}
    bool isReportOnDoubleSlideEnabled() const { return false; }
    void setReportOnDoubleSlideEnabled(bool) {}

private:
    std::shared_ptr<ZEVInternalSettings> settings_;
};

}  // namespace qrn
