#pragma once
// The theme's images by name, cached in memory and under "QRNFrameworkAssets"; one per injector
// in QA mode. The lookup comes with the presentation work.

#include "Platform/Foundation/Object.h"

namespace qrn {

class QRNImageFactory : public base::Object {};

}  // namespace qrn
