/*
 * Turns a start's settings into a controller in a chain of steps: the mode picks a module class,
 * the container supplies a module of that class, and an injector made from the module builds the
 * controller. A step that has nothing to give returns null and the later ones pass it on, so a
 * mode such as 2 ends in a null controller.
 */
#include "Norvella/Wiring/QRNLoggerControllerFactory.h"

#include "Norvella/Wiring/QRNStartModeModules.h"

namespace qrn {

std::optional<di::Key> QRNLoggerControllerModuleFactory::moduleClassForSettings(
    const QRNPrivateSetting& settings) const {
    switch (settings.mode()) {
        case 1: return di::key<QRNModuleMarket>();
        case 0: return settings.withRovik() ? di::key<QRNModuleRovikQA>() : di::key<QRNModuleQA>();
        default: return std::nullopt;
    }
}

std::shared_ptr<QRNDefaultModule> QRNLoggerControllerModuleFactory::moduleForLoggerSettings(
    const std::shared_ptr<QRNInternalSettings>& settings) const {
    // The settings are dereferenced for the mode right below, so a null pointer has to leave here.
    if (!settings || !factory) return nullptr;
    auto moduleClass = moduleClassForSettings(*settings);
    if (!moduleClass) return nullptr;
    // Typed requests make the module classes known to the container before a lookup by key.
    di::registerClass<QRNModuleMarket>();
    di::registerClass<QRNModuleQA>();
    di::registerClass<QRNModuleRovikQA>();
    auto module = std::dynamic_pointer_cast<QRNDefaultModule>(factory->getObject(*moduleClass));
    // The module gets its settings before an injector is made from it, because
    // QRNModuleQA::configure() reads them to choose the feedback composer.
    if (module) module->setSettings(settings);
    return module;
}

std::shared_ptr<di::Injector> QRNLoggerControllerFactory::createInjectorForSettings(
    const std::shared_ptr<QRNInternalSettings>& settings) const {
    auto module = moduleFactory ? moduleFactory->moduleForLoggerSettings(settings) : nullptr;
    if (!module) return nullptr;
    return di::createInjector(std::move(module));
}

std::shared_ptr<QRNLoggerController> QRNLoggerControllerFactory::createLoggerControllerWithInjector(
    const std::shared_ptr<di::Injector>& injector) const {
    if (!injector) return nullptr;
    auto controller = injector->getObject<QRNLoggerController>();
    // This is set only once getObject has returned, so the controller's own construction cannot
    // count on this assignment.
    if (controller) controller->injector = injector;
    return controller;
}

std::shared_ptr<QRNLoggerController> QRNLoggerControllerFactory::createLoggerControllerForSettings(
    const std::shared_ptr<QRNInternalSettings>& settings) const {
    return createLoggerControllerWithInjector(createInjectorForSettings(settings));
}

}  // namespace qrn
