#pragma once
// The metadata handlers of key versions 0 and 1, their two table handlers and the factory that
// picks a handler by version.

#include "Norvella/Services/AppKey/QRNAppKeyMetaDataHandling.h"
#include "Norvella/Services/AppKey/QRNAppKeyTables.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace qrn {

// Version 0 carries no metadata: nothing to apply.
class QRNAppKeyV0MetadataHandler : public base::Object, public QRNAppKeyMetaDataHandling {
public:
    bool applyMetadataConfiguration(const std::vector<std::string>& metadata, QRNPrivateSetting& settings) override;
};

class QRNAppKeyConfigurationHandler : public base::Object {
public:
    const std::map<std::uint32_t, QRNAppKeyConfiguration>& urlMappingDict() const {
        return QRNAppKeyConfigurationTable();
    }
    // A configuration the table has no entry for (0, or no number) leaves the settings as they are.
    void setConfigurationForKey(std::optional<std::uint32_t> configuration, QRNPrivateSetting& settings) const;
};

class QRNAppKeyServerTypeHandler : public base::Object {
public:
    const std::map<std::uint32_t, long long>& modeMappingDict() const { return QRNAppKeyServerTypeTable(); }
    void setServerTypeForKey(std::optional<std::uint32_t> serverType, QRNPrivateSetting& settings) const;
};

// Version 1: metadata [0] the server type, [1] the configuration; the rest is ignored.
class QRNAppKeyV1MetadataHandler : public base::Object, public QRNAppKeyMetaDataHandling {
public:
    QRNAppKeyV1MetadataHandler();
    bool applyMetadataConfiguration(const std::vector<std::string>& metadata, QRNPrivateSetting& settings) override;

    std::shared_ptr<QRNAppKeyConfigurationHandler> configurationMetadataHandler;
    std::shared_ptr<QRNAppKeyServerTypeHandler> serverTypeMetadataHandler;
};

class QRNAppKeyMetaDataHandlerFactory : public base::Object {
public:
    virtual ~QRNAppKeyMetaDataHandlerFactory() = default;
    // Version 0 and 1 have handlers; any other version none.
    virtual std::shared_ptr<QRNAppKeyMetaDataHandling> metaDataHandlerForVersion(std::uint32_t version) const;
};

}  // namespace qrn
