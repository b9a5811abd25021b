#pragma once
// An empty class that exists only to be found by name: its presence shows that the SDK's classes
// were linked whole.

#include "Platform/Foundation/Object.h"

namespace qrn {

class QRNLinkerFlagsCheck : public base::Object {};

}  // namespace qrn
