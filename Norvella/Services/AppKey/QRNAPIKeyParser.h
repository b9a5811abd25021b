#pragma once
// Turns an application key into settings: the whole key becomes the application id, and a valid
// versioned key's metadata sets the server type and the configuration.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Services/AppKey/QRNAppKeyMetadataHandlers.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNAPIKeyParser : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("metaDataHandlerFactory", &QRNAPIKeyParser::metaDataHandlerFactory),
                di::property("factory", &QRNAPIKeyParser::factory)};
    }

    // Never fails: an unknown version or bad metadata is logged and the key stays the application id.
    void parserPropertiesFromKey(const std::optional<std::string>& key, QRNPrivateSetting& settings) const;

    std::shared_ptr<QRNAppKeyMetaDataHandlerFactory> metaDataHandlerFactory;
    // Builds the key objects; without one they are made directly.
    std::shared_ptr<di::ObjectFactory> factory;
};

}  // namespace qrn
