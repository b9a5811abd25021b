/*
 * Returns a new exception by value on each call, so nothing happens until the caller throws the
 * result.
 */
#include "Norvella/Utility/Categories/NSException+QRNAdditions.h"

namespace qrn {

base::Exception qrn_NotOverridenException() {
    return base::Exception("QRNNotOverridenException", "This method should be overriden in subclass");
}

base::Exception qrn_NotImplementedException() {
    return base::Exception("QRNNotImplementedException", "This method is not implemented yet");
}

}  // namespace qrn
