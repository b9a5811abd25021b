#pragma once
// The common base of the two login screens (the credentials form and the users list).

#include "Quillory/PreProduction/Views/QLYBaseViewController.h"

namespace qly {

class QLYBaseLoginViewController : public QLYBaseViewController {};

}  // namespace qly
