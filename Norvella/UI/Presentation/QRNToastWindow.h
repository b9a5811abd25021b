#pragma once
// The window class of the SDK's toasts, at most one per injector; it comes with the presentation work.

#include "Platform/Foundation/Object.h"

namespace qrn {

class QRNToastWindow : public base::Object {};

}  // namespace qrn
