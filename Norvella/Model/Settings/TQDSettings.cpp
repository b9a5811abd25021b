/*
 * Builds the holder on the first call and returns that same object afterwards.
 */
#include "Norvella/Model/Settings/TQDSettings.h"

namespace qrn {

std::shared_ptr<ZEVInternalSettings> TQDSettings::settings() {
    if (!settings_) settings_ = std::make_shared<ZEVInternalSettings>();
    return settings_;
}

}  // namespace qrn
