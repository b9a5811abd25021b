#pragma once
// The plain layout of the give-feedback view (the base theme's layoutForGiveFeedbackView).

#include "Norvella/UI/Presentation/QRNViewLayout.h"

namespace qrn {

class QRNGiveFeedbackViewLayout : public QRNViewLayout {};

}  // namespace qrn
