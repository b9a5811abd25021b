#pragma once
// Makes the login view the current theme names (loginViewClass), built around the theme's
// layoutForCredentialsLoginView. A class that is not a login view (one with a layout, the logging
// parts and keyboard room) stops the screen's set-up. Main thread only.

#include "Norvella/UI/Presentation/CredentialsLogin/QRNBaseCredentialsView.h"
#include "Norvella/UI/Presentation/QRNThemeProtocol.h"
#include "Platform/Foundation/Object.h"

#include <memory>

namespace qrn {

class QRNCredentialsLoginViewFactory : public base::Object {
public:
    // Where the failed assertion is reported from, the same in every build of the edition.
    static constexpr const char* FailureFile = "Norvella/UI/Login/Credentials/View/QRNCredentialsLoginViewFactory";
    static constexpr int FailureLine = 27;
    static constexpr const char* FailureMethod = "createLoginViewForCurrentTheme:";

    // createLoginViewForCurrentTheme: raises "NSInternalInconsistencyException" for a class name
    // that is not a login view, as a failed assertion: its user info names the method, the object,
    // the file and the line (FailureFile, FailureLine), and the failure is logged first.
    virtual std::shared_ptr<QRNBaseCredentialsView> createLoginViewForCurrentTheme(
        const std::shared_ptr<QRNThemeProtocol>& theme);
};

}  // namespace qrn
