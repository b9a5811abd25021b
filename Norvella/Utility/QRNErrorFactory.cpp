/*
 * Passes the message to norvellaErrorWithMessage behind a virtual method that a subclass can
 * override.
 */
#include "Norvella/Utility/QRNErrorFactory.h"

#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"

namespace qrn {

base::ErrorPtr QRNErrorFactory::errorWithMessage(const std::string& message) const {
    return norvellaErrorWithMessage(message);
}

}  // namespace qrn
