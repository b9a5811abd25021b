#pragma once
// The library's own version, recorded in the settings and sent with login and identify.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Platform/Components/Injection/Injectable.h"

#include <memory>
#include <string>

namespace qrn {

class QRNLibraryVersionProvider : public base::Object {
public:
    virtual ~QRNLibraryVersionProvider() = default;
    virtual std::string versionName() const { return "ZEV iOS Library 2.2.2 (2249)"; }
    virtual long long versionNumber() const { return 2249; }
};

class QRNLibraryVersionHandler : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("versionProvider", &QRNLibraryVersionHandler::versionProvider)};
    }

    void setupLibraryVersionForSettings(QRNPrivateSetting& settings) const;

    std::shared_ptr<QRNLibraryVersionProvider> versionProvider;
};

}  // namespace qrn
