#pragma once
// The compatibility facade with the older edition's names. Its settings object is a QLYSettings.

#include "Norvella/Model/Settings/QLYSettings.h"
#include "Norvella/Services/Logger/QRNLoggerFacade.h"
#include "Norvella/Services/Logger/QRNLogging.h"

namespace qrn {

class QLYLogger : public QRNLoggerFacade<QLYSettings> {
public:
    static std::shared_ptr<QRNPrivateSetting> defaultSettings() { return settings(); }
};

static_assert(QRNLogging<QLYLogger>);

}  // namespace qrn
