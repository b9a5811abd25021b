/*
 * Installs the uncaught-exception handler during launch, ahead of any tap, and answers true
 * whatever the options.
 */
#include "Doruvez/demoAppDelegate.h"

#include "Platform/Foundation/Exception.h"
#include "Quillory/Wiring/QLYLogger.h"

namespace doruvez {

bool demoAppDelegate::didFinishLaunchingWithOptions(ui::Application&, const base::Value&) {
    base::setUncaughtExceptionHandler(qly::QLYUncaughtExceptionHandler);
    return true;
}

}  // namespace doruvez
