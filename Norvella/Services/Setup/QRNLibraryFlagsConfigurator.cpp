/*
 * Derives four settings from the start mode alone: mode 1 gives true, false, true and strategy 0,
 * while mode 0 or 2 gives false, true, false and strategy 3.
 */
#include "Norvella/Services/Setup/QRNLibraryFlagsConfigurator.h"

namespace qrn {

void QRNLibraryFlagsConfigurator::configureFlagsForSettings(QRNPrivateSetting& settings) const {
    const bool market = settings.mode() == 1;
    settings.setProductionFeedbackEnabled(market);
    settings.setSendPrivateDataInConditions(!market);
    settings.setPushLogOnlyOnIssueOrCrash(market);
    settings.setCrashReporterSymbolicationStrategy(market ? 0 : 3);
}

}  // namespace qrn
