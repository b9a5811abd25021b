#pragma once
// Makes QRNUtilities report another system version until the scope ends.

#include "Norvella/Utility/QRNUtilities.h"

#include <string>

namespace categories_testing {

class SystemVersionScope {
public:
    explicit SystemVersionScope(std::string version) {
        qrn::QRNUtilities::setSystemVersionProvider([version] { return version; });
    }
    ~SystemVersionScope() { qrn::QRNUtilities::setSystemVersionProvider(nullptr); }
    SystemVersionScope(const SystemVersionScope&) = delete;
    SystemVersionScope& operator=(const SystemVersionScope&) = delete;
};

}  // namespace categories_testing
