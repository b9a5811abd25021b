/*
 * A start call passes through here in a fixed order: clear, create, start, log in. The handler is
 * looked up in the class registry, not constructed directly, so its class is registered just
 * before the lookup. modeHandler_ is the state kept between calls, and a later start call replaces
 * it.
 */
#include "Quillory/Wiring/QLYModeManager.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Log.h"
#include "Quillory/PreProduction/QAMode/QLYQAModeHandler.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"

#include <mutex>

namespace qly {

namespace {

// Registered from here so that the handler's code is linked into every program that can start.
void registerModeHandlerClass() {
    static std::once_flag once;
    // Start calls may repeat; the flag keeps the registration to one.
    std::call_once(once, [] {
        base::ClassRegistry::shared().registerClass(QLYModeHandlerClassName, [] { return QLYQAModeHandler::make(); });
    });
}

}  // namespace

void QLYModeManager::startSessionWithSettings(const std::shared_ptr<QLYSettings>& settings) {
    prepareForStarting();
    // Earlier sessions are resumed while the handler is made, before this run's folder exists.
    createHandlerForMode(settings);
    if (modeHandler_) modeHandler_->start();
    base::log(base::format("Quillory started with settings: %@", settings ? settings->description() : std::string()));
    if (modeHandler_) modeHandler_->performLoginWithSettings(settings);
}

void QLYModeManager::prepareForStarting() {
    QLYFileManagerService::cleanupForPath(QLYFileManagerService::quilloryTemp());
}

void QLYModeManager::createHandlerForMode(const std::shared_ptr<QLYSettings>& settings) {
    registerModeHandlerClass();
    auto entry = base::classNamed(QLYModeHandlerClassName);
    QLYLog("Creating mode handler of class: %@", std::string(QLYModeHandlerClassName));
    auto object = entry ? entry->newObject() : nullptr;
    // An unknown name or an object of another type ends as null here, which also drops the former
    // handler; startSessionWithSettings then skips both start and login.
    modeHandler_ = std::dynamic_pointer_cast<QLYModeManagerModeCallback>(object);
    if (modeHandler_) modeHandler_->setSettings(settings);
    QLYLog("Created mode handler: %@", object);
}

}  // namespace qly
