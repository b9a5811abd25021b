#pragma once
// How the SDK reports one of its own errors before it stops itself: the silent handler (market
// mode) writes the error's server name to the platform log and runs the callback at once; the
// QA-mode handler shows the name as an error toast and runs the callback once the toast is gone.

#include "Norvella/Services/Screens/QRNToastPresenting.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNErrorHandling {
public:
    virtual ~QRNErrorHandling() = default;
    // The error and the callback may both be missing.
    virtual void handleError(const base::ErrorPtr& error, std::function<void()> callback) = 0;
};

class QRNSilentErrorHandler : public base::Object, public QRNErrorHandling {
public:
    void handleError(const base::ErrorPtr& error, std::function<void()> callback) override;
};

class QRNErrorHandler : public base::Object, public QRNErrorHandling {
public:
    static di::Requirements injectionRequires() {
        return {di::property("toastController", &QRNErrorHandler::toastController)};
    }
    // With an error the callback becomes the toast's did-hide callback; without one it runs at once.
    void handleError(const base::ErrorPtr& error, std::function<void()> callback) override;

    std::shared_ptr<QRNToastPresenting> toastController;
};

// The server error name an SDK error carries; none for an error of another domain.
std::optional<std::string> QRNServerErrorName(const base::Error& error);

}  // namespace qrn
