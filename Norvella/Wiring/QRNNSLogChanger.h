#pragma once
// In QA mode with sendAllNSLogToServer, every platform log line of the process also becomes an
// INFO record of the session log. The platform log's process-wide hook takes the lines; it is
// installed by the first such start and never removed, not even by a stop.

#include "Norvella/Services/Setup/QRNNSLogChanging.h"
#include "Platform/Foundation/Object.h"

#include <string>

namespace qrn {

class QRNNSLogChanger : public base::Object, public QRNNSLogChanging {
public:
    void changeNSLogToQRNLogWithSettings(const QRNPrivateSetting& settings) override;
    static bool isRedirectionInstalled();
};

// The hook: the line as an INFO record through the internal logger (no tag, line -1, no echo), then
// on the console as before.
void QRNNSLogReplacement(const std::string& message);

}  // namespace qrn
