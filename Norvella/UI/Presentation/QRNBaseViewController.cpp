#include "Norvella/UI/Presentation/QRNBaseViewController.h"

namespace qrn {

bool QRNBaseViewController::isBaseViewController(const base::Object& controller) {
    return dynamic_cast<const QRNBaseViewController*>(&controller) != nullptr;
}

}  // namespace qrn
