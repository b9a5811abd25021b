#pragma once
// The edition's layout of the quick-login view (the theme's layoutForQuickLoginView).

#include "Norvella/UI/Presentation/QRNViewLayout.h"

namespace qrn {

class QRNZEVQuickLoginViewLayout : public QRNViewLayout {};

}  // namespace qrn
