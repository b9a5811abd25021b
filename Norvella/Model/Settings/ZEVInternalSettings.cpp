/*
 * Creates the internal settings when they are first asked for and lays the host's property-list
 * values over their defaults. Later calls return the same object without reading the list again.
 */
#include "Norvella/Model/Settings/ZEVInternalSettings.h"

namespace qrn {

const QRNPlistPropertyMap& ZEVInternalSettings::plistPropertyMap() {
    static const auto& map = *new QRNPlistPropertyMap{
        // never destroyed: threads read it while the process quits
        {"applicationId", "W2RApplicationId"},
        {"applicationVersionName", "W2RApplicationVersionName"},
        {"applicationVersionCode", "W2RApplicationVersionCode"},
        {"defaultUser", "W2RDefaultUser"},
        {"reportOnShakeEnabled", "W2RReportOnShakeEnabled"},
        {"screenShotsFromDoruvez", "W2RScreenShotsFromDoruvez"},
        {"machExceptionEnabled", "W2RMachExceptionEnabled"},
        {"serverURL", "W2RServerURL"},
        {"sendAllNSLogToServer", "W2RSendAllNSLogToServer"},
        {"mode", "W2RSettingsMode"},
    };
    return map;
}

std::shared_ptr<QRNInternalSettings> ZEVInternalSettings::settings() {
    if (!settings_) {
        settings_ = std::make_shared<QRNInternalSettings>();
        // Must follow construction: the constructor sets the defaults and releases earlier locks,
        // so applying the list first would lose both its values and its locks.
        settings_->mapPropertiesToPlistValues(plistPropertyMap());
    }
    return settings_;
}

}  // namespace qrn
