#pragma once
// Chooses the injection module for a start's settings and builds the controller with a new
// injector made from it. Both factories are built by the default injector.

#include "Norvella/Services/Logger/QRNLoggerController.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>
#include <optional>

namespace qrn {

class QRNLoggerControllerModuleFactory : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("factory", &QRNLoggerControllerModuleFactory::factory)};
    }

    // Mode 1: market; mode 0: testing-service QA with the testing-service flag, else QA; any
    // other mode: none.
    std::optional<di::Key> moduleClassForSettings(const QRNPrivateSetting& settings) const;
    // A module of that class from the factory, holding the settings; none for a mode without one.
    std::shared_ptr<QRNDefaultModule> moduleForLoggerSettings(
        const std::shared_ptr<QRNInternalSettings>& settings) const;

    std::shared_ptr<di::ObjectFactory> factory;
};

class QRNLoggerControllerFactory : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("moduleFactory", &QRNLoggerControllerFactory::moduleFactory)};
    }

    // The injector of the settings' start mode; none for a mode without a module.
    std::shared_ptr<di::Injector> createInjectorForSettings(const std::shared_ptr<QRNInternalSettings>& settings) const;
    // The controller that injector builds, holding the injector.
    std::shared_ptr<QRNLoggerController> createLoggerControllerWithInjector(
        const std::shared_ptr<di::Injector>& injector) const;
    // Both steps at once.
    std::shared_ptr<QRNLoggerController> createLoggerControllerForSettings(
        const std::shared_ptr<QRNInternalSettings>& settings) const;

    std::shared_ptr<QRNLoggerControllerModuleFactory> moduleFactory;
};

}  // namespace qrn
