#pragma once
// The edition's layout of the give-feedback view (the theme's layoutForGiveFeedbackView).

#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackViewLayout.h"

namespace qrn {

class QRNZEVGiveFeedbackViewLayout : public QRNGiveFeedbackViewLayout {};

}  // namespace qrn
