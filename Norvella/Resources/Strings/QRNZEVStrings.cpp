/*
 * Enters the English dictionary twice, as default and under "en".
 */
#include "Norvella/Resources/Strings/QRNZEVStrings.h"

namespace qrn {

QRNZEVStrings::QRNZEVStrings() {
    defaultTable_ = english();
    localizationsTable_ = {{"en", english()}};
}

}  // namespace qrn
