/*
 * Turns the metadata components of a key into settings, by a handler the factory picks from the
 * key's version. The version 1 handler parses two hex components and checks both ranges before
 * either is applied, so a rejected key changes no setting. It then hands each number to its own
 * table handler, where a number without an entry changes nothing.
 */
#include "Norvella/Services/AppKey/QRNAppKeyMetadataHandlers.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Platform/Foundation/Log.h"

namespace qrn {

bool QRNAppKeyV0MetadataHandler::applyMetadataConfiguration(const std::vector<std::string>&, QRNPrivateSetting&) {
    return true;
}

void QRNAppKeyConfigurationHandler::setConfigurationForKey(std::optional<std::uint32_t> configuration,
                                                           QRNPrivateSetting& settings) const {
    if (!configuration) return;
    auto it = urlMappingDict().find(*configuration);
    if (it == urlMappingDict().end()) return;
    const QRNAppKeyConfiguration& entry = it->second;
    // Written before the beta flag is read back below, so the mode follows the new value.
    settings.setBetaEnabled(entry.QRNBetaEnabled);
    // A beta key always runs in QA mode, whatever the host set before the start.
    if (settings.betaEnabled()) settings.setMode(0);
    // Only a present value overwrites: configuration 1 turns beta off and touches neither of these
    // two, while 2 sets the first to false and the second to true.
    if (entry.QRNWithRovik) settings.setWithRovik(*entry.QRNWithRovik);
    if (entry.QRNWithFeedback) settings.setWithFeedback(*entry.QRNWithFeedback);
}

void QRNAppKeyServerTypeHandler::setServerTypeForKey(std::optional<std::uint32_t> serverType,
                                                     QRNPrivateSetting& settings) const {
    if (!serverType) return;
    auto it = modeMappingDict().find(*serverType);
    if (it != modeMappingDict().end()) settings.setServerType(it->second);
}

QRNAppKeyV1MetadataHandler::QRNAppKeyV1MetadataHandler()
    : configurationMetadataHandler(std::make_shared<QRNAppKeyConfigurationHandler>()),
      serverTypeMetadataHandler(std::make_shared<QRNAppKeyServerTypeHandler>()) {}

bool QRNAppKeyV1MetadataHandler::applyMetadataConfiguration(const std::vector<std::string>& metadata,
                                                            QRNPrivateSetting& settings) {
    // {"1", "2"} passes and sets server type 1 and the beta configuration; {"2", "1"} fails the
    // first range and is logged as invalid. Fewer than two components fail as well.
    if (metadata.size() >= 2) {
        auto serverType = qrn_hexNumberValue(metadata[0]);
        auto configuration = qrn_hexNumberValue(metadata[1]);
        // A component that is no number counts as 0 here and then matches no table entry.
        if (serverType.value_or(0) < 2 && configuration.value_or(0) < 3) {
            configurationMetadataHandler->setConfigurationForKey(configuration, settings);
            serverTypeMetadataHandler->setServerTypeForKey(serverType, settings);
            return true;
        }
    }
    base::log(QRNLocalizedString("This app key is invalid. Please contact your application administrator."));
    return false;
}

std::shared_ptr<QRNAppKeyMetaDataHandling> QRNAppKeyMetaDataHandlerFactory::metaDataHandlerForVersion(
    std::uint32_t version) const {
    switch (version) {
        case 0: return std::make_shared<QRNAppKeyV0MetadataHandler>();
        case 1: return std::make_shared<QRNAppKeyV1MetadataHandler>();
        // Callers must be ready for null here, the sign of a key version without a handler.
        default: return nullptr;
    }
}

}  // namespace qrn
