/*
 * Delegates the printed form to the internal settings object behind it.
 */
#include "Norvella/Model/Settings/QRNForwardingSettings.h"

namespace qrn {

std::string QRNForwardingSettings::description() const { return target()->description(); }

}  // namespace qrn
