#pragma once
// Ready-made exceptions for abstract and missing methods; they are made here and raised by the caller.

#include "Platform/Foundation/Exception.h"

namespace qrn {

base::Exception qrn_NotOverridenException();
base::Exception qrn_NotImplementedException();

}  // namespace qrn
