#pragma once
// Picks the server address: the one set, else the edition's default for server type 0.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qrn {

class QRNServerURLHandling {
public:
    virtual ~QRNServerURLHandling() = default;
    virtual std::optional<std::string> serverURLForSettings(const QRNPrivateSetting& settings) const = 0;
};

class QRNServerURLHandler : public base::Object, public QRNServerURLHandling {
public:
    // The settings' address when not empty; with none, the edition's beta or production server for
    // server type 0 (none when the build names none) and nothing for any other server type.
    std::optional<std::string> serverURLForSettings(const QRNPrivateSetting& settings) const override;
};

}  // namespace qrn
