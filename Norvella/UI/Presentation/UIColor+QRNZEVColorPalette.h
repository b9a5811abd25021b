#pragma once
// The edition's own five colours (opaque); its theme builds its colour roles from them.

#include "Platform/Graphics/Color.h"

namespace qrn {

gfx::Color norvella_zev_blue();
gfx::Color norvella_zev_blueDark();
gfx::Color norvella_zev_error();
gfx::Color norvella_zev_darkError();
gfx::Color norvella_zev_active();

}  // namespace qrn
