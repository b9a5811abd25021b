#pragma once
// Hooks the platform's shake motion event to the report screen (simulator builds only). The hook
// comes with the shake-detection work; the controller only turns it on.

#include "Platform/Foundation/Object.h"

namespace qrn {

class QRNShakeGestureHandler : public base::Object {
public:
    virtual void turnOnShakeGestureToReportProblem() {}
};

}  // namespace qrn
