#pragma once
// Applies the metadata of an application key of one key-format version to the settings.

#include "Norvella/Model/Settings/QRNSetting.h"

#include <string>
#include <vector>

namespace qrn {

class QRNAppKeyMetaDataHandling {
public:
    virtual ~QRNAppKeyMetaDataHandling() = default;
    // True when applied.
    virtual bool applyMetadataConfiguration(const std::vector<std::string>& metadata, QRNPrivateSetting& settings) = 0;
};

}  // namespace qrn
