#pragma once
// Makes the theme a start installs. The edition's real theme comes with the SDK's screens; until
// a module binds it, the silent factory makes none.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Platform/Foundation/Object.h"

#include <memory>

namespace qrn {

class QRNThemeCreating {
public:
    virtual ~QRNThemeCreating() = default;
    // The theme object, or none.
    virtual std::shared_ptr<base::Object> createThemeForSettings(const QRNPrivateSetting& settings) = 0;
};

class QRNSilentThemeFactory : public base::Object, public QRNThemeCreating {
public:
    std::shared_ptr<base::Object> createThemeForSettings(const QRNPrivateSetting&) override { return nullptr; }
};

}  // namespace qrn
