#pragma once
// Makes the edition's theme for a start; the configuration installs it as the current theme.

#include "Norvella/Services/Setup/QRNThemeCreating.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>

namespace qrn {

class QRNZEVThemeFactory : public base::Object, public QRNThemeCreating {
public:
    static di::Requirements injectionRequires() { return {di::property("factory", &QRNZEVThemeFactory::factory)}; }

    // QRNZEVTheme from the injector while the edition flag is on, else none.
    std::shared_ptr<base::Object> createThemeForSettings(const QRNPrivateSetting& settings) override;

    std::shared_ptr<di::ObjectFactory> factory;
};

}  // namespace qrn
