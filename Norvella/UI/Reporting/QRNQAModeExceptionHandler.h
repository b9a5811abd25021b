#pragma once
// QA mode's exception handler: a crash issue with a screenshot of the screen, made by the crash
// issue composer.

#include "Norvella/Services/Errors/QRNExceptionHandling.h"
#include "Norvella/Utility/Screenshots/QRNVisibleWindowsRenderer.h"
#include "Platform/Components/Injection/Injector.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNQAModeExceptionHandler : public QRNExceptionHandler {
public:
    static di::Requirements injectionRequires() {
        return di::Requirements::inherit<QRNExceptionHandler>(
            {di::property("factory", &QRNQAModeExceptionHandler::factory),
             di::property("visibleWindowsRenderer", &QRNQAModeExceptionHandler::visibleWindowsRenderer)});
    }

    // The crash issue of a new crash-issue composer, with one screenshot of the visible windows.
    void handleExceptionWithName(const std::optional<std::string>& name, const std::optional<std::string>& reason,
                                 std::shared_ptr<QRNDebugInfo> debugInfo) override;

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNVisibleWindowsRenderer> visibleWindowsRenderer;
};

}  // namespace qrn
