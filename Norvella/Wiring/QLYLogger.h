#pragma once
// The compatibility facade with the older edition's names. Its settings object is a QLYSettings.

#include "Norvella/Model/Settings/QLYSettings.h"
#include "Norvella/Wiring/QRNLoggerFacade.h"
#include "Norvella/Wiring/QRNLogging.h"

namespace qrn {

class QLYLogger : public QRNLoggerFacade<QLYSettings> {
public:
    static std::shared_ptr<QRNPrivateSetting> defaultSettings() { return settings(); }
};

static_assert(QRNLogging<QLYLogger>);

}  // namespace qrn
