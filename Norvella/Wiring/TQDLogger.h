#pragma once
// The facade of the maker's edition, which the console app uses. Its settings object is a
// TQDSettings.

#include "Norvella/Model/Settings/TQDSettings.h"
#include "Norvella/Wiring/QRNLoggerFacade.h"
#include "Norvella/Wiring/QRNLogging.h"

namespace qrn {

class TQDLogger : public QRNLoggerFacade<TQDSettings> {
public:
    // The running UI handler's feedback and bug screens; nothing while nothing runs.
    static void showFeedbackScreen();
    static void showBugScreen();
    // A crash issue from the host's crash reporter: the message as the exception's name, the stack
    // trace text as its debug information.
    static void reportCrashWithMessage(const std::optional<std::string>& message,
                                       const std::optional<std::string>& stackTrace);
};

static_assert(QRNLogging<TQDLogger>);

// Calls QRNHandleUncaughtException; the host installs it as the process's handler.
void TQDHandleUncaughtException(const base::Exception& exception);

}  // namespace qrn
