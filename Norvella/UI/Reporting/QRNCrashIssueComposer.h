#pragma once
// The composer of the CRASH issue a logged exception becomes in QA mode: debug information, the
// message and one screenshot of the screen, whose files wait in the SDK's temporary folder until
// the live session moves them into its folder. The injector makes a new one for every request.

#include "Norvella/UI/Reporting/QRNIssueComposer.h"

namespace qrn {

class QRNCrashIssueComposer : public QRNIssueComposer {
public:
    // Made without the injector it is a crash composer already.
    QRNCrashIssueComposer() = default;

protected:
    void applyKindDefaults() override { setIssueType(QRNIssueTypeCrash); }
};

}  // namespace qrn
