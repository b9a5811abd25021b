#pragma once
// The edition's layout of the credentials login views (the theme's layoutForCredentialsLoginView).

#include "Norvella/UI/Presentation/QRNViewLayout.h"

namespace qrn {

class QRNZEVPasswordLoginViewLayout : public QRNViewLayout {};

}  // namespace qrn
