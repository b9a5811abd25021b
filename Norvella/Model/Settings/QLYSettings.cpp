/*
 * Creates the wrapped settings holder on first use and keeps it.
 */
#include "Norvella/Model/Settings/QLYSettings.h"

namespace qrn {

std::shared_ptr<ZEVInternalSettings> QLYSettings::settings() {
    if (!settings_) settings_ = std::make_shared<ZEVInternalSettings>();
    return settings_;
}

}  // namespace qrn
