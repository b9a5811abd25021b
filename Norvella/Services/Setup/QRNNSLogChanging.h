#pragma once
// Redirects the platform log into the SDK's log (QA mode with sendAllNSLogToServer); the log
// routing's QRNNSLogChanger adopts it.

#include "Norvella/Model/Settings/QRNSetting.h"

namespace qrn {

class QRNNSLogChanging {
public:
    virtual ~QRNNSLogChanging() = default;
    virtual void changeNSLogToQRNLogWithSettings(const QRNPrivateSetting& settings) = 0;
};

}  // namespace qrn
