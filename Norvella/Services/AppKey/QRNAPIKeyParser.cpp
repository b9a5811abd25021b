/*
 * Stores the key as the application id, then lets the handler for the key's version apply its
 * metadata to the same settings object. A missing key or version counts as version 0, and missing
 * metadata is passed on as an empty list.
 */
#include "Norvella/Services/AppKey/QRNAPIKeyParser.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/AppKey/QRNAppKey.h"
#include "Platform/Foundation/Log.h"

namespace qrn {

void QRNAPIKeyParser::parserPropertiesFromKey(const std::optional<std::string>& key,
                                              QRNPrivateSetting& settings) const {
    std::shared_ptr<QRNAppKey> appKey;
    if (key) {
        if (factory) appKey = factory->getObject<QRNAppKey>(*key);
        if (!appKey) appKey = std::make_shared<QRNAppKey>(*key);
    }
    // No key has no version, like a versioned key that is not valid.
    const std::uint32_t version = appKey ? appKey->version().value_or(0) : 0;
    // Done before the handler lookup, so the early return for an unsupported version still leaves
    // the id set.
    settings.setApplicationId(key);

    auto handlers =
        metaDataHandlerFactory ? metaDataHandlerFactory : std::make_shared<QRNAppKeyMetaDataHandlerFactory>();
    auto handler = handlers->metaDataHandlerForVersion(version);
    if (!handler) {
        base::log(QRNLocalizedString(
            "This app key is unsupported by this SDK version. Please download the latest Norvella SDK."));
        return;
    }
    handler->applyMetadataConfiguration(
        appKey ? appKey->metadata().value_or(std::vector<std::string>{}) : std::vector<std::string>{}, settings);
}

}  // namespace qrn
